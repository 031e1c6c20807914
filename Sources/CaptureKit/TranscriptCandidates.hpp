#pragma once

// What the recogniser was unsure about in a final result, and the rule that picks out the
// doubtful words.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace orvane {

struct TranscriptWord {
    std::string text;           // one segment; may hold several space-separated words
    double confidence = 1.0;    // 0...1; 1 when the recogniser gave none
    std::vector<std::string> alternatives;

    // Floating-point comparison: a NaN confidence is never equal.
    bool operator==(const TranscriptWord&) const = default;
};

struct TranscriptCandidates {
    std::vector<TranscriptWord> words;
    std::vector<std::string> hypotheses;   // best first

    bool operator==(const TranscriptCandidates&) const = default;
};

struct ConfidenceGate {
    static constexpr double defaultThreshold = 0.75;

    // Positions 1... whose confidence is strictly below the threshold; the first word is never
    // reported, and a list of one word reports nothing.
    static std::set<std::size_t> lowConfidenceIndices(const std::vector<TranscriptWord>& words,
                                                      double threshold = defaultThreshold);
    // The doubtful segments split at spaces, lower-cased and trimmed of non-alphanumerics.
    static std::set<std::string> lowConfidenceTerms(const std::vector<TranscriptWord>& words,
                                                    double threshold = defaultThreshold);
};

} // namespace orvane
