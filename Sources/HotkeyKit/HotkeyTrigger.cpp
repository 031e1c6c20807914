/*
 * Maps each trigger to its stored name, back again, and to the binding that replaces it. Decoding
 * goes through the same names as encoding, so a rename in one switch changes both directions.
 */
#include "HotkeyKit/HotkeyTrigger.hpp"

#include "Base/Json.hpp"

namespace orvane {

std::string_view rawValue(HotkeyTrigger trigger)
{
    switch (trigger) {
    case HotkeyTrigger::fnHold:
        return "fnHold";
    case HotkeyTrigger::rightOptionHold:
        return "rightOptionHold";
    case HotkeyTrigger::optionSpaceToggle:
        return "optionSpaceToggle";
    }
    // Reached only by a value outside the three enumerators, such as one made by a cast.
    return "";
}

std::optional<HotkeyTrigger> hotkeyTrigger(std::string_view raw)
{
    for (auto trigger : allHotkeyTriggers) {
        if (rawValue(trigger) == raw)
            return trigger;
    }
    return std::nullopt;
}

HotkeyBinding binding(HotkeyTrigger trigger)
{
    switch (trigger) {
    case HotkeyTrigger::fnHold:
        return HotkeyBinding::fnHold;
    case HotkeyTrigger::rightOptionHold:
        return HotkeyBinding::rightOptionHold;
    case HotkeyTrigger::optionSpaceToggle:
        return HotkeyBinding::optionSpaceToggle;
    }
    return HotkeyBinding::rightOptionHold;
}

Json toJson(HotkeyTrigger trigger)
{
    return Json(std::string(rawValue(trigger)));
}

bool decodeValue(const Json& value, HotkeyTrigger& out)
{
    // A value that is no string, or an unknown name, returns false and leaves out as it was.
    auto raw = json::asString(value);
    if (!raw)
        return false;
    auto trigger = hotkeyTrigger(*raw);
    if (!trigger)
        return false;
    out = *trigger;
    return true;
}

} // namespace orvane
