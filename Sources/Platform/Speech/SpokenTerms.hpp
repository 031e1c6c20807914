#pragma once

// How a contextual string is said, so that the recogniser is biased towards the words a user
// says for it rather than towards its pieces: "main.py" is "main dot py" (or "main py"),
// "--verbose" is "dash dash verbose", "parse_config" is "parse underscore config" (or "parse
// config"), and "fetchUser", which no dictionary holds whole, is "fetch user".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct SpokenWord {
    std::string word;       // lower-case, as the recogniser's dictionary has it
    std::string spelling;   // as the user wrote it ("API" for "api"); the spoken word for a separator

    bool operator==(const SpokenWord&) const = default;
};

struct SpokenTerms {
    // The ways the string is said, each its words in order, the most literal first; none when it
    // has no letter. `known` tells whether the recogniser's dictionary holds a lower-case word:
    // a camel-case piece it holds is said whole ("github"), any other as its parts.
    static std::vector<std::vector<SpokenWord>> forms(std::string_view term,
                                                      const std::function<bool(const std::string&)>& known);
};

} // namespace orvane
