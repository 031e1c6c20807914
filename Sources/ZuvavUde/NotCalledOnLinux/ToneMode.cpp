/*
 * Converts a tone mode to and from the string it is stored as. Parsing walks allToneModes and
 * compares each rawValue, so both directions use one spelling, and a new mode has to be added to
 * the switch and to the array.
 */
#include "ZuvavUde/NotCalledOnLinux/ToneMode.hpp"

#include "Base/Json.hpp"

#include <string>

namespace orvane {

std::string_view rawValue(ToneMode mode)
{
    switch (mode) {
    case ToneMode::automatic:
        return "automatic";
    case ToneMode::alwaysCoding:
        return "alwaysCoding";
    case ToneMode::alwaysProse:
        return "alwaysProse";
    }
    return "automatic";
}

std::optional<ToneMode> toneModeFromRaw(std::string_view raw)
{
    for (ToneMode mode : allToneModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

const std::array<ToneMode, 3>& allToneModes()
{
    static const std::array<ToneMode, 3> cases{ToneMode::automatic, ToneMode::alwaysCoding, ToneMode::alwaysProse};
    return cases;
}

Json toJson(ToneMode mode)
{
    return std::string(rawValue(mode));
}

bool decodeValue(const Json& value, ToneMode& out)
{
    const auto raw = json::asString(value);
    if (!raw)
        return false;
    const auto mode = toneModeFromRaw(*raw);
    if (!mode)
        return false;
    // Written only after both checks pass, so a failed decode leaves the caller's value unchanged.
    out = *mode;
    return true;
}

} // namespace orvane
