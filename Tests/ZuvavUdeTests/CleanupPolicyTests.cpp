/*
 * Tests which application ids count as prose, the stored form of the tone mode, and the segmenter
 * that cuts a growing transcript into pieces. The segmenter records how long a prefix each
 * observed text shares with the one before and treats the shortest of the last four as stable.
 * From that part nextSegment cuts a piece and appends it to committed, and pendingTail and finish
 * return what follows the committed text. Five observations are therefore needed before the first
 * segment can come.
 */
#include "ZuvavUde/CleanupContextRouter.hpp"
#include "Base/Json.hpp"
#include "ZuvavUde/NotCalledOnLinux/CleanupSegmenter.hpp"
#include "ZuvavUde/NotCalledOnLinux/ToneMode.hpp"

#include "Base/Text.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(CleanupContextRouter, ProseAppsAreMatchedAfterLowerCasing)
{
    EXPECT_TRUE(CleanupContextRouter::isProse(std::string("com.apple.Mail")));
    EXPECT_TRUE(CleanupContextRouter::isProse(std::string("MD.OBSIDIAN")));
    EXPECT_FALSE(CleanupContextRouter::isProse(std::string("com.apple.Terminal")));
    // Linux desktop-entry ids of the same apps, beside the macOS ones.
    for (const char* id : {"thunderbird", "org.mozilla.Thunderbird", "com.slack.Slack", "libreoffice-writer",
                           "org.gnome.TextEditor", "org.telegram.desktop", "md.obsidian.Obsidian"})
        EXPECT_TRUE(CleanupContextRouter::isProse(std::string(id))) << id;
    for (const char* id : {"org.gnome.Terminal", "code", "org.kde.konsole"})
        EXPECT_FALSE(CleanupContextRouter::isProse(std::string(id))) << id;
    EXPECT_FALSE(CleanupContextRouter::isProse(std::nullopt));
    // Ids are lower-cased before the lookup, so an entry with a capital in the list could never
    // match.
    for (const auto& id : CleanupContextRouter::proseBundleIDs())
        EXPECT_EQ(id, text::lowercased(id));
}

TEST(ToneMode, DecodesOnlyItsExactRawValues)
{
    EXPECT_EQ(json::dumpCompact(toJson(ToneMode::alwaysProse)), R"("alwaysProse")");
    EXPECT_EQ(json::decode<ToneMode>(Json("alwaysProse")), ToneMode::alwaysProse);
    // The case has to match exactly; any other value decodes to nullopt and not to a default mode.
    EXPECT_EQ(json::decode<ToneMode>(Json("AlwaysProse")), std::nullopt);
    EXPECT_EQ(json::decode<ToneMode>(Json(1)), std::nullopt);
}

// The first text has nothing to be compared with, so n observations leave n - 1 agreements.
CleanupSegmenter observedTimes(const std::string& text, int times)
{
    CleanupSegmenter segmenter;
    for (int i = 0; i < times; ++i)
        segmenter.observe(text);
    return segmenter;
}

TEST(CleanupSegmenter, NothingIsStableBeforeFourAgreements)
{
    auto segmenter = observedTimes("Hello there. This is stable.", 3);
    EXPECT_EQ(segmenter.agreement.size(), 2u);
    // Three agreements would be too few even at the lowest limits and with the final flag set.
    EXPECT_EQ(segmenter.nextSegment({.target = 1, .hardLimit = 1}, true), std::nullopt);
    EXPECT_EQ(segmenter.committed, "");
}

TEST(CleanupSegmenter, StableLengthIsTheShortestOfTheLastFourPrefixes)
{
    CleanupSegmenter segmenter;
    for (const char* partial : {"ab", "abc d", "abc de", "abX", "abc def", "abc defg"})
        segmenter.observe(partial);
    // Prefixes 2, 5, 2, 2, 7: the window keeps the last four.
    EXPECT_EQ(segmenter.agreement, (std::vector<std::size_t>{5, 2, 2, 7}));
    // The shortest of 5, 2, 2 and 7 is 2, hence "ab". A hard limit of 0 lets it out without a
    // sentence end.
    EXPECT_EQ(segmenter.nextSegment({.target = 0, .hardLimit = 0}, true), "ab");
    EXPECT_EQ(segmenter.committed, "ab");
}

