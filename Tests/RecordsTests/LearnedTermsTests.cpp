/*
 * Checks how learned terms are counted, merged, ranked and stored, and how lists of recognition
 * terms are joined. LearnedTerms operations return a new value, so the tests chain calls and
 * compare the resulting count maps. The JSON tests cover cleaning on load and the exact text
 * written.
 */
#include "OrvaneCore/Models/LearnedTerms.hpp"
#include "OrvaneCore/Models/RecognitionBias.hpp"

#include "RecordsTestSupport.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace orvane {
namespace {

using Counts = std::map<std::string, std::int64_t>;

// A boost of 3 turns 1 into 4, 40 stops at the cap of 15, and -3 ends at 0. Merging the same terms
// again changes nothing, and a count of 20 already above the cap is kept.
TEST(LearnedTermsSeed, CapsBoostsAndNeverLowers)
{
    const auto seeded = LearnedTerms{}.merging({{"kubectl", 40}, {"tmux", 1}, {"zero", -3}}, 3);
    EXPECT_EQ(seeded.counts, (Counts{{"kubectl", 15}, {"tmux", 4}, {"zero", 0}}));
    EXPECT_EQ(seeded.merging({{"kubectl", 40}, {"tmux", 1}, {"zero", -3}}, 3), seeded);
    EXPECT_EQ((LearnedTerms{{{"kubectl", 20}}}).merging({{"kubectl", 40}}, 3).counts.at("kubectl"), 20);
    EXPECT_EQ(seeded.topTerms(LearnedTerms::minimumCount, LearnedTerms::maximumTerms),
              (std::vector<std::string>{"kubectl", "tmux"}));
}

TEST(LearnedTermsRecord, EachOccurrenceCountsExactlyAsGiven)
{
    const auto recorded = LearnedTerms{}.record(std::vector<std::string>{"Foo", "foo", "Foo"});
    EXPECT_EQ(recorded.counts, (Counts{{"Foo", 2}, {"foo", 1}}));
    EXPECT_EQ(recorded.record(std::set<std::string>{"foo", "bar"}).counts, (Counts{{"Foo", 2}, {"bar", 1}, {"foo", 2}}));
    // The count stays at the largest value, as adding one would overflow a signed integer.
    EXPECT_EQ((LearnedTerms{{{"x", std::numeric_limits<std::int64_t>::max()}}}).record(std::vector<std::string>{"x"}).counts.at("x"),
              std::numeric_limits<std::int64_t>::max());
}

// Equal counts are ordered by code point, so the capital C comes before a and b; the limit cuts
// the list after sorting.
TEST(LearnedTermsTop, HighestCountFirstThenCodePointOrder)
{
    const LearnedTerms terms{{{"b", 5}, {"a", 5}, {"C", 5}, {"d", 9}, {"e", 2}}};
    struct Case {
        std::int64_t minimum;
        std::size_t limit;
        std::vector<std::string> expected;
    } cases[] = {
        {3, 3, {"d", "C", "a"}},
        {3, 100, {"d", "C", "a", "b"}},
        {0, 100, {"d", "C", "a", "b", "e"}},
        {3, 0, {}},
        {10, 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terms.topTerms(c.minimum, c.limit), c.expected) << c.minimum << " " << c.limit;
}

TEST(LearnedTermsJson, ReadingCleansAndSumsTerms)
{
    const auto loaded = json::decode<LearnedTerms>(*json::parse(R"j({"counts":{"(react)":2,"react":3,"x":9,"--":4,"é.":1}})j"));
    ASSERT_TRUE(loaded);
    // Cleaning turns (react) into react, and the two counts add up to 2 + 3 = 5. The other three
    // terms are dropped.
    EXPECT_EQ(loaded->counts, (Counts{{"react", 5}}));

    // A missing or wrongly typed count fails the whole decode instead of being skipped or read as
    // zero.
    for (const char* text : {R"({})", R"({"counts":[]})", R"({"counts":{"a":1.5}})", R"({"counts":{"ab":"2"}})"})
        EXPECT_FALSE(json::decode<LearnedTerms>(*json::parse(text))) << text;
}

TEST(LearnedTermsJson, MatchesTheGoldenFile)
{
    const LearnedTerms terms{{{"docker-compose", 4}, {"src/main.rs", 3}, {"GitHub", 15}}};
    const auto written = json::dumpCompact(toJson(terms));
    ASSERT_TRUE(written);
    // Compares the text exactly, so a change in key order or spacing fails here even if it still
    // decodes.
    EXPECT_EQ(*written, testing::golden("learned-terms.json"));
    EXPECT_EQ(json::decode<LearnedTerms>(*json::parse(*written)), terms);
}

TEST(RecognitionBiasMerge, FirstOccurrenceWinsExactly)
{
    EXPECT_EQ(RecognitionBias::merge({"GitHub", "API"}, {"API", "api"}, {"GitHub", "tmux"}),
              (std::vector<std::string>{"GitHub", "API", "api", "tmux"}));
    // Nothing is trimmed or dropped for being blank: the empty string is kept once, and " a"
    // differs from "a".
    EXPECT_EQ(RecognitionBias::merge({"", "a", ""}, {" a"}), (std::vector<std::string>{"", "a", " a"}));
    EXPECT_TRUE(RecognitionBias::merge({}, {}, {}).empty());
}

} // namespace
} // namespace orvane
