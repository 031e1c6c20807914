#pragma once

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the form the stores write.

#include "Base/JsonFwd.hpp"

#include <chrono>
#include <compare>

namespace orvane {

class Date {
public:
    // Seconds from 1970-01-01 to 2001-01-01.
    static constexpr double referenceDateUnixSeconds = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    static Date now();
    static constexpr Date fromUnixSeconds(double unixSeconds) { return Date(unixSeconds - referenceDateUnixSeconds); }
    static Date fromTimePoint(std::chrono::system_clock::time_point time);

    constexpr double secondsSinceReferenceDate() const { return seconds_; }
    constexpr double unixSeconds() const { return seconds_ + referenceDateUnixSeconds; }
    std::chrono::system_clock::time_point timePoint() const;

    constexpr Date addingSeconds(double seconds) const { return Date(seconds_ + seconds); }
    // Seconds from other to this date (negative when this date is earlier).
    constexpr double secondsSince(Date other) const { return seconds_ - other.seconds_; }

    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

// JSON form: a number of seconds since the reference date.
Json toJson(Date date);
void to_json(Json& json, const Date& date);
bool decodeValue(const Json& value, Date& out);

} // namespace orvane
