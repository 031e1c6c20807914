/*
 * Checks two decisions made around Pro speech: whether a transcript holds too many unknown-token
 * markers to be used, and whether a locale is served at all. For the first, assess gives the plain
 * answer and verdict turns it into either the accepted text or a fallback with a reason, so both
 * are run on the same table. For the second, servesProSpeech decides from the language part of the
 * locale, and explanation supplies the sentence that names an unserved language.
 */
#include "OrvaneCore/Models/ProSpeechGuard.hpp"
#include "OrvaneCore/Models/ProVoiceLanguage.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Either of two conditions is enough: three markers in a row, or markers making up at least half
// of the words. The long row has 3 markers in 17 words, so only the run condemns it; "<unk> <unk>
// word" has a run of 2, so only its share does. Empty and blank transcripts have no words and
// pass.
TEST(ProSpeechGuard, DegenerateDecodes)
{
    struct Case {
        const char* transcript;
        bool degenerate;
    };
    const Case cases[] = {
        {"", false},
        {"  \n \n", false},
        {"hello world", false},
        {"<unk> <unk> <unk>", true},                                   // a run of three
        {"a b c d e f <unk> <unk> <unk> g h i j k l m n", true},       // whatever the length
        {"<unk> <unk> word", true},                                     // 2 of 3
        {"<unk> <unk> one two three", false},                           // run 2, 2 of 5
        {"word <unk>", true},                                           // exactly half
        {"two words <unk>", false},                                     // 1 of 3
        {"<unk>, <unk>, <unk>,", false},                                // punctuation attached
        {"[UNK] [UNK] [UNK]", false},                                   // other case
        {"<Unk> <Unk> <Unk>", false},
        {"unk unk unk", false},                                         // no brackets
        {"word    <unk>", true},                                        // several spaces are one separator
        {"word\n<unk>", false},                                         // joined by a line break: one word
        {"word\t<unk>", false},
        {"⁇ <unk> [unk]", true},                                        // different tokens form one run
        {"<UNK> ⁇", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transcript);
        EXPECT_EQ(ProSpeechGuard::assess(c.transcript), c.degenerate);
        const auto verdict = ProSpeechGuard::verdict(c.transcript);
        // The two functions must agree on each row. An accepted transcript comes back unchanged,
        // with its spaces and line breaks, even when it is blank.
        if (c.degenerate)
            EXPECT_EQ(verdict, (ProSpeechGuard::Verdict{ProSpeechGuard::Verdict::Kind::fallback,
                                                        "degenerate decode (unknown-token run)"}));
        else
            EXPECT_EQ(verdict, (ProSpeechGuard::Verdict{ProSpeechGuard::Verdict::Kind::accept, c.transcript}));
    }
}

// Here an underscore ends the language part as a hyphen does, and case is ignored, so "en_GB" and
// "EN-au" are served. A missing locale is served but an empty string is not, and "_US" fails
// because nothing stands before the separator.
TEST(ProVoiceLanguage, ServesEnglishOfAnyRegionAndUnspecifiedLocales)
{
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true}, {"en", true},     {"en-US", true},  {"en_GB", true},  {"EN-au", true},
        {"en-Latn-IN", true}, {"de-DE", false}, {"ko-KR", false}, {"zh-CN", false}, {"", false},
        {"_US", false},       {"eng", true},   // the three-letter code of English
    };
    for (const auto& [locale, served] : cases)
        EXPECT_EQ(ProVoiceLanguage::servesProSpeech(locale), served) << locale.value_or("(none)");
}

// The second argument is the interface language, which decides that de-DE is called "German". The
// full sentence is fixed once; the other two checks look only at the part holding the name.
TEST(ProVoiceLanguage, ExplanationNamesTheLanguageInTheInterfaceLanguage)
{
    EXPECT_EQ(ProVoiceLanguage::explanation("de-DE", "en-US"),
              "Pro Dazav is English-only for now, so German uses the built-in recogniser instead. Everything else — "
              "cleanup, screen context, insertion — is unchanged.");
    EXPECT_NE(ProVoiceLanguage::explanation("ko-KR", "en-US").find("so Korean uses"), std::string::npos);
    // No name known for the code: the identifier as given.
    EXPECT_NE(ProVoiceLanguage::explanation("qqq-ZZ", "en-US").find("so qqq-ZZ uses"), std::string::npos);
}

} // namespace
} // namespace orvane
