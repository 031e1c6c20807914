#pragma once

// The technical tokens of a text (flags, paths, file names, identifiers, letter-and-digit names
// and backtick spans), from which vocabulary is learned.

#include "Base/Regex.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct TechnicalTokenClassifier {
    // Compiled once; a pattern that fails to compile is left out.
    static const std::vector<Regex>& patterns();
    // A backtick span, the inside as group 1.
    static const std::optional<Regex>& backtickPattern();

    static constexpr std::size_t backtickSpanLimit = 60;
    // A run of word characters and . ~ / - longer than this (in UTF-16 units) gives no token.
    static constexpr std::size_t runLengthLimit = 256;

    // Every token once, trimmed of surrounding non-alphanumerics, without one-character noise.
    // Linear in the length of the text.
    static std::set<std::string> tokens(std::string_view text);
    // The matched texts as tokens: trimmed, without one-character noise.
    static std::set<std::string> keptTokens(const std::set<std::string>& matched);
};

} // namespace orvane
