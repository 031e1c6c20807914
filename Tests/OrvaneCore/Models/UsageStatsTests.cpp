/*
 * Checks that dictation usage is kept as one entry per local day and can be summed, laid out as a
 * series and written to JSON. A recording goes in through record, which takes a word count, an
 * optional app, a time and a calendar, and returns a new UsageStats with the entry at that
 * calendar's midnight. The totals and daysIn then read the entries back over a Span that ends on
 * the given day. Entries are found by their exact midnight, so writing and reading must use the
 * same zone. Most cases share the fixed June dates below, which keeps them independent of the
 * clock of the machine.
 */
#include "OrvaneCore/Models/UsageStats.hpp"
#include "Base/Json.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Span = UsageStats::Span;

// The check on the id is non-fatal because an ASSERT macro cannot be used in a function that
// returns a value. After a failed lookup the current calendar stands in, so the test goes on to
// report instead of reading an empty optional.
Calendar zone(const char* id)
{
    auto calendar = Calendar::inTimeZone(id);
    EXPECT_TRUE(calendar) << id;
    return calendar.value_or(Calendar::current());
}

// 2024-06-15 12:00:00 UTC and the midnights around it.
constexpr double juneNoonUnix = 1718452800;
const Date juneNoon = Date::fromUnixSeconds(juneNoonUnix);
const Date juneMidnight = Date::fromUnixSeconds(juneNoonUnix - 12 * 3600);
// A fixed 24 hours, so multiples of it land on midnights only where no clock change lies between,
// as in UTC. The New York cases use written-out midnights instead.
constexpr double day = 86400;

TEST(Calendar, StartOfDayAndDayArithmeticFollowTheZone)
{
    const auto utc = zone("UTC");
    EXPECT_EQ(utc.startOfDay(juneNoon), juneMidnight);
    // Noon UTC is 21:00 in Tokyo, whose day began nine hours before UTC midnight: -12 h + 15 h -
    // 24 h = -21 h from noon.
    EXPECT_EQ(zone("Asia/Tokyo").startOfDay(juneNoon), Date::fromUnixSeconds(juneNoonUnix - 12 * 3600 + 15 * 3600 - day));

    // New York springs forward on 2024-03-10: that day has 23 hours.
    const auto newYork = zone("America/New_York");
    const Date march9 = Date::fromUnixSeconds(1709960400);   // 2024-03-09 00:00 EST
    const Date march10 = Date::fromUnixSeconds(1710046800);  // 2024-03-10 00:00 EST
    const Date march11 = Date::fromUnixSeconds(1710129600);  // 2024-03-11 00:00 EDT
    EXPECT_EQ(newYork.addingDays(1, march9), march10);
    // This step is 82800 seconds. Adding a plain 86400 would give 01:00 on March 11 and miss the
    // midnight.
    EXPECT_EQ(newYork.addingDays(1, march10), march11);
    EXPECT_EQ(newYork.addingDays(-2, march11), march9);
    EXPECT_EQ(newYork.startOfDay(march11.addingSeconds(23 * 3600 + 59)), march11);

    // Santiago skips its midnight on 2024-09-08: the day starts at 01:00 (-03:00).
    EXPECT_EQ(zone("America/Santiago").startOfDay(Date::fromUnixSeconds(1725796800)), Date::fromUnixSeconds(1725768000));

    EXPECT_FALSE(Calendar::inTimeZone("Nowhere/Atlantis"));
}

