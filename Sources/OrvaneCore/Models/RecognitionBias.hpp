#pragma once

#include <optional>
#include <string>
#include <vector>

#include "InsertionKit/TargetApp.hpp"
#include "Platform/Speech/SpeechRecognizer.hpp"

namespace orvane {

// The contextual words of one dictation.
struct RecognitionBias {
    RecognitionBias() = delete;

    // The three lists in order, each text kept at its first occurrence only (exact, case-sensitive).
    static std::vector<std::string> merge(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                          const std::vector<std::string>& third = {});
    // Coding for a terminal or code editor (a developer tool by its category), prose for any
    // other app and when nothing is focused.
    static SpeechDomain speechDomain(const std::optional<TargetApp>& target);
};

} // namespace orvane
