/*
 * Feeds two tables of inputs to the Pro dictation guards and compares each answer exactly. The
 * first table sets the limits on how much of a transcript may be unknown-token markers before it
 * is given up for a fallback; the second decides which locales count as English. Each row is
 * traced by its input, so a failure names the case.
 */
#include "OrvaneCore/Features/DictationProGuards.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ProSpeechGuard, fallsBackOnDegenerateDecodes)
{
    struct Case {
        const char* transcript;
        bool accepted;
    };
    // Two limits are at work. Three markers among eight pieces are under half, so only their run
    // refuses that row, while two of four are refused with no run at all.
    const Case cases[] = {
        {"hello world", true},
        {"", true},
        {"   \n", true},
        {"ship the <unk> build today", true},    // one marker in five pieces
        {"<unk> <unk> <unk> and then some words here", false},   // a run of three
        {"<unk> [unk] <UNK> ⁇ are four markers in a row", false},
        {"<unk> hello", false},                  // half the pieces
        {"  <unk>   hello  world  ", true},     // empty pieces do not count
        {"<unk> hello <unk> world", false},
        {"<Unk> [UNK] ??", true},                // not the markers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transcript);
        auto verdict = ProSpeechGuard::verdict(c.transcript);
        if (c.accepted) {
            // An accepted transcript comes back unchanged, outer spaces included.
            EXPECT_EQ(verdict, (ProSpeechGuard::Verdict{ProSpeechGuard::Verdict::Kind::accept, c.transcript}));
        } else {
            EXPECT_EQ(verdict, (ProSpeechGuard::Verdict{ProSpeechGuard::Verdict::Kind::fallback,
                                                        "degenerate decode (unknown-token run)"}));
        }
    }
}

TEST(ProVoiceLanguage, servesEnglishByLanguageCodeAndUnspecifiedLocales)
{
    struct Case {
        std::optional<std::string> locale;
        bool supported;
    };
    const Case cases[] = {
        {std::nullopt, true}, {"en", true},    {"en-US", true}, {"en_GB", true}, {"EN-au", true},
        {"de-DE", false},     {"ko-KR", false}, {"", false},     {"e", false},    {"-US", false},
        {"eng", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.value_or("(none)"));
        EXPECT_EQ(ProVoiceLanguage::isSupported(c.locale), c.supported);
    }
}

} // namespace
} // namespace orvane
