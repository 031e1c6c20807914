/*
 * Converts dates to and from system clock times, by way of Unix seconds, and to and from JSON
 * numbers of seconds since the reference date.
 */
#include "Base/Date.hpp"

#include "Base/Json.hpp"

namespace orvane {

Date Date::now() { return fromTimePoint(std::chrono::system_clock::now()); }
Date Date::fromTimePoint(std::chrono::system_clock::time_point time)
{
    return fromUnixSeconds(std::chrono::duration<double>(time.time_since_epoch()).count());
}
std::chrono::system_clock::time_point Date::timePoint() const
{
    // duration_cast drops what is finer than the clock's tick, so a time taken through the double
    // may come back slightly different.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(unixSeconds())));
}
Json toJson(Date date) { return Json(date.secondsSinceReferenceDate()); }
void to_json(Json& json, const Date& date) { json = toJson(date); }
bool decodeValue(const Json& value, Date& out)
{
    auto seconds = json::asDouble(value);
    if (!seconds)
        return false;
    out = Date(*seconds);
    return true;
}

} // namespace orvane
