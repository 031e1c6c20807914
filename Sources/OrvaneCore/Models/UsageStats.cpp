/*
 * Keeps per-day counts of dictated words and dictations and answers questions about a span of
 * days. Record adds to the entry for the day's start and prunes old entries, returning a changed
 * copy. The totals and the per-app ranking all go through daysIn, so they agree on which days a
 * span covers. Both sides find a day by the exact instant that the calendar gives as its start.
 */
#include "OrvaneCore/Models/UsageStats.hpp"

#include "Base/Json.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <unordered_map>

namespace orvane {

std::int64_t UsageStats::wordCount(std::string_view text)
{
    std::int64_t count = 0;
    bool inWord = false;
    for (char32_t c : text::toCodePoints(text)) {
        const bool space = text::isWhitespace(c);
        // Counts a word at its first character, so repeated, leading or trailing spaces add
        // nothing. "a - b" counts as three, since a lone dash is not whitespace.
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

UsageStats UsageStats::record(std::int64_t words, const std::optional<std::string>& app, Date date,
                              const Calendar& calendar) const
{
    if (words < 1)
        return *this;
    UsageStats result = *this;
    const Date day = calendar.startOfDay(date);
    const auto found = std::find_if(result.days.begin(), result.days.end(), [&](const Day& d) { return d.date == day; });
    if (found != result.days.end()) {
        found->words += words;
        found->dictations += 1;
        // A dictation without an app still counts for the day, so the app counts may add up to
        // less than dictations.
        if (app)
            found->apps[*app] += 1;
    } else {
        Day entry{.date = day, .words = words, .dictations = 1, .apps = {}};
        if (app)
            entry.apps[*app] = 1;
        result.days.push_back(std::move(entry));
        // The date may lie before days already stored, so appending alone would not keep the
        // ascending order.
        std::stable_sort(result.days.begin(), result.days.end(), [](const Day& a, const Day& b) { return a.date < b.date; });
    }
    // The limit is measured from the day being recorded, and the comparison is strict: an entry
    // exactly 365 days earlier stays, one of 366 days goes. If the calendar gives no cutoff,
    // nothing is dropped.
    if (const auto cutoff = calendar.addingDays(-retentionDays, day))
        std::erase_if(result.days, [&](const Day& d) { return d.date < *cutoff; });
    return result;
}

std::vector<UsageStats::Day> UsageStats::daysIn(Span span, Date now, const Calendar& calendar) const
{
    const auto count = dayCount(span);
    if (!count)
        return days;
    const Date today = calendar.startOfDay(now);
    // Today is part of the span, hence the minus one: a week runs from today minus 6 through
    // today, 7 days.
    const auto first = calendar.addingDays(-(*count - 1), today);
    if (!first)
        return days;
    // A hand-edited file may hold one date twice; the first entry stands for it.
    std::unordered_map<double, const Day*> byDate;
    // The pointers refer into days, which stays unchanged while this method runs.
    for (const auto& day : days)
        byDate.try_emplace(day.date.secondsSinceReferenceDate(), &day);
    std::vector<Day> series;
    series.reserve(static_cast<std::size_t>(*count));
    for (int i = 0; i < *count; ++i) {
        // Each date is counted from the first by the calendar, not by adding 24 hours, because the
        // lookup below needs the exact start of the day.
        const auto date = calendar.addingDays(i, *first);
        if (!date)
            continue;
        const auto stored = byDate.find(date->secondsSinceReferenceDate());
        series.push_back(stored != byDate.end() ? *stored->second : Day{.date = *date, .words = 0, .dictations = 0, .apps = {}});
    }
    return series;
}

std::int64_t UsageStats::totalWords(Span span, Date now, const Calendar& calendar) const
{
    std::int64_t total = 0;
    for (const auto& day : daysIn(span, now, calendar))
        total += day.words;
    return total;
}

std::int64_t UsageStats::totalDictations(Span span, Date now, const Calendar& calendar) const
{
    std::int64_t total = 0;
    for (const auto& day : daysIn(span, now, calendar))
        total += day.dictations;
    return total;
}

double UsageStats::secondsToType(Span span, Date now, const Calendar& calendar) const
{
    // For example, 80 words at 40 per minute give 2 minutes, so 120 seconds.
    return static_cast<double>(totalWords(span, now, calendar)) / wordsPerMinute * 60.0;
}

std::vector<std::pair<std::string, std::int64_t>> UsageStats::appTotals(Span span, Date now, std::size_t limit,
                                                                        const Calendar& calendar) const
{
    std::map<std::string, std::int64_t> totals;
    for (const auto& day : daysIn(span, now, calendar))
        for (const auto& [app, count] : day.apps)
            totals[app] += count;
    struct Entry {
        std::string normalized;
        std::pair<std::string, std::int64_t> total;
    };
    std::vector<Entry> entries;
    // The normalized form serves only for comparing, so that composed and decomposed accents sort
    // alike. The result carries the key as stored, and keys that differ only in composition keep
    // separate totals.
    for (auto& [app, count] : totals)
        entries.push_back({text::normalizedNFC(app), {app, count}});
    // UTF-8 byte order is code-point order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Higher counts come first; the name decides only between equal counts.
        if (a.total.second != b.total.second)
            return a.total.second > b.total.second;
        return a.normalized < b.normalized;
    });
    std::vector<std::pair<std::string, std::int64_t>> result;
    // A limit of zero gives an empty list, and one beyond the number of apps gives them all.
    for (std::size_t i = 0; i < entries.size() && i < limit; ++i)
        result.push_back(std::move(entries[i].total));
    return result;
}

bool UsageStats::isEmpty() const
{
    // Looks at the counts and not at the list's size, so stored days with zero dictations still
    // count as empty.
    return std::none_of(days.begin(), days.end(), [](const Day& d) { return d.dictations != 0; });
}

std::string_view title(UsageStats::Span span)
{
    switch (span) {
    case UsageStats::Span::week: return "This week";
    case UsageStats::Span::month: return "This month";
    case UsageStats::Span::year: return "This year";
    case UsageStats::Span::allTime: return "All time";
    }
    return "All time";
}

std::optional<int> dayCount(UsageStats::Span span)
{
    switch (span) {
    case UsageStats::Span::week: return 7;
    case UsageStats::Span::month: return 30;
    case UsageStats::Span::year: return 365;
    // No count makes daysIn return the stored days as they are, without filling gaps with zero
    // days.
    case UsageStats::Span::allTime: return std::nullopt;
    }
    return std::nullopt;
}

Json toJson(const UsageStats::Day& day)
{
    Json apps = Json::object();
    for (const auto& [app, count] : day.apps)
        json::appendNewMember(apps, app, count);
    Json object = Json::object();
    object["date"] = toJson(day.date);
    object["words"] = day.words;
    object["dictations"] = day.dictations;
    object["apps"] = std::move(apps);
    return object;
}

bool decodeValue(const Json& value, UsageStats::Day& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    UsageStats::Day day{
        .date = r.required<Date>("date"),
        .words = r.required<std::int64_t>("words"),
        .dictations = r.required<std::int64_t>("dictations"),
        .apps = r.required<std::map<std::string, std::int64_t>>("apps"),
    };
    if (!r.ok())
        return false;
    out = std::move(day);
    return true;
}

Json toJson(const UsageStats& stats)
{
    Json days = Json::array();
    for (const auto& day : stats.days)
        days.push_back(toJson(day));
    Json object = Json::object();
    object["days"] = std::move(days);
    return object;
}

bool decodeValue(const Json& value, UsageStats& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    auto days = r.required<std::vector<UsageStats::Day>>("days");
    if (!r.ok())
        return false;
    // Reached only when the whole list was read, so a failed decode leaves the caller's statistics
    // in place.
    out = UsageStats{std::move(days)};
    return true;
}

} // namespace orvane
