#include "Platform/Speech/LetterToSound.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(LetterToSound, RulesCoverClustersSilentLettersAndAcronyms)
{
    struct Row {
        const char* word;
        std::string first;
    };
    const Row rows[] = {
        {"phone", "F OW N"},            // cluster, silent final e lengthening the vowel
        {"ship", "SH IH P"},
        {"kubernetes", "K AH B ER N EH T S"},   // silent e before a final s after a voiceless sound
        {"boxes", "B AA K S IH Z"},            // but its own syllable after a hissing one
        {"Orvane", "AO R V EY N"},
        {"quick", "K W IH K"},
        {"cell", "S EH L"},            // soft c, doubled consonant
        {"API", "EY P IY AY"},          // short upper-case words are spelled out
        {"npm", "EH N P IY EH M"},      // and so are short words without a vowel letter
        {"k8s", "K EY EY T EH S"},      // digits are said as a number between spelled letters
        {"utf8", "Y UW T IY EH F EY T"},
        {"x86", "EH K S EY T IY S IH K S"},
        {"python3", "P IH TH AA N TH R IY"},   // a longer run of letters is read, not spelled
    };
    for (const auto& row : rows) {
        auto prons = LetterToSound::pronunciations(row.word);
        ASSERT_FALSE(prons.empty()) << row.word;
        EXPECT_EQ(prons.front(), row.first) << row.word;
    }
    EXPECT_TRUE(LetterToSound::pronunciations("").empty());
    EXPECT_TRUE(LetterToSound::pronunciations("--").empty());
}

TEST(LetterToSound, OpenSyllablesAndReducedFirstSyllablesGiveMoreReadings)
{
    EXPECT_EQ(LetterToSound::pronunciations("kubernetes"),
              (std::vector<std::string>{"K AH B ER N EH T S", "K UW B ER N IY T S", "K AH B ER N IY T S"}));
    EXPECT_EQ(LetterToSound::pronunciations("ship").size(), 1u);
}

TEST(LetterToSound, DigitsAreSaidAsANumberAndDigitByDigit)
{
    struct Row {
        const char* word;
        std::vector<std::string> readings;
    };
    const Row rows[] = {
        {"v2", {"V IY T UW"}},
        {"s3", {"EH S TH R IY"}},
        {"ipv6", {"AY P IY V IY S IH K S"}},
        {"h264", {"EY CH T UW S IH K S F AO R"}},                        // three digits: one by one
        {"2024", {"T W EH N T IY T W EH N T IY F AO R", "T UW Z IY R OW T UW F AO R"}},   // in pairs, or one by one
        {"x64", {"EH K S S IH K S T IY F AO R", "EH K S S IH K S F AO R"}},
        {"v07", {"V IY Z IY R OW S EH V AH N"}},                         // a leading zero: one by one
    };
    for (const auto& row : rows) EXPECT_EQ(LetterToSound::pronunciations(row.word), row.readings) << row.word;
}

} // namespace
} // namespace orvane
