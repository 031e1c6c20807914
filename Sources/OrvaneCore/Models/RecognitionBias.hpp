#pragma once

#include <string>
#include <vector>

namespace orvane {

// The contextual words of one dictation.
struct RecognitionBias {
    RecognitionBias() = delete;

    // The three lists in order, each text kept at its first occurrence only (exact, case-sensitive).
    static std::vector<std::string> merge(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                          const std::vector<std::string>& third = {});
};

} // namespace orvane
