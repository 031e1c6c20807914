#pragma once

// What model cleanup and rule-based cleanup share: the prompts, the sanitiser of model replies,
// dictionary enforcement and the minimal and full rule-based cleanup.

#include "ZuvavUde/VoiceSettings.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct SmartCleanup {
    static const std::string& codingSystemPrompt();
    static const std::string& proseSystemPrompt();
    static constexpr std::string_view preserveTermsSentence =
        "\n\nPreserve these terms exactly, with their given spelling and capitalization: ";
    static constexpr std::string_view userPromptPrefix =
        "Clean up the following dictation and output only the cleaned text:\n\n";
    static constexpr std::string_view termPrefixGuard = "(?<![0-9A-Za-z_])";
    static constexpr std::string_view termSuffixGuard = "(?![0-9A-Za-z_])";
    static const std::vector<std::string>& preambleMarkers();

    // Trimmed, blank and exact duplicates dropped, first occurrences in order.
    static std::vector<std::string> normalizedTerms(const std::vector<std::string>& terms);
    static std::string systemPrompt(const std::vector<std::string>& terms, CleanupContext context);
    static std::string userPrompt(std::string_view transcript);
    // Strips a code fence, a preamble line and one pair of enclosing quotes; may return "".
    static std::string sanitize(std::string_view reply);
    // Terms as enforceTerms reads them: normalised, each beside its case-folded form.
    struct SpellingTerm {
        std::string spelling;
        std::string folded;
    };
    static std::vector<SpellingTerm> spellingTerms(const std::vector<std::string>& terms);
    // Every whole-word occurrence of a term, in any capitalisation, takes the term's spelling.
    static std::string enforceTerms(std::string_view text, const std::vector<std::string>& terms);
    static std::string enforceTerms(std::string_view text, const std::vector<SpellingTerm>& terms);
    // Whitespace collapsed, dictionary enforced.
    static std::string minimalCleanup(std::string_view text, const std::vector<std::string>& dictionary);
    // Whitespace collapsed, the cleanup pipeline over the dictionary, built-in then dictionary spellings.
    static std::string ruleBasedCleanup(std::string_view text, const std::vector<std::string>& dictionary);
    static std::string enforceBuiltInTerms(std::string_view text, const std::vector<std::string>& dictionary);
};

} // namespace orvane