TEST(CleanupSegmenter, SegmentEndsAtTheLastSentenceEnd)
{
    const std::string first = std::string(39, 'a') + ".";
    const std::string text = first + std::string(40, 'b');
    // All 80 characters are stable, about 20 tokens and so below the hard limit of 50. The
    // sentence of 40 characters is about 10 tokens, past the target of 5, and the cut falls right
    // after its full stop.
    auto segmenter = observedTimes(text, 5);
    EXPECT_EQ(segmenter.nextSegment({.target = 5, .hardLimit = 50}, true), first);
    EXPECT_EQ(segmenter.committed, first);
    EXPECT_EQ(segmenter.pendingTail(), std::string(40, 'b'));
}

TEST(CleanupSegmenter, CommittedKeepsTheUntrimmedSegment)
{
    auto segmenter = observedTimes(" One. Two", 5);
    EXPECT_EQ(segmenter.nextSegment({.target = 1, .hardLimit = 50}, true), "One.");
    // The leading space stays in committed because that text must remain an exact prefix of the
    // transcript; the returned segment is trimmed.
    EXPECT_EQ(segmenter.committed, " One.");
}

TEST(CleanupSegmenter, HardLimitCommitsTextWithoutSentenceEnd)
{
    // Four characters make a token, rounded up: 196 give 49, just under the limit of 50, and 197
    // give 50, which reaches it.
    for (std::size_t length : {196u, 197u}) {
        auto segmenter = observedTimes(std::string(length, 'x'), 5);
        auto segment = segmenter.nextSegment({.target = 5, .hardLimit = 50}, true);
        if (length < 197)
            EXPECT_EQ(segment, std::nullopt);
        else
            EXPECT_EQ(segment, std::string(length, 'x'));
    }
}

TEST(CleanupSegmenter, LastTenWordsAreHeldBackUntilFinal)
{
    // With exactly ten words everything is held back. One more word in front frees just that word.
    const std::string tenWords = "one two three four five six seven eight nine ten.";
    auto segmenter = observedTimes(tenWords, 5);
    EXPECT_EQ(segmenter.nextSegment({.target = 1, .hardLimit = 1}, false), std::nullopt);

    auto longer = observedTimes("Zero. " + tenWords, 5);
    EXPECT_EQ(longer.nextSegment({.target = 1, .hardLimit = 1}, false), "Zero.");
}

TEST(CleanupSegmenter, RevisedCommittedTextStopsSegmentsAndFinishesWhole)
{
    CleanupSegmenter segmenter;
    segmenter.committed = "Hello world. ";
    segmenter.transcript = "Yellow world. How are you?";
    // The lengths exceed the 26 characters of the transcript, so stability cannot be what stops
    // the segment; the changed beginning is.
    segmenter.agreement = {30, 30, 30, 30};
    EXPECT_EQ(segmenter.nextSegment({.target = 0, .hardLimit = 0}, true), std::nullopt);
    EXPECT_EQ(segmenter.pendingTail(), "Yellow world. How are you?");

    using Kind = CleanupSegmenter::Finish::Kind;
    // finish compares committed with the text it is given and not with the stored transcript, so
    // only the second call has to start over. With nothing committed the text comes back
    // untouched, spaces included.
    EXPECT_EQ(segmenter.finish("Hello world. How are you?"),
              (CleanupSegmenter::Finish{Kind::tail, "How are you?"}));
    EXPECT_EQ(segmenter.finish("Yellow world. How are you?"),
              (CleanupSegmenter::Finish{Kind::wholeTranscript, "Yellow world. How are you?"}));
    EXPECT_EQ(CleanupSegmenter{}.finish(" as is "), (CleanupSegmenter::Finish{Kind::tail, " as is "}));
}

TEST(CleanupSegmenter, HelpersCountAndJoin)
{
    EXPECT_EQ(CleanupSegmenter::estimatedTokens(""), 0);
    EXPECT_EQ(CleanupSegmenter::estimatedTokens("abcd"), 1);
    EXPECT_EQ(CleanupSegmenter::estimatedTokens("abcde"), 2);
    // Three characters in five bytes give one token, so characters are counted; bytes would give
    // two.
    EXPECT_EQ(CleanupSegmenter::estimatedTokens("\u00e9t\u00e9"), 1);
    EXPECT_EQ(CleanupSegmenter::joinSegments({" a ", "", "b", " \t"}), "a b");
}

} // namespace
} // namespace orvane
