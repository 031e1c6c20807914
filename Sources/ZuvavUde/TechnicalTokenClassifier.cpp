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

// No token pattern matches across a character that is neither a word character nor one of . ~ / -.
// Only ASCII ones are taken for separators: every non-ASCII character may be a word character.
bool separatesTokens(char16_t c)
{
    if (c >= 0x80)
        return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
               c == 0x202F || c == 0x205F || c == 0x3000;
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return !word && c != '.' && c != '~' && c != '/' && c != '-';
}

// The spans of the text the token patterns search: everything but the runs longer than the limit.
// A pattern's attempt never reaches past the run it starts in, so without those runs each search
// is linear in the text; a run that long is a blob or a hash, not vocabulary.
std::vector<Utf16Range> searchedSpans(std::u16string_view text)
{
    std::vector<Utf16Range> spans;
    std::size_t spanStart = 0;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separatesTokens(text[i]))
            continue;
        if (i - runStart > TechnicalTokenClassifier::runLengthLimit) {
            if (runStart > spanStart)
                spans.push_back({spanStart, runStart - spanStart});
            spanStart = i;
        }
        runStart = i + 1;
    }
    if (text.size() > spanStart)
        spans.push_back({spanStart, text.size() - spanStart});
    return spans;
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
    const auto spans = searchedSpans(utf16);
    for (const Regex& pattern : patterns()) {
        for (const Utf16Range& span : spans)
            for (const RegexMatch& match : pattern.matches(std::u16string_view(utf16), span))
                collected.insert(substring(utf16, match.range));
    }
    if (const auto& backtick = backtickPattern()) {
        for (const RegexMatch& match : backtick->matches(std::u16string_view(utf16))) {
            auto span = groupText(utf16, match, 1);
            if (span && text::graphemeCount(*span) <= backtickSpanLimit)
                collected.insert(std::move(*span));
        }
    }

    return keptTokens(collected);
}

std::set<std::string> TechnicalTokenClassifier::keptTokens(const std::set<std::string>& matched)
{
    std::set<std::string> result;
    for (const std::string& token : matched) {
        auto trimmed = text::trimmedNonAlphanumerics(token);
        if (keepsLength(trimmed))
            result.insert(std::move(trimmed));
    }
    return result;
}

} // namespace orvane
