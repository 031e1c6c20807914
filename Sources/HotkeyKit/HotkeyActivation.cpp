/*
 * Converts the activation mode to its stored string and back, with rawValue as the one source of
 * the spellings for both directions.
 */
#include "HotkeyKit/HotkeyActivation.hpp"

#include "Base/Json.hpp"

namespace orvane {

std::string_view rawValue(HotkeyActivation activation)
{
    return activation == HotkeyActivation::hold ? "hold" : "toggle";
}

std::optional<HotkeyActivation> hotkeyActivation(std::string_view raw)
{
    // A mode missing from this array could be written but not read back.
    for (auto activation : allHotkeyActivations) {
        if (rawValue(activation) == raw)
            return activation;
    }
    return std::nullopt;
}

Json toJson(HotkeyActivation activation)
{
    return Json(std::string(rawValue(activation)));
}

bool decodeValue(const Json& value, HotkeyActivation& out)
{
    auto raw = json::asString(value);
    if (!raw)
        return false;
    auto activation = hotkeyActivation(*raw);
    if (!activation)
        return false;
    // Assigned last, so a failed decode leaves out untouched.
    out = *activation;
    return true;
}

} // namespace orvane
