/*
 * Checks the values that the overlay's static functions compute, without opening a window. The
 * content tests go from a dictation phase and an optional notice to the symbol, text, style and
 * limits to draw. The fitting tests feed text and a measuring function to the line breaker, and
 * the last two tests cover the panel's position and its colours. The functions get all their input
 * as arguments, so the tests share no state and can run in any order.
 */
#include "OrvaneCore/Presentation/RecordingOverlay.hpp"

#include "Base/Text.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Phase = DictationFeature::Phase;
using O = RecordingOverlay;

TEST(RecordingOverlay, ShowsEachPhaseWithItsSymbolTextAndLimits)
{
    struct Case {
        Phase phase;
        std::optional<std::string> notice;
        std::optional<O::Content> expected;
    };
    using K = O::Phase;
    // No content means that nothing is drawn, which happens only for idle without a notice. An
    // empty partial is replaced by a placeholder: while listening this also changes weight and
    // tone, while cleaning only the text differs. Running text is cut at the head so the newest
    // words stay, but failures and notices are cut at the tail so their beginning can be read.
    const Case cases[] = {
        {Phase::idle(), std::nullopt, std::nullopt},
        {Phase::listening(""), std::nullopt,
         O::Content{K::listening, O::Leading::waveform, "Listening…", O::Weight::medium, O::Tone::secondary, false, 2,
                    O::Truncation::head, 12}},
        {Phase::listening("open the"), std::nullopt,
         O::Content{K::listening, O::Leading::waveform, "open the", O::Weight::regular, O::Tone::primary, false, 2,
                    O::Truncation::head, 12}},
        {Phase::cleaning(""), std::nullopt,
         O::Content{K::cleaning, O::Leading::wand, "Polishing…", O::Weight::regular, O::Tone::secondary, true, 2,
                    O::Truncation::head, 10}},
        {Phase::cleaning("open the door"), std::nullopt,
         O::Content{K::cleaning, O::Leading::wand, "open the door", O::Weight::regular, O::Tone::secondary, true, 2,
                    O::Truncation::head, 10}},
        // The final text has no placeholder.
        {Phase::inserting(""), std::nullopt,
         O::Content{K::inserting, O::Leading::check, "", O::Weight::regular, O::Tone::primary, false, 2,
                    O::Truncation::head, 10}},
        {Phase::failed("No speech was heard."), std::nullopt,
         O::Content{K::failed, O::Leading::warning, "No speech was heard.", O::Weight::regular, O::Tone::primary,
                    false, 3, O::Truncation::tail, 10}},
        {Phase::idle(), "Copied to the clipboard.",
         O::Content{K::idle, O::Leading::check, "Copied to the clipboard.", O::Weight::regular, O::Tone::primary,
                    false, 2, O::Truncation::tail, 10}},
        // A notice waits while a dictation shows.
        {Phase::listening("hi"), "Copied to the clipboard.",
         O::Content{K::listening, O::Leading::waveform, "hi", O::Weight::regular, O::Tone::primary, false, 2,
                    O::Truncation::head, 12}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(O::content(c.phase, c.notice), c.expected);
    }
}

// Every character one point wide.
double charWidth(std::string_view s) { return static_cast<double>(text::graphemeCount(s)); }

TEST(RecordingOverlay, FitsTextIntoItsLinesKeepingTheNewestOrTheFirstWords)
{
    struct Case {
        const char* text;
        double width;
        int lines;
        O::Truncation truncation;
        std::vector<std::string> expected;
    };
    // The lines are filled in order when the whole text fits, so "alpha beta" comes before "gamma"
    // although "beta gamma" is 10 wide as well. Runs of spaces and line breaks count as one space,
    // and empty text gives no lines rather than one empty line.
    const Case cases[] = {
        {"", 10, 2, O::Truncation::head, {}},
        {"short one", 10, 2, O::Truncation::head, {"short one"}},
        {"alpha beta gamma", 10, 2, O::Truncation::head, {"alpha beta", "gamma"}},
        // Too long: the start gives way to an ellipsis, the newest words stay whole.
        {"one two three four five six", 10, 2, O::Truncation::head, {"…hree four", "five six"}},
        {"one two three four five six", 10, 2, O::Truncation::tail, {"one two", "three fou…"}},
        {"reason  with\nbreaks", 40, 3, O::Truncation::tail, {"reason with breaks"}},
        // A word wider than the line is broken between characters.
        {"abcdefghijkl", 5, 3, O::Truncation::head, {"abcde", "fghij", "kl"}},
        {"naïve café", 6, 2, O::Truncation::head, {"naïve", "café"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto lines = O::fitLines(c.text, c.width, c.lines, c.truncation, charWidth);
        // The width is checked apart from the exact text, so a line that is too wide is reported
        // with its own content.
        for (const auto& line : lines) {
            EXPECT_LE(charWidth(line), c.width) << line;
        }
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(RecordingOverlay, HeadTruncationKeepsTheLastWordsWhole)
{
    // A long partial: only the last two lines show, the newest word last.
    std::string partial;
    for (int i = 0; i < 40; ++i) partial += "word" + std::to_string(i) + " ";
    // Breaks must follow from the kept end. Filled from the front, the last full line would be
    // word36 to word38, with word39 alone below it. Here the last line holds three words of six
    // characters and two spaces, exactly 20.
    const auto lines = O::fitLines(partial, 20, 2, O::Truncation::head, charWidth);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("…", 0), 0u);
    EXPECT_EQ(lines[1], "word37 word38 word39");
}

TEST(RecordingOverlay, CentresThePanelAboveTheBottomOfTheVisibleFrame)
{
    // The panel is centred in the frame's width and sits 96 above its lower edge: x = 0 + (1280 -
    // 200) / 2 = 540 and y = 40 + 96 = 136.
    EXPECT_EQ(O::panelFrame({200, 52}, Rect{{0, 40}, {1280, 740}}), (Rect{{540, 136}, {200, 52}}));
    // Without a frame the result matches one 1440 wide that starts at the origin: (1440 - 200) / 2
    // = 620.
    EXPECT_EQ(O::panelFrame({200, 52}, std::nullopt), (Rect{{620, 96}, {200, 52}}));
    // The frame's own x must be added, as on a second screen: 1280 + (1920 - 100) / 2 = 2190.
    EXPECT_EQ(O::panelFrame({100, 52}, Rect{{1280, 0}, {1920, 1080}}), (Rect{{2190, 96}, {100, 52}}));
}

TEST(RecordingOverlay, DrawsOpaqueWithoutACompositor)
{
    // The second argument tells whether a compositor is there. Without one the material must be
    // fully opaque whatever the first argument is; with one, the first argument also changes the
    // material.
    EXPECT_EQ(O::palette(false, false).material.alpha, 1.0);
    EXPECT_EQ(O::palette(true, false).material.alpha, 1.0);
    EXPECT_LT(O::palette(true, true).material.alpha, 1.0);
    EXPECT_NE(O::palette(true, true).material, O::palette(false, true).material);
}

} // namespace
} // namespace orvane
