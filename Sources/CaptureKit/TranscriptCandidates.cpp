/*
 * Picks out the segments of a transcript whose confidence is below a threshold, first as positions
 * and then, built on those positions, as a set of normalised words without duplicates.
 */
#include "CaptureKit/TranscriptCandidates.hpp"

#include "Base/Text.hpp"

namespace orvane {

std::set<std::size_t> ConfidenceGate::lowConfidenceIndices(const std::vector<TranscriptWord>& words,
                                                           double threshold)
{
    std::set<std::size_t> positions;
    // Starting at 1 skips the first word and also covers an empty list.
    for (std::size_t i = 1; i < words.size(); ++i) {
        // A NaN confidence compares false and is not reported.
        if (words[i].confidence < threshold) positions.insert(i);
    }
    return positions;
}

std::set<std::string> ConfidenceGate::lowConfidenceTerms(const std::vector<TranscriptWord>& words,
                                                         double threshold)
{
    std::set<std::string> terms;
    for (std::size_t i : lowConfidenceIndices(words, threshold)) {
        const std::string& text = words[i].text;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            // Repeated, leading or trailing spaces give empty pieces, which are skipped.
            if (end > start) {
                std::string term = text::trimmedNonAlphanumerics(text::lowercased(text.substr(start, end - start)));
                if (!term.empty()) terms.insert(std::move(term));
            }
            // After the last piece start becomes size + 1, which ends the loop.
            start = end + 1;
        }
    }
    return terms;
}

} // namespace orvane
