/*
 * Turns a written term into the words a speaker says for it, and rewrites heard words into the
 * user's terms where they sound the same. forms cuts a term into pieces at characters that are not
 * letters, digits or apostrophes, splits the pieces at camel-case borders and builds a literal and
 * a plain reading side by side. asSaid goes the other way, comparing heard words with such forms
 * by pronunciation. Neither keeps state between calls; the dictionary and the pronunciations come
 * in as callbacks.
 */
#include "Platform/Speech/SpokenTerms.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace orvane {

namespace {

bool isUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool isLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

std::string lowercased(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "fetchUser" → "fetch", "User"; "HTTPServer" → "HTTP", "Server".
std::vector<std::string> camelCaseParts(const std::string& piece)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 1; i < piece.size(); ++i) {
        if (!isUpper(piece[i])) continue;
        const bool afterLower = isLower(piece[i - 1]);
        // The last capital of a run starts the next word when a small letter follows: in
        // "HTTPServer" the cut falls at index 4, before the "S". "userID" gives "user" and "ID",
        // as nothing follows the "D". A capital after a digit makes no cut, so "utf8String" stays
        // whole.
        const bool endsAcronym = isUpper(piece[i - 1]) && i + 1 < piece.size() && isLower(piece[i + 1]);
        if (afterLower || endsAcronym) {
            parts.push_back(piece.substr(start, i - start));
            start = i;
        }
    }
    parts.push_back(piece.substr(start));
    return parts;
}

const char* separatorWord(char c)
{
    switch (c) {
    case '.': return "dot";
    case '_': return "underscore";
    case '/': return "slash";
    default: return nullptr;
    }
}

} // namespace

std::vector<std::vector<SpokenWord>> SpokenTerms::forms(std::string_view term,
                                                        const std::function<bool(const std::string&)>& known)
{
    // A flag's leading dashes are always said.
    std::size_t dashes = 0;
    while (dashes < term.size() && term[dashes] == '-') ++dashes;
    std::vector<SpokenWord> said, plain;
    // Three or more dashes add no words, though the scan below still skips them.
    if (dashes <= 2) {
        for (std::size_t i = 0; i < dashes; ++i) {
            said.push_back({"dash", "dash"});
            plain.push_back({"dash", "dash"});
        }
    }

    bool hasWord = false;
    const char* pendingSeparator = nullptr;
    std::string piece;
    auto flush = [&] {
        const bool hasLetter = std::any_of(piece.begin(), piece.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        // A number written in digits is not a word the recogniser hears.
        if (hasLetter) {
            // A separator is said only between two words: ".gitignore" gives just "gitignore", and
            // a trailing one is dropped. In a run of separators the last one wins.
            if (pendingSeparator && hasWord) said.push_back({pendingSeparator, pendingSeparator});
            const std::string lower = lowercased(piece);
            const auto parts = known(lower) ? std::vector<std::string>{piece} : camelCaseParts(piece);
            for (const auto& part : parts) {
                said.push_back({lowercased(part), part});
                plain.push_back({lowercased(part), part});
            }
            hasWord = true;
            pendingSeparator = nullptr;
        }
        piece.clear();
    };
    for (std::size_t i = dashes; i < term.size(); ++i) {
        const char c = term[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'') {
            piece += c;
            continue;
        }
        flush();
        // Other characters, such as a space or an inner dash, split without being said: "dry-run"
        // is "dry run".
        if (const char* word = separatorWord(c)) pendingSeparator = word;
    }
    flush();
    if (!hasWord) return {};
    std::vector<std::vector<SpokenWord>> out{said};
    // When no separator was said both readings are equal, and one form is enough.
    if (plain != said) out.push_back(plain);
    return out;
}

std::vector<std::string> SpokenTerms::asSaid(std::vector<std::string> heard, const std::vector<std::vector<std::string>>& forms,
                                             const std::function<std::vector<std::string>(const std::string&)>& readings)
{
    // Pronunciations are asked for once per word and call. soundsLike holds two references into
    // this map while it may still grow, which works because std::map does not move its elements.
    std::map<std::string, std::vector<std::string>> known;
    auto readingsOf = [&](const std::string& word) -> const std::vector<std::string>& {
        auto found = known.find(word);
        if (found == known.end()) found = known.emplace(word, readings(word)).first;
        return found->second;
    };
    auto soundsLike = [&](const std::string& a, const std::string& b) {
        const auto& first = readingsOf(a);
        const auto& second = readingsOf(b);
        return std::any_of(first.begin(), first.end(),
                           [&](const std::string& phones) { return std::find(second.begin(), second.end(), phones) != second.end(); });
    };
    // Longer forms first, so that a run is written as the fullest form it sounds like.
    std::vector<const std::vector<std::string>*> ordered;
    for (const auto& form : forms) {
        if (form.size() >= 2) ordered.push_back(&form);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->size() > b->size(); });

    for (std::size_t i = 0; i < heard.size();) {
        std::size_t taken = 1;
        for (const auto* form : ordered) {
            if (i + form->size() > heard.size()) continue;
            bool alike = true, oneExact = false, oneOther = false;
            for (std::size_t j = 0; j < form->size() && alike; ++j) {
                const auto& word = heard[i + j];
                if (word == (*form)[j]) oneExact = true;
                else if (soundsLike(word, (*form)[j])) oneOther = true;
                else alike = false;
            }
            // For "open view dot js" and the form "vue dot js", index 1 fits if "view" and "vue"
            // share a pronunciation: "dot" and "js" match exactly, the form is copied over the run
            // and the scan goes on at index 4.
            if (!alike || !oneExact) continue;
            if (oneOther) std::copy(form->begin(), form->end(), heard.begin() + static_cast<std::ptrdiff_t>(i));
            taken = form->size();
            break;
        }
        i += taken;
    }
    return heard;
}

} // namespace orvane
