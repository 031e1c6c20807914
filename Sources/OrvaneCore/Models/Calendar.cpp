/*
 * Does day arithmetic through ICU in a named time zone. Only the zone's identifier is stored; each
 * calculation builds a fresh ICU calendar from it, so no mutable ICU object is shared between
 * calls. When ICU fails, startOfDay hands back the date it was given, while addingDays returns
 * nothing.
 */
#include "OrvaneCore/Models/Calendar.hpp"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>

namespace orvane {

namespace {

std::unique_ptr<icu::Calendar> makeCalendar(const std::string& zoneID)
{
    UErrorCode status = U_ZERO_ERROR;
    auto zone = std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID)));
    // The ICU calendar takes ownership of the zone, hence the release.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_FAILURE(status))
        return nullptr;
    // A day that starts with a skipped hour starts at the first valid instant after it.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return calendar;
}

// ICU counts milliseconds since 1970, so 1.5 seconds become 1500.
UDate toUDate(Date date) { return date.unixSeconds() * 1000.0; }
Date fromUDate(UDate millis) { return Date::fromUnixSeconds(millis / 1000.0); }

} // namespace

Calendar Calendar::current()
{
    auto zone = std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    // The identifier is copied, so a later change of the system's zone does not affect this
    // object.
    return Calendar(std::move(utf8));
}

std::optional<Calendar> Calendar::inTimeZone(std::string_view timeZoneID)
{
    const auto id = icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneID.data(), static_cast<int32_t>(timeZoneID.size())));
    auto zone = std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(id));
    // For an unknown name ICU returns its unknown zone, not null; without this test a misspelt
    // name would behave like GMT.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    return Calendar(std::string(timeZoneID));
}

Date Calendar::startOfDay(Date date) const
{
    auto calendar = makeCalendar(timeZoneID_);
    if (!calendar)
        return date;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    if (U_FAILURE(status))
        return date;
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    // The fields set above are turned into an instant only here, so this is where a skipped
    // midnight is resolved.
    const UDate start = calendar->getTime(status);
    return U_FAILURE(status) ? date : fromUDate(start);
}

std::optional<Date> Calendar::addingDays(std::int64_t days, Date date) const
{
    // ICU takes a 32-bit count; a plain cast would turn 4294967296 days into 0.
    if (days < std::numeric_limits<int32_t>::min() || days > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    auto calendar = makeCalendar(timeZoneID_);
    if (!calendar || !std::isfinite(date.secondsSinceReferenceDate()))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    // Moves the calendar date, not 24 hours: one day across a spring clock change can be 23 hours.
    // ICU calls do nothing once the status has failed, so one check after the last call is enough.
    calendar->add(UCAL_DATE, static_cast<int32_t>(days), status);
    const UDate moved = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(moved);
}

} // namespace orvane
