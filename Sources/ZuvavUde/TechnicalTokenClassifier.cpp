#include "ZuvavUde/TechnicalTokenClassifier.hpp"

#include "Base/Text.hpp"

namespace orvane {

namespace {

bool keepsLength(const std::string& token)
{
    const std::size_t length = text::graphemeCount(token);
    if (length > 2)
        return true;
    if (length < 2)
        return false;
    // Two characters are noise unless they look like a short versioned name ("v2", "S3").
    bool hasLetter = false;
    bool hasNumber = false;
    for (char32_t c : text::toCodePoints(token)) {
        hasLetter = hasLetter || text::isLetter(c);
        hasNumber = hasNumber || text::isNumber(c);
    }
    return hasLetter && hasNumber;
}

} // namespace

const std::vector<Regex>& TechnicalTokenClassifier::patterns()
{
    static const std::vector<Regex> compiled = [] {
        const char* sources[] = {
            R"(--[A-Za-z][\w-]*)",
            R"((?:\.{0,2}/)?[\w.~-]+/[\w./-]+)",
            R"(\b[\w-]+\.(?:py|swift|ts|js|go|rs|kt|sh|sql|rb|json|yml|yaml|toml|md|txt|env)\b)",
            R"(\b[a-z0-9]+(?:_[a-z0-9]+)+\b)",
            R"(\b[a-z]+[A-Z][A-Za-z]*\b)",
            R"(\b[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+\b)",
            R"(\b[A-Za-z]{1,4}[0-9]+[A-Za-z0-9]*\b)",
        };
        std::vector<Regex> list;
        for (const char* source : sources) {
            if (auto regex = Regex::make(source))
                list.push_back(std::move(*regex));
        }
        return list;
    }();
    return compiled;
}

const std::optional<Regex>& TechnicalTokenClassifier::backtickPattern()
{
    static const std::optional<Regex> compiled = Regex::make("`([^`]+)`");
    return compiled;
}

std::set<std::string> TechnicalTokenClassifier::tokens(std::string_view input)
{
    const std::u16string utf16 = text::toUtf16(input);
    std::set<std::string> collected;
    for (const Regex& pattern : patterns()) {
        for (const RegexMatch& match : pattern.matches(std::u16string_view(utf16)))
            collected.insert(substring(utf16, match.range));
    }
    if (const auto& backtick = backtickPattern()) {
        for (const RegexMatch& match : backtick->matches(std::u16string_view(utf16))) {
            auto span = groupText(utf16, match, 1);
            if (span && text::graphemeCount(*span) <= backtickSpanLimit)
                collected.insert(std::move(*span));
        }
    }

    std::set<std::string> result;
    for (const std::string& token : collected) {
        auto trimmed = text::trimmedNonAlphanumerics(token);
        if (keepsLength(trimmed))
            result.insert(std::move(trimmed));
    }
    return result;
}

} // namespace orvane
