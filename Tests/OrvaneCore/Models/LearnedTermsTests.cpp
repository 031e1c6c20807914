/*
 * Checks the store of learned terms and the merging of term lists for recognition. Terms come in
 * by seeding, which sets a floor under a count, by recording, which adds one for each occurrence,
 * or from JSON, which cleans and sums them. Each of these ways holds the store to storedTermLimit
 * by dropping the least counted terms, and topTerms then picks from what is left.
 */
#include "OrvaneCore/Models/LearnedTerms.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Models/RecognitionBias.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <set>

namespace orvane {
namespace {

using Counts = std::map<std::string, std::int64_t>;

TEST(LearnedTermsSeed, CapsBoostsAndNeverLowers)
{
    // With a boost of 3, tmux goes from 1 to 4, kubectl is held at 15 instead of reaching 43, and
    // the negative count ends at 0.
    const auto seeded = LearnedTerms{}.merging({{"kubectl", 40}, {"tmux", 1}, {"zero", -3}}, 3);
    EXPECT_EQ(seeded.counts, (Counts{{"kubectl", 15}, {"tmux", 4}, {"zero", 0}}));
    // Seeding does not add to counts already there, so the same seed can be merged again without
    // inflating them.
    EXPECT_EQ(seeded.merging({{"kubectl", 40}, {"tmux", 1}, {"zero", -3}}, 3), seeded);
    // The cap of 15 holds for the seed only; a count of 20 already earned stays.
    EXPECT_EQ((LearnedTerms{{{"kubectl", 20}}}).merging({{"kubectl", 40}}, 3).counts.at("kubectl"), 20);
    EXPECT_EQ(seeded.topTerms(LearnedTerms::minimumCount, LearnedTerms::maximumTerms),
              (std::vector<std::string>{"kubectl", "tmux"}));
}

TEST(LearnedTermsRecord, EachOccurrenceCountsExactlyAsGiven)
{
    const auto recorded = LearnedTerms{}.record(std::vector<std::string>{"Foo", "foo", "Foo"});
    EXPECT_EQ(recorded.counts, (Counts{{"Foo", 2}, {"foo", 1}}));
    // A set holds each term once, so foo rises by one and bar starts at 1; the spelling Foo is a
    // separate term.
    EXPECT_EQ(recorded.record(std::set<std::string>{"foo", "bar"}).counts, (Counts{{"Foo", 2}, {"bar", 1}, {"foo", 2}}));
    // The count stays at the largest value, since adding one to it would overflow a signed
    // integer.
    EXPECT_EQ((LearnedTerms{{{"x", std::numeric_limits<std::int64_t>::max()}}}).record(std::vector<std::string>{"x"}).counts.at("x"),
              std::numeric_limits<std::int64_t>::max());
}

// A store at the limit: term0000 … counted from limit+1 down to 2, so the last ones count least.
LearnedTerms fullStore()
{
    LearnedTerms terms;
    for (std::size_t i = 0; i < LearnedTerms::storedTermLimit; ++i) {
        char name[16];
        // Padding to four digits makes the names sort in the order of their index.
        std::snprintf(name, sizeof name, "term%04zu", i);
        terms.counts[name] = static_cast<std::int64_t>(LearnedTerms::storedTermLimit - i + 1);
    }
    return terms;
}

TEST(LearnedTermsBound, TheLeastCountedGoAndTheNewestStay)
{
    const LearnedTerms full = fullStore();
    // Not padded, so it equals the name from fullStore only while the last index has at least four
    // digits.
    const std::string last = "term" + std::to_string(LearnedTerms::storedTermLimit - 1);

    // The new term ends with a count of 1, below the 2 of the last stored term, and still stays:
    // terms just added are spared when room is made.
    const auto recorded = full.record(std::vector<std::string>{"brandNew", "term0000"});
    EXPECT_EQ(recorded.termCount(), LearnedTerms::storedTermLimit);
    EXPECT_EQ(recorded.counts.at("brandNew"), 1);
    EXPECT_FALSE(recorded.counts.contains(last));

    // Two newcomers push out two old terms from the low end, so the top terms compared below do
    // not change.
    const auto seeded = full.merging({{"seeded_a", 1}, {"seeded_b", 1}}, 0);
    EXPECT_EQ(seeded.termCount(), LearnedTerms::storedTermLimit);
    EXPECT_TRUE(seeded.counts.contains("seeded_a") && seeded.counts.contains("seeded_b"));
    EXPECT_EQ(seeded.topTerms(LearnedTerms::minimumCount, LearnedTerms::maximumTerms),
              full.topTerms(LearnedTerms::minimumCount, LearnedTerms::maximumTerms));

    // A file written before the bound (or by hand) is read down to it, least counted first.
    Json counts = toJson(full);
    // Two terms too many: extra_low with 1 and the last term with 2 must go. On reading no term is
    // new, so the count alone decides.
    counts["counts"]["extra_low"] = 1;
    counts["counts"]["extra_high"] = 1000000;
    auto decoded = json::decode<LearnedTerms>(counts);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->termCount(), LearnedTerms::storedTermLimit);
    EXPECT_TRUE(decoded->counts.contains("extra_high"));
    EXPECT_FALSE(decoded->counts.contains("extra_low"));
    EXPECT_FALSE(decoded->counts.contains(last));
}

TEST(LearnedTermsTop, HighestCountFirstThenCodePointOrder)
{
    // Among the three terms with 5, C comes before a because capitals have lower code points.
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
    // Stripped of its brackets, (react) joins react for 2 + 3 = 5. The single letter x goes
    // despite its count of 9, and nothing usable is left of the dashes.
    const auto loaded = json::decode<LearnedTerms>(*json::parse(R"j({"counts":{"(react)":2,"react":3,"x":9,"--":4,"é.":1}})j"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->counts, (Counts{{"react", 5}}));

    // A missing or misshapen table, a fraction or a number in quotes refuses the whole value
    // instead of skipping one entry.
    for (const char* text : {R"({})", R"({"counts":[]})", R"({"counts":{"a":1.5}})", R"({"counts":{"ab":"2"}})"})
        EXPECT_FALSE(json::decode<LearnedTerms>(*json::parse(text))) << text;
}

TEST(LearnedTermsJson, MatchesTheGoldenFile)
{
    const LearnedTerms terms{{{"docker-compose", 4}, {"src/main.rs", 3}, {"GitHub", 15}}};
    const auto written = json::dumpCompact(toJson(terms));
    ASSERT_TRUE(written);
    // Compared as text, so key order and spacing count too; the map keeps its keys sorted, which
    // fixes the order.
    EXPECT_EQ(*written, testing::golden("learned-terms.json"));
    EXPECT_EQ(json::decode<LearnedTerms>(*json::parse(*written)), terms);
}

TEST(RecognitionBiasMerge, FirstOccurrenceWinsExactly)
{
    // Lists are taken in argument order and compared exactly, so API and api both stay while the
    // second GitHub is dropped.
    EXPECT_EQ(RecognitionBias::merge({"GitHub", "API"}, {"API", "api"}, {"GitHub", "tmux"}),
              (std::vector<std::string>{"GitHub", "API", "api", "tmux"}));
    // Merging does not clean: the empty string counts as a term, kept once, and the leading space
    // makes a different one.
    EXPECT_EQ(RecognitionBias::merge({"", "a", ""}, {" a"}), (std::vector<std::string>{"", "a", " a"}));
    EXPECT_TRUE(RecognitionBias::merge({}, {}, {}).empty());
}

} // namespace
} // namespace orvane
