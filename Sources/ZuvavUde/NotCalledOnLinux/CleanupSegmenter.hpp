#pragma once

// Commits the stable beginning of a growing transcript in segments sized by an estimated-token
// budget, so a long dictation can be cleaned piece by piece.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct CleanupSegmenter {
    struct Budget {
        int target = 0;     // least pending text worth a segment
        int hardLimit = 0;  // pending text committed even without a sentence end
    };

    struct Finish {
        enum class Kind { tail, wholeTranscript };
        Kind kind = Kind::tail;
        std::string text;

        bool operator==(const Finish&) const = default;
    };

    static constexpr std::size_t agreementWindow = 4;
    static constexpr std::size_t heldBackWords = 10;

    std::string committed;
    std::string transcript;
    // Common-prefix lengths (in characters) of each partial with the one before; oldest first.
    std::vector<std::size_t> agreement;

    void observe(std::string_view partial);
    std::optional<std::string> nextSegment(Budget budget, bool isFinal);
    std::string pendingTail() const;
    Finish finish(std::string_view finalTranscript) const;

    static std::string joinSegments(const std::vector<std::string>& segments);
    // One token for every four characters or part of four.
    static int estimatedTokens(std::string_view text);

    bool operator==(const CleanupSegmenter&) const = default;
};

} // namespace orvane
