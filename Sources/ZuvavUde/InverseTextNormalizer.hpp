#pragma once

// Turns spoken identifiers back into written ones: multi-part dictionary terms spoken as words
// ("api underscore key", "my app yaml") and the generic joins "underscore" between two words and
// "dot" before a known file extension, said whole or letter by letter. Spoken numbers are left alone.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvane {

struct InverseTextNormalizer {
    // One space-separated piece: the word between its leading and trailing punctuation.
    struct Token {
        std::string word;
        std::string trailing;
        std::string leading;

        bool operator==(const Token&) const = default;
    };

    static const std::unordered_set<std::string>& fileExtensions();
    static constexpr std::size_t longestPhrase = 5;
    static constexpr std::size_t shortestPhrase = 2;

    // Collapses runs of spaces and writes recognised dictionary terms in their stored spelling.
    static std::string normalize(std::string_view text, const std::vector<std::string>& dictionary);
    // The same with the dictionary's phraseMap built beforehand.
    static std::string normalize(std::string_view text, const std::unordered_map<std::string, std::string>& phrases);

    static std::vector<std::string> wordParts(std::string_view term);
    static std::vector<std::string> spokenForms(std::string_view term);
    static std::vector<std::string> saidForms(std::string_view term);
    static std::unordered_map<std::string, std::string> phraseMap(const std::vector<std::string>& dictionary);
    static std::vector<Token> tokenize(std::string_view text);
    static std::vector<Token> applyPhrases(const std::vector<Token>& tokens,
                                           const std::unordered_map<std::string, std::string>& phrases);
    // The text with every stretch outside the dictionary's phrases rewritten and the phrases kept
    // as said, for a pass that would take a phrase's words for something else.
    static std::string rewriteOutsidePhrases(std::string_view text,
                                             const std::unordered_map<std::string, std::string>& phrases,
                                             const std::function<std::string(std::string_view)>& rewrite);
    static std::vector<Token> joinSpokenSeparators(const std::vector<Token>& tokens);
    static std::string render(const std::vector<Token>& tokens);
};

} // namespace orvane
