// The table's lookups, which nothing in the programs calls; the rule-based cleanup reads the entries.

#include "ZuvavUde/PronunciationTable.hpp"

#include "Base/Text.hpp"

#include <unordered_set>

namespace orvane {

std::optional<Pronunciation> PronunciationTable::lookup(std::string_view word)
{
    for (const auto& entry : entries()) {
        if (text::equalsIgnoringCase(entry.grapheme, word))
            return entry;
    }
    return std::nullopt;
}

std::vector<Pronunciation> PronunciationTable::pronunciations(const std::vector<std::string>& words)
{
    std::vector<Pronunciation> result;
    std::unordered_set<std::string> seen;
    for (const auto& word : words) {
        auto entry = lookup(word);
        if (entry && seen.insert(text::lowercased(entry->grapheme)).second)
            result.push_back(std::move(*entry));
    }
    return result;
}

} // namespace orvane
