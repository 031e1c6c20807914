/*
 * Classifies key codes and turns them into text for people. A code is matched first against fn,
 * then against the left and right modifiers, then against the two name tables, and a numeric
 * fallback ends the search, so every code gets a name. The tables are built on first use and only
 * read afterwards.
 */
#include "HotkeyKit/HotkeyKeyCode.hpp"

#include "Base/KeyNames.hpp"

#include <string_view>
#include <unordered_map>

namespace orvane {
namespace {

const std::unordered_map<std::uint16_t, std::string_view>& namedKeys()
{
    static const std::unordered_map<std::uint16_t, std::string_view> table{
        {49, "Space"}, {36, "Return"}, {48, "Tab"}, {53, "Esc"}, {51, "Delete"},
        {117, "Fwd Delete"}, {123, "←"}, {124, "→"}, {125, "↓"}, {126, "↑"},
        {115, "Home"}, {119, "End"}, {116, "Page Up"}, {121, "Page Down"}, {71, "Clear"},
    };
    return table;
}

const std::unordered_map<std::uint16_t, std::string_view>& functionKeys()
{
    static const std::unordered_map<std::uint16_t, std::string_view> table{
        {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"},
        {97, "F6"}, {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"},
        {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"},
        {106, "F16"}, {64, "F17"}, {79, "F18"}, {80, "F19"}, {90, "F20"},
    };
    return table;
}

} // namespace

std::optional<HotkeyModifiers> HotkeyKeyCode::modifier(std::uint16_t keyCode)
{
    switch (keyCode) {
    case 54:
    case 55:
        return HotkeyModifiers::command;
    case 56:
    case 60:
        return HotkeyModifiers::shift;
    case 58:
    case 61:
        return HotkeyModifiers::option;
    case 59:
    case 62:
        return HotkeyModifiers::control;
    case 63:
        return HotkeyModifiers::function;
    default:
        return std::nullopt;
    }
}

std::string HotkeyKeyCode::displayName(std::uint16_t keyCode)
{
    // Tested before the general modifier branch, which also knows code 63 and would label it as a
    // left key.
    if (keyCode == fn)
        return std::string(keyNames::modifier(keyNames::Modifier::function));
    // Both sides of a modifier yield the same bit, so the side has to come from the code: 61
    // becomes "right " and 58 "left ", each followed by the option bit's display string.
    if (auto bit = modifier(keyCode)) {
        const bool right = keyCode == 54 || keyCode == 60 || keyCode == 61 || keyCode == 62;
        return right ? "right " + bit->displayString() : "left " + bit->displayString();
    }
    if (auto it = namedKeys().find(keyCode); it != namedKeys().end())
        return std::string(it->second);
    if (auto it = functionKeys().find(keyCode); it != functionKeys().end())
        return std::string(it->second);
    return "key " + std::to_string(keyCode);
}

} // namespace orvane
