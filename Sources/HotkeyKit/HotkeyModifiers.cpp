#include "HotkeyKit/HotkeyModifiers.hpp"

#include <bit>

namespace orvane {

int HotkeyModifiers::bitCount() const
{
    return std::popcount(static_cast<std::uint64_t>(rawValue));
}

std::string HotkeyModifiers::displayString() const
{
    std::string out;
    if (contains(function))
        out += "fn";
    if (contains(control))
        out += "⌃";
    if (contains(option))
        out += "⌥";
    if (contains(shift))
        out += "⇧";
    if (contains(command))
        out += "⌘";
    return out;
}

Json toJson(HotkeyModifiers modifiers)
{
    return Json(modifiers.rawValue);
}

bool decodeValue(const Json& value, HotkeyModifiers& out)
{
    auto raw = json::asInt64(value);
    if (!raw)
        return false;
    out = HotkeyModifiers{*raw};
    return true;
}

} // namespace orvane