// The separators include Unicode ones: no-break space, em space, line separator and ideographic
// space. Punctuation stays with its word, so "hello, world!" is 2, and text of nothing but spaces
// is 0.
TEST(UsageStatsWordCount, RunsOfNonWhiteSpace)
{
    struct Case {
        const char* text;
        std::int64_t words;
    } cases[] = {
        {"", 0},
        {" \n\t\u00a0\u2003 ", 0},
        {"  two   words  ", 2},
        {"hello, world!", 2},
        {"a\u2028b\u00a0c\u3000d", 4},
        {"ünïcode wörds", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsageStats::wordCount(c.text), c.words) << c.text;
}

TEST(UsageStatsRecord, AddsToTheDayOrAppendsAMidnightEntry)
{
    const auto utc = zone("UTC");
    const auto first = UsageStats{}.record(5, std::string("Mail"), juneNoon, utc);
    // A failed ASSERT leaves the test at once, so the index on the next line cannot run past the
    // end.
    ASSERT_EQ(first.days.size(), 1u);
    EXPECT_EQ(first.days[0], (UsageStats::Day{juneMidnight, 5, 1, {{"Mail", 1}}}));

    // Both later recordings fall on the same UTC day, so they merge: 5 + 3 + 2 = 10 words in 3
    // dictations. The one without an app counts for the day but for no app, which leaves Mail at
    // 2.
    const auto second = first.record(3, std::string("Mail"), juneNoon.addingSeconds(3600), utc)
                            .record(2, std::nullopt, juneNoon.addingSeconds(7200), utc);
    ASSERT_EQ(second.days.size(), 1u);
    EXPECT_EQ(second.days[0], (UsageStats::Day{juneMidnight, 10, 3, {{"Mail", 2}}}));

    // A recording dated before the stored entry goes in front of it, so the days stay in ascending
    // order.
    const auto earlier = second.record(1, std::string("Term"), juneNoon.addingSeconds(-3 * day), utc);
    ASSERT_EQ(earlier.days.size(), 2u);
    EXPECT_EQ(earlier.days[0].date, juneMidnight.addingSeconds(-3 * day));
    EXPECT_EQ(earlier.days[1].date, juneMidnight);

    // Zero words change nothing: neither the dictation count nor Mail's count goes up.
    EXPECT_EQ(second.record(0, std::string("Mail"), juneNoon, utc), second);
}

// The cut is measured from the recording's own day. The entry 365 days back is kept and the one
// 366 days back is dropped, leaving the older survivor and the new day.
TEST(UsageStatsRecord, KeepsTheRecordingDayAndThe365DaysBeforeIt)
{
    const auto utc = zone("UTC");
    const UsageStats stored{{{juneMidnight.addingSeconds(-366 * day), 1, 1, {}},
                             {juneMidnight.addingSeconds(-365 * day), 2, 1, {}}}};
    const auto result = stored.record(1, std::nullopt, juneNoon, utc);
    ASSERT_EQ(result.days.size(), 2u);
    EXPECT_EQ(result.days[0].date, juneMidnight.addingSeconds(-365 * day));
    EXPECT_EQ(result.days[1].date, juneMidnight);
}

TEST(UsageStatsSeries, WeekIsSevenZeroFilledDaysEndingToday)
{
    const auto utc = zone("UTC");
    const UsageStats stored{{{juneMidnight.addingSeconds(-30 * day), 9, 1, {}},
                             {juneMidnight.addingSeconds(-2 * day), 4, 2, {{"Mail", 2}}},
                             {juneMidnight, 6, 1, {{"Term", 1}}}}};
    const auto week = stored.daysIn(Span::week, juneNoon, utc);
    ASSERT_EQ(week.size(), 7u);
    // Index 0 is six days ago and index 6 is today. The index is cast to double because negating
    // an unsigned difference would wrap round instead of giving a negative offset.
    for (std::size_t i = 0; i < week.size(); ++i)
        EXPECT_EQ(week[i].date, juneMidnight.addingSeconds(-(6.0 - static_cast<double>(i)) * day));
    EXPECT_EQ(week[4], stored.days[1]);
    EXPECT_EQ(week[6], stored.days[2]);
    EXPECT_EQ(week[0], (UsageStats::Day{week[0].date, 0, 0, {}}));

    // All time returns the stored entries as they are, without filling gaps, so the entry of 30
    // days ago adds its 9 words: 9 + 4 + 6 = 19. The week sees only 4 + 6 = 10.
    EXPECT_EQ(stored.daysIn(Span::allTime, juneNoon, utc), stored.days);
    EXPECT_EQ(stored.daysIn(Span::month, juneNoon, utc).size(), 30u);
    EXPECT_EQ(stored.totalWords(Span::week, juneNoon, utc), 10);
    EXPECT_EQ(stored.totalWords(Span::allTime, juneNoon, utc), 19);
    EXPECT_EQ(stored.totalDictations(Span::week, juneNoon, utc), 3);
}

// The week runs from March 6 to 12, so March 9 is index 3. Going back three times 86400 seconds
// from March 12 would land at 23:00 on March 8, and the stored entry would not be found.
TEST(UsageStatsSeries, DaysAcrossAClockChangeStayOnLocalMidnights)
{
    const auto newYork = zone("America/New_York");
    const Date march9 = Date::fromUnixSeconds(1709960400);
    const Date march12Noon = Date::fromUnixSeconds(1710259200); // 2024-03-12 12:00 EDT
    const auto stats = UsageStats{}.record(4, std::nullopt, march9.addingSeconds(600), newYork)
                           .record(2, std::nullopt, march12Noon, newYork);
    const auto week = stats.daysIn(Span::week, march12Noon, newYork);
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week[3].date, march9);
    EXPECT_EQ(week[3].words, 4);
    EXPECT_EQ(week[6].words, 2);
    EXPECT_EQ(stats.totalWords(Span::week, march12Noon, newYork), 6);
}

