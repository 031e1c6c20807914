/*
 * Checks one record of learned terms through its two uses: the ranked terms that bias the capture,
 * and the words, remainder line and clear button in the settings. Each case gives the record and
 * the expected lists, and both results are computed from that same record. The cases sit around
 * the minimum count of 3, the limit of 100 terms and the sample of 24.
 */
#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Terms = std::vector<std::string>;

// Zero-padded names make text order agree with number order: term009 comes before term010, whereas
// term10 would come before term9. The terms share one count, so text alone decides their rank.
LearnedTerms numbered(int count, std::int64_t times)
{
    LearnedTerms terms;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "term%03d", i);
        terms.counts[name] = times;
    }
    return terms;
}

Terms firstNumbered(int count)
{
    Terms out;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "term%03d", i);
        out.push_back(name);
    }
    return out;
}

// The root lends its one record: the dictation biases its capture with the top terms, the settings
// show the count and a sample of them.
TEST(LearnedTermsRefresh, theRecordGivesTheTopTermsTheCountAndTheSample)
{
    // count covers the whole record, including terms too rare for top. With counts 5, 3 and 2, top
    // holds two terms but count is 3, giving "+ 1 more".
    struct Case {
        const char* name;
        LearnedTerms record;
        Terms top;
        std::int64_t count;
        Terms sample;
    };
    // 150 terms and zeta make 151. zeta leads with 50, leaving room for 99 others in the 100, and
    // the remainder line reads "+ 127 more".
    LearnedTerms many = numbered(150, 3);
    many.counts["zeta"] = 50;
    Terms manyTop{"zeta"};
    for (const auto& t : firstNumbered(99))
        manyTop.push_back(t);
    const Case cases[] = {
        {"empty", {}, {}, 0, {}},
        {"counts 5, 3 and 2", LearnedTerms{{{"gamma", 2}, {"alpha", 3}, {"beta", 5}}}, {"beta", "alpha"}, 3,
         {"beta", "alpha"}},
        {"ties by text", LearnedTerms{{{"zed", 4}, {"abc", 4}, {"top", 9}}}, {"top", "abc", "zed"}, 3,
         {"top", "abc", "zed"}},
        {"all below three", LearnedTerms{{{"a1", 2}, {"b2", 1}}}, {}, 2, {}},
        {"exactly 24", numbered(24, 3), firstNumbered(24), 24, firstNumbered(24)},
        {"25 cut to 24", numbered(25, 3), firstNumbered(25), 25, firstNumbered(24)},
        {"151 cut to 100", many, manyTop, 151, Terms(manyTop.begin(), manyTop.begin() + 24)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.record.topTerms(LearnedTerms::minimumCount, LearnedTerms::maximumTerms), c.top) << c.name;
        const auto words = LearnedWordsPresentation::make(c.record);
        EXPECT_EQ(words.chips, c.sample) << c.name;
        const auto shown = static_cast<std::int64_t>(c.sample.size());
        // The line needs a sample to follow: with only rare terms it is absent, though the clear
        // button still shows.
        EXPECT_EQ(words.moreLine, !c.sample.empty() && c.count > shown
                                      ? std::optional("+ " + std::to_string(c.count - shown) + " more")
                                      : std::nullopt)
            << c.name;
        EXPECT_EQ(words.showsClear, c.count > 0) << c.name;
    }
}

} // namespace
} // namespace orvane
