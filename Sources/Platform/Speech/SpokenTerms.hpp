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

    // The heard words, with each run that sounds word for word like one of the forms written as
    // that form ("config dot yml" as "config dot yaml" when "config dot yaml" is a form): of words
    // that sound alike, the user's terms say which is meant. A run is taken only for a form of two
    // words or more of which it has one exactly: a lone word that sounds like a term's ("view" for
    // "vue") is as likely itself. `readings` gives a word's pronunciations; the count of words is kept.
    static std::vector<std::string> asSaid(std::vector<std::string> heard, const std::vector<std::vector<std::string>>& forms,
                                           const std::function<std::vector<std::string>(const std::string&)>& readings);
};

} // namespace orvane
