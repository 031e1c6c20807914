/*
 * Counts, displays and stores a modifier set, using its raw integer as the JSON form.
 */
#include "HotkeyKit/HotkeyModifiers.hpp"

#include "Base/Json.hpp"

#include "Base/KeyNames.hpp"

#include <bit>

namespace orvane {

int HotkeyModifiers::bitCount() const
{
    return std::popcount(static_cast<std::uint64_t>(rawValue));
}

std::string HotkeyModifiers::displayString() const
{
    using keyNames::Modifier;
    const auto named = [&](HotkeyModifiers bit, Modifier name) { return contains(bit) ? keyNames::modifier(name) : ""; };
    // The order is fixed whatever order the bits were set in, and an absent modifier is passed as
    // an empty string.
    return keyNames::chord({named(function, Modifier::function), named(control, Modifier::control),
                            named(option, Modifier::option), named(shift, Modifier::shift),
                            named(command, Modifier::command)});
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
    // The integer is taken whole, without masking unknown bits; a failed decode leaves out
    // untouched.
    out = HotkeyModifiers{*raw};
    return true;
}

} // namespace orvane
