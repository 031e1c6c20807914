#pragma once

// Calendar days in one time zone (Gregorian), for records that count per day.

#include "Base/Date.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class Calendar {
public:
    // The user's current time zone, as the system reports it now.
    static Calendar current();
    // Nothing for a zone identifier that ICU does not know.
    static std::optional<Calendar> inTimeZone(std::string_view timeZoneID);

    const std::string& timeZoneID() const { return timeZoneID_; }

    // The first instant of the date's day; on a day whose midnight is skipped by a clock change,
    // the first instant that exists.
    Date startOfDay(Date date) const;
    // The date moved by whole calendar days (wall-clock time kept where it exists); nothing when
    // the calendar cannot compute it.
    std::optional<Date> addingDays(std::int64_t days, Date date) const;

    bool operator==(const Calendar&) const = default;

private:
    explicit Calendar(std::string timeZoneID) : timeZoneID_(std::move(timeZoneID)) {}
    std::string timeZoneID_;
};

} // namespace orvane
