#pragma once

// The user's calendar, in the time zone the system reports at each call, for the records that
// count per day. Tests get a fixed zone, so a day's count does not follow the machine they run on.

#include "OrvaneCore/Models/Calendar.hpp"
#include "Store/Dependencies.hpp"

#include <functional>

namespace orvane {

struct CalendarClient {
    std::function<Calendar()> current;

    static CalendarClient live() { return {.current = [] { return Calendar::current(); }}; }
    static CalendarClient fixed(Calendar calendar)
    {
        return {.current = [calendar] { return calendar; }};
    }
};

template <>
struct DependencyKey<CalendarClient> {
    static CalendarClient liveValue() { return CalendarClient::live(); }
    static CalendarClient previewValue() { return CalendarClient::live(); }
    static CalendarClient testValue() { return CalendarClient::fixed(*Calendar::inTimeZone("UTC")); }
};

} // namespace orvane
