#pragma once

#include "Base/JsonFwd.hpp"
#include "HotkeyKit/HotkeyBinding.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The key choice of older settings files, read only to migrate it to a binding.
enum class HotkeyTrigger { fnHold, rightOptionHold, optionSpaceToggle };

inline constexpr std::array<HotkeyTrigger, 3> allHotkeyTriggers{
    HotkeyTrigger::fnHold, HotkeyTrigger::rightOptionHold, HotkeyTrigger::optionSpaceToggle};

std::string_view rawValue(HotkeyTrigger trigger);
std::optional<HotkeyTrigger> hotkeyTrigger(std::string_view raw);
HotkeyBinding binding(HotkeyTrigger trigger);

Json toJson(HotkeyTrigger trigger);
bool decodeValue(const Json& value, HotkeyTrigger& out);

} // namespace orvane
