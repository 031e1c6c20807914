#pragma once

// Reads an agent's answer off terminal lines: the last paragraph, without box drawing and spinners.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ResponseExtractor {
    // Box drawing, block elements, geometric shapes and Braille become spaces; white space collapses.
    static std::string cleanLine(std::string_view line);
    // The last block of non-empty cleaned lines, at most maxCharacters from its end; nothing when
    // no line has content.
    static std::optional<std::string> extract(const std::vector<std::string>& lines, std::size_t maxCharacters);
};

} // namespace orvane
