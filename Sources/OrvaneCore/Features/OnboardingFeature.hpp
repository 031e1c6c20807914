#pragma once

// The first-run setup: install location, microphone, speech, accessibility, a microphone check,
// a key check and a first dictation. The root holds its state only while the setup shows.

#include "HotkeyKit/HotkeyBinding.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "Platform/Audio/AudioInputDevice.hpp"
#include "Store/Effect.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

enum class OnboardingGate { location, microphone, speech, accessibility, micCheck, shortcutCheck, proveIt };

std::string_view rawValue(OnboardingGate gate);

struct OnboardingFeature {
    // What the user wants to try first once the setup is done.
    enum class FirstUse { messages, notes, code };

    struct Mode {
        // A replay shows one gate; the setup walks every gate not yet passed.
        std::optional<OnboardingGate> replay;

        static Mode setup() { return {}; }
        static Mode replaying(OnboardingGate gate) { return {gate}; }
        bool operator==(const Mode&) const = default;
    };

    struct State {
        PermissionsSnapshot permissions;
        InstallLocation location = InstallLocation::elsewhere;
        // The first dictation's text; the proveIt gate passes once it is set.
        std::optional<std::string> proved;
        bool heardAudio = false;
        bool pressedShortcut = false;
        float micLevel = 0;
        bool shortcutHeld = false;
        bool shortcutFailed = false;
        bool recordingShortcut = false;
        std::vector<AudioInputDevice> inputDevices;
        std::optional<std::string> micDeviceUID;
        HotkeyBinding hotkeyBinding = HotkeyBinding::rightOptionHold;
        std::optional<FirstUse> firstUse;
        Mode mode;

        // The gate shown now; nothing once every gate has passed.
        std::optional<OnboardingGate> gate() const;
        bool passed(OnboardingGate gate) const;

        bool operator==(const State&) const = default;
    };

    struct ShortcutDown {
        bool operator==(const ShortcutDown&) const = default;
    };
    struct ShortcutUp {
        bool operator==(const ShortcutUp&) const = default;
    };
    // The app became active again: the level meter restarts on the selected device.
    struct Remeter {
        bool operator==(const Remeter&) const = default;
    };

    struct MicDeviceChanged {
        std::optional<std::string> uid;
        bool operator==(const MicDeviceChanged&) const = default;
    };
    struct ShortcutChanged {
        HotkeyBinding binding;
        bool operator==(const ShortcutChanged&) const = default;
    };
    struct Finished {
        std::optional<FirstUse> firstUse;
        bool operator==(const Finished&) const = default;
    };
    using DelegateAction = std::variant<MicDeviceChanged, ShortcutChanged, Finished>;
    struct Delegate {
        DelegateAction action;
        bool operator==(const Delegate&) const = default;
    };

    using Action = std::variant<ShortcutDown, ShortcutUp, Remeter, Delegate>;

    static Effect<Action> reduce(State& state, const Action& action);
};

std::string_view rawValue(OnboardingFeature::FirstUse firstUse);
std::ostream& operator<<(std::ostream& out, const OnboardingFeature::State& state);
std::ostream& operator<<(std::ostream& out, const OnboardingFeature::Action& action);

} // namespace orvane
