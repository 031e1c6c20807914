#pragma once

// Splitting at one separator character with the empty pieces kept, so that joining the pieces
// with that character gives back the text exactly.

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The views point into s.
inline std::vector<std::string_view> piecesBetween(std::string_view s, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto found = s.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.push_back(s.substr(start));
            return pieces;
        }
        pieces.push_back(s.substr(start, found - start));
        start = found + 1;
    }
}

inline std::vector<std::string> ownedPiecesBetween(std::string_view s, char separator)
{
    const auto views = piecesBetween(s, separator);
    return std::vector<std::string>(views.begin(), views.end());
}

} // namespace orvane
