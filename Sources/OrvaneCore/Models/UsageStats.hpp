#pragma once

#include "Base/Date.hpp"
#include "Base/JsonFwd.hpp"
#include "OrvaneCore/Models/Calendar.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

// Words and dictations per calendar day, kept for a year.
struct UsageStats {
    struct Day {
        Date date; // the day's first instant in the zone it was recorded in
        std::int64_t words = 0;
        std::int64_t dictations = 0;
        std::map<std::string, std::int64_t> apps; // dictations per app key

        bool operator==(const Day&) const = default;
    };

    enum class Span { week, month, year, allTime };

    static constexpr int retentionDays = 365;
    static constexpr double wordsPerMinute = 40.0;

    std::vector<Day> days; // ascending by date

    // Maximal runs of characters without the White_Space property.
    static std::int64_t wordCount(std::string_view text);

    // The dictation added to its day; days older than the retention are dropped. Nothing changes
    // for fewer than one word.
    UsageStats record(std::int64_t words, const std::optional<std::string>& app, Date date, const Calendar& calendar) const;

    // The span's days, oldest first and zero-filled, ending with today; every stored day for allTime.
    std::vector<Day> daysIn(Span span, Date now, const Calendar& calendar) const;
    std::int64_t totalWords(Span span, Date now, const Calendar& calendar) const;
    std::int64_t totalDictations(Span span, Date now, const Calendar& calendar) const;
    // Seconds it would take to type the span's words at wordsPerMinute.
    double secondsToType(Span span, Date now, const Calendar& calendar) const;
    // Dictations per app over the span, most first, ties by app key; at most limit entries.
    std::vector<std::pair<std::string, std::int64_t>> appTotals(Span span, Date now, std::size_t limit,
                                                                const Calendar& calendar) const;
    // No stored day has a dictation.
    bool isEmpty() const;

    bool operator==(const UsageStats&) const = default;
};

inline constexpr std::array<UsageStats::Span, 4> allUsageSpans{UsageStats::Span::week, UsageStats::Span::month,
                                                               UsageStats::Span::year, UsageStats::Span::allTime};
std::string_view title(UsageStats::Span span);
// Days in the span's series; nothing for allTime.
std::optional<int> dayCount(UsageStats::Span span);

Json toJson(const UsageStats::Day& day);
bool decodeValue(const Json& value, UsageStats::Day& out);
Json toJson(const UsageStats& stats);
bool decodeValue(const Json& value, UsageStats& out);

} // namespace orvane