// UTC midnight is 09:00 in Tokyo, which matches no Tokyo midnight, so the week shows nothing.
// Recording at the same instant in Tokyo therefore adds a second entry instead of joining the
// first.
TEST(UsageStatsSeries, EntriesFromAnotherZoneShowOnlyInAllTime)
{
    const auto stats = UsageStats{}.record(7, std::nullopt, juneNoon, zone("UTC"));
    const auto tokyo = zone("Asia/Tokyo");
    EXPECT_EQ(stats.totalWords(Span::week, juneNoon, tokyo), 0);
    EXPECT_EQ(stats.totalWords(Span::allTime, juneNoon, tokyo), 7);
    EXPECT_EQ(stats.record(1, std::nullopt, juneNoon, tokyo).days.size(), 2u);
}

// Where two entries share a date, the series takes the first one: 3 words, neither 5 nor the sum
// 8.
TEST(UsageStatsSeries, DuplicatedStoredDateDoesNotBreakTheSeries)
{
    const UsageStats stored{{{juneMidnight, 3, 1, {}}, {juneMidnight, 5, 1, {}}}};
    const auto week = stored.daysIn(Span::week, juneNoon, zone("UTC"));
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week[6].words, 3);
}

TEST(UsageStatsTotals, TypingTimeAppRankingAndEmptiness)
{
    const auto utc = zone("UTC");
    const UsageStats stored{{{juneMidnight.addingSeconds(-day), 150, 6, {{"a", 2}, {"c", 3}}},
                             {juneMidnight, 250, 5, {{"b", 5}, {"a", 1}}}}};
    // 150 + 250 = 400 words in 600 seconds, which is a typing speed of 40 words a minute.
    EXPECT_DOUBLE_EQ(stored.secondsToType(Span::week, juneNoon, utc), 600.0);
    // App counts are summed over the days, giving b 5, a 2 + 1 = 3 and c 3. The tie between a and
    // c goes to a by name, and the limit of 2 then cuts c.
    EXPECT_EQ(stored.appTotals(Span::week, juneNoon, 2, utc),
              (std::vector<std::pair<std::string, std::int64_t>>{{"b", 5}, {"a", 3}}));
    EXPECT_EQ(stored.appTotals(Span::week, juneNoon, 10, utc).size(), 3u);
    EXPECT_FALSE(stored.isEmpty());

    const UsageStats none;
    EXPECT_TRUE(none.isEmpty());
    // An entry with zero counts still leaves the statistics empty, so having a day in the list is
    // not enough.
    EXPECT_TRUE((UsageStats{{{juneMidnight, 0, 0, {}}}}).isEmpty());
    EXPECT_EQ(none.totalWords(Span::year, juneNoon, utc), 0);
    EXPECT_EQ(none.totalDictations(Span::allTime, juneNoon, utc), 0);
    EXPECT_EQ(none.secondsToType(Span::allTime, juneNoon, utc), 0.0);
    EXPECT_TRUE(none.appTotals(Span::allTime, juneNoon, 5, utc).empty());
}

TEST(UsageStatsTotals, EqualCountsRankByNormalisedCodePoints)
{
    // Counts are equal here, so only the names decide. Upper case sorts before lower case, and
    // each name comes back in its stored spelling, the decomposed "é" included.
    const UsageStats stored{{{juneMidnight, 1, 4, {{"b", 1}, {"Z", 1}, {"e\u0301", 1}, {"\u00e9a", 1}}}}};
    const auto totals = stored.appTotals(Span::allTime, juneNoon, 4, zone("UTC"));
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_EQ(totals[0].first, "Z");
    EXPECT_EQ(totals[1].first, "b");
    EXPECT_EQ(totals[2].first, "e\u0301"); // NFC "é" sorts before "éa"
    EXPECT_EQ(totals[3].first, "\u00e9a");
}

TEST(UsageStatsSpan, TitlesInOrder)
{
    std::vector<std::string_view> titles;
    for (auto span : allUsageSpans)
        titles.push_back(title(span));
    EXPECT_EQ(titles, (std::vector<std::string_view>{"This week", "This month", "This year", "All time"}));
}

TEST(UsageStatsJson, MatchesTheGoldenFileAndRequiresEveryKey)
{
    const UsageStats stats{{{Date(739411200), 12, 2, {{"Mail", 1}, {"com.example/app", 1}}},
                            {Date(739497600), 3, 1, {}}}};
    const auto written = json::dumpCompact(toJson(stats));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, testing::golden("usage-stats.json"));
    EXPECT_EQ(json::decode<UsageStats>(*json::parse(*written)), stats);

    // The texts are well-formed JSON, so the refusal has to come from decoding: no days, no apps,
    // a fractional word count, and an app count given as a string.
    for (const char* text : {R"({})", R"({"days":[{"date":1,"words":1,"dictations":1}]})",
                             R"({"days":[{"date":1,"words":1.5,"dictations":1,"apps":{}}]})",
                             R"({"days":[{"date":1,"words":1,"dictations":1,"apps":{"a":"1"}}]})"})
        EXPECT_FALSE(json::decode<UsageStats>(*json::parse(text))) << text;
}

} // namespace
} // namespace orvane
