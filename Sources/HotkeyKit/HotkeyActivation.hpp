#pragma once

#include "Base/JsonFwd.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

enum class HotkeyActivation {
    hold,   // dictate while the key is held
    toggle, // press to start, press again to stop
};

inline constexpr std::array<HotkeyActivation, 2> allHotkeyActivations{HotkeyActivation::hold, HotkeyActivation::toggle};

std::string_view rawValue(HotkeyActivation activation);
std::optional<HotkeyActivation> hotkeyActivation(std::string_view raw);

// JSON form: the raw string; any other string fails.
Json toJson(HotkeyActivation activation);
bool decodeValue(const Json& value, HotkeyActivation& out);

} // namespace orvane
