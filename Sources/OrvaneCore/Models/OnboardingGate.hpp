#pragma once

// The seven gates of the first-run setup, in order, with the texts each page shows.

#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

enum class OnboardingGate { location, microphone, speech, accessibility, micCheck, shortcutCheck, proveIt };

namespace OnboardingGates {

inline constexpr std::array<OnboardingGate, 7> allCases{
    OnboardingGate::location, OnboardingGate::microphone,    OnboardingGate::speech, OnboardingGate::accessibility,
    OnboardingGate::micCheck, OnboardingGate::shortcutCheck, OnboardingGate::proveIt};
inline constexpr int stepCount = 7;

// One-based position in allCases.
int stepNumber(OnboardingGate gate);
std::string_view title(OnboardingGate gate);
std::string_view doneTitle(OnboardingGate gate);
std::string_view detail(OnboardingGate gate);
// The gate after this one, none after the last.
std::optional<OnboardingGate> next(OnboardingGate gate);

// The first gate, in order, whose condition fails; none when all seven pass.
std::optional<OnboardingGate> firstPending(InstallLocation location, const PermissionsSnapshot& permissions,
                                           bool heardAudio, bool pressedShortcut, bool proved);

} // namespace OnboardingGates

std::string_view rawValue(OnboardingGate gate);

} // namespace orvane
