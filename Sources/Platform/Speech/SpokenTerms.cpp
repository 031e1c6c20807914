#include "Platform/Speech/SpokenTerms.hpp"

#include <algorithm>
#include <cctype>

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
        if (const char* word = separatorWord(c)) pendingSeparator = word;
    }
    flush();
    if (!hasWord) return {};
    std::vector<std::vector<SpokenWord>> out{said};
    if (plain != said) out.push_back(plain);
    return out;
}

} // namespace orvane
