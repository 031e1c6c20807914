#pragma once

// Built-in technical terms with their pronunciations in X-SAMPA; the rule-based cleanup enforces
// their spellings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct Pronunciation {
    std::string grapheme;
    // Each one rendering of the whole term; spaces separate spoken words or letter names.
    std::vector<std::string> phonemes;

    bool operator==(const Pronunciation&) const = default;
};

struct PronunciationTable {
    // Built once, in table order.
    static const std::vector<Pronunciation>& entries();

    // The lookups live in ZuvavUdeNotCalledOnLinux, which only tests link.
    // The first entry whose grapheme equals the word without regard to case.
    static std::optional<Pronunciation> lookup(std::string_view word);
    // One entry per distinct grapheme, in the order of the words; unknown words are skipped.
    static std::vector<Pronunciation> pronunciations(const std::vector<std::string>& words);
};

} // namespace orvane
