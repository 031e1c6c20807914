#pragma once

// Letters said one by one, written as the word they spell: "j s o n" is JSON, "n p m" is npm,
// "index dot h t m l" is index.html, "user underscore i d" is user_id. Only a known acronym or tool,
// a term of the dictionary, or letters beside a spoken separator are joined: a spoken "a" or "i"
// in a sentence stays a word, and so do letters that spell nothing known ("plan b", "a p y").
// Short flags ("dash n", "dash x y z", and "dash you" for a heard "u") are written as flags.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

struct SpelledLetters {
    // Lower-case letters → the spelling of the dictionary's letters-only terms, which win over the
    // built-in words.
    using Terms = std::unordered_map<std::string, std::string>;
    static Terms terms(const std::vector<std::string>& dictionary);

    // Lower-case letters → how they are written when said one by one.
    static const std::unordered_map<std::string, std::string>& knownWords();

    static std::string join(std::string_view text, const Terms& terms);
    // "dash n" → "-n", "dash x y z" → "-xyz", "dash dash depth" → "--depth", "dash dash no dash
    // verify" → "--no-verify"; a dash before anything else stays a word.
    static std::string writeFlags(std::string_view text);
};

} // namespace orvane
