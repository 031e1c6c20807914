#pragma once

// Two small finishers of dictated text.

#include <string>
#include <string_view>

namespace orvane {

struct TranscriptCleaner {
    // Runs of white space (line breaks included) become one space; no space at either end.
    static std::string collapseWhitespace(std::string_view text);
    // The collapsed text, with one line feed after it when it should be submitted.
    static std::string finalText(std::string_view text, bool autoSubmit);
};

} // namespace orvane
