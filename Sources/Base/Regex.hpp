#pragma once

// ICU regular expressions. A compiled Regex is immutable and may be shared across threads;
// every call makes its own matcher. Ranges count UTF-16 code units of the searched text
// (after invalid UTF-8 has become U+FFFD), as the platform's regular-expression class does.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct Utf16Range {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool operator==(const Utf16Range&) const = default;
};

struct RegexOptions {
    bool caseInsensitive = false;
    bool allowCommentsAndWhitespace = false;
    bool ignoreMetacharacters = false;      // the whole pattern is a literal
    bool dotMatchesLineSeparators = false;
    bool anchorsMatchLines = false;
    bool useUnixLineSeparators = false;
    bool useUnicodeWordBoundaries = false;

    bool operator==(const RegexOptions&) const = default;
};

struct RegexMatch {
    Utf16Range range;
    // groups[0] is the whole match; a group that took no part in the match is nullopt.
    std::vector<std::optional<Utf16Range>> groups;

    std::optional<Utf16Range> group(std::size_t index) const;
};

class Regex {
public:
    // Nothing when the pattern does not compile.
    static std::optional<Regex> make(std::string_view pattern, RegexOptions options = {});

    // A pattern that matches s literally (every metacharacter escaped).
    static std::string escapedPattern(std::string_view s);
    // A replacement template that inserts s literally ('$' and '\' escaped).
    static std::string escapedTemplate(std::string_view s);

    const std::string& pattern() const;
    RegexOptions options() const;

    // Every non-overlapping match, left to right.
    std::vector<RegexMatch> matches(std::string_view text) const;
    std::vector<RegexMatch> matches(std::u16string_view text) const;
    std::vector<RegexMatch> matches(std::u16string_view text, Utf16Range within) const;
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    std::optional<RegexMatch> firstMatch(std::u16string_view text) const;
    bool hasMatch(std::string_view text) const;

    // Every match replaced by the template: $0..$9 (and ${name}) name groups, '\' quotes the next character.
    std::string replacing(std::string_view text, std::string_view replacementTemplate) const;
    std::u16string replacing(std::u16string_view text, std::u16string_view replacementTemplate) const;
    // Every match replaced by what the function returns (inserted literally); text is the searched UTF-16 text.
    std::string replacing(std::string_view text,
                          const std::function<std::string(const RegexMatch&, std::u16string_view text)>& replacement) const;

private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> compiled);
    std::shared_ptr<const Compiled> compiled_;
};

// The UTF-16 range of a text, back as UTF-8 (clamped to the text).
std::string substring(std::u16string_view utf16, Utf16Range range);
std::string substring(std::string_view utf8, Utf16Range range);
// The text of one group of a match, nothing when the group took no part.
std::optional<std::string> groupText(std::u16string_view utf16, const RegexMatch& match, std::size_t group);

} // namespace orvane
