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
        {"k8s", "K S"},                 // digits carry no letters of their own
    };
    for (const auto& row : rows) {
        auto prons = LetterToSound::pronunciations(row.word);
        ASSERT_FALSE(prons.empty()) << row.word;
        EXPECT_EQ(prons.front(), row.first) << row.word;
    }
    EXPECT_TRUE(LetterToSound::pronunciations("123").empty());
    EXPECT_TRUE(LetterToSound::pronunciations("").empty());
}

TEST(LetterToSound, OpenSyllablesAndReducedFirstSyllablesGiveMoreReadings)
{
    EXPECT_EQ(LetterToSound::pronunciations("kubernetes"),
              (std::vector<std::string>{"K AH B ER N EH T S", "K UW B ER N IY T S", "K AH B ER N IY T S"}));
    EXPECT_EQ(LetterToSound::pronunciations("ship").size(), 1u);
}

} // namespace
} // namespace orvane
