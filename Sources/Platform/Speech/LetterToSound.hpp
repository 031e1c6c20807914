#pragma once

// Pronunciations for words the dictionary lacks: a small set of English spelling rules producing
// ARPAbet phones, the phone set of the installed US English model.

#include <string>
#include <vector>

namespace orvane {

struct LetterToSound {
    // Up to three pronunciations, most likely first: vowels read short; long in open syllables; and
    // long with a reduced first syllable, as in many borrowed technical words.
    // Empty for a word without letters or digits. Short upper-case words, and short words without a vowel
    // letter, are spelled out as letters. Digits are said as a number ("k8s" K EY EY T EH S), with
    // digit by digit as a further reading.
    static std::vector<std::string> pronunciations(const std::string& word);
};

} // namespace orvane
