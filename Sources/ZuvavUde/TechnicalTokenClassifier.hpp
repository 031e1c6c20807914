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

    // Every token once, trimmed of surrounding non-alphanumerics, without one-character noise.
    static std::set<std::string> tokens(std::string_view text);
};

} // namespace orvane
