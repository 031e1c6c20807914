/*
 * Wraps ICU's regular expressions: a pattern is compiled once, and each search runs a new matcher
 * over UTF-16 text and copies the group positions into plain ranges. The UTF-8 overloads convert
 * first, so the ranges they return index the converted text, not the caller's bytes. Replacement
 * builds on the list of matches, copying the text between them and inserting an expanded template
 * or a callback's result. The ICU strings only alias the text they are given, so it has to stay
 * alive until the search returns.
 */
#include "Base/Regex.hpp"

#include "Base/IcuTables.hpp"
#include "Base/Text.hpp"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace orvane {

// The state that copies of a Regex share. make fills it in completely before handing it over as
// const, which is what lets several threads search with it at once.
struct Regex::Compiled {
    std::string pattern;
    RegexOptions options;
    std::unique_ptr<icu::RegexPattern> icuPattern;
    std::size_t groupCount = 0;
};

namespace {

uint32_t icuFlags(const RegexOptions& o)
{
    uint32_t flags = 0;
    if (o.caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (o.allowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (o.ignoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (o.dotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (o.anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (o.useUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (o.useUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

// A read-only alias of the caller's buffer; the matcher must not outlive it.
icu::UnicodeString alias(std::u16string_view text)
{
    // The first argument says that the text is not NUL-terminated, so ICU relies on the given
    // length; a view may be a slice from the middle of a longer text.
    return icu::UnicodeString(false, icu::ConstChar16Ptr(text.data()), static_cast<int32_t>(text.size()));
}

Utf16Range clamp(Utf16Range range, std::size_t size)
{
    // The location is limited first, then the length to what remains after it, so the two are
    // never added before they are in range. With size 5, {3, 10} becomes {3, 2} and {9, 1} becomes
    // {5, 0}.
    const std::size_t location = std::min(range.location, size);
    return {location, std::min(range.length, size - location)};
}

// The match the matcher stands on, every group included.
RegexMatch currentMatch(const icu::RegexMatcher& matcher, std::size_t groupCount)
{
    RegexMatch match;
    match.groups.reserve(groupCount + 1);
    // Group 0 is the whole match, so a pattern with two capture groups yields three entries.
    for (int32_t g = 0; g <= static_cast<int32_t>(groupCount); ++g) {
        // A new status for each group, because ICU calls do nothing once handed a failed one. A
        // group that took no part reports a start of -1, which must be caught before the cast to
        // an unsigned size.
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = matcher.start(g, status);
        const int32_t end = matcher.end(g, status);
        if (U_FAILURE(status) || start < 0)
            match.groups.push_back(std::nullopt);
        else
            match.groups.push_back(Utf16Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
    }
    match.range = match.groups[0].value_or(Utf16Range{});
    return match;
}

} // namespace

std::optional<Utf16Range> RegexMatch::group(std::size_t index) const
{
    return index < groups.size() ? groups[index] : std::nullopt;
}

Regex::Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

std::optional<Regex> Regex::make(std::string_view pattern, RegexOptions options)
{
    // Called for its effect, not its result: the shared ICU data is set up before the pattern is
    // compiled.
    detail::icuTables();
    const std::u16string source = text::toUtf16(pattern);
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(alias(source), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled)
        return std::nullopt;
    auto made = std::make_shared<Compiled>();
    made->pattern = std::string(pattern);
    made->options = options;
    made->icuPattern = std::move(compiled);
    // This matcher has no input and exists only to report the number of capture groups, which
    // match copying and template expansion need later.
    std::unique_ptr<icu::RegexMatcher> probe(made->icuPattern->matcher(status));
    if (U_FAILURE(status) || !probe)
        return std::nullopt;
    made->groupCount = static_cast<std::size_t>(probe->groupCount());
    return Regex(std::move(made));
}

std::string Regex::escapedPattern(std::string_view s)
{
    static constexpr std::string_view metacharacters = "\\^$.|?*+()[]{}/-#&~ \t\n\r";
    std::string out;
    out.reserve(s.size() * 2);
    // Going byte by byte is enough: the metacharacters are all ASCII, and the bytes of a longer
    // UTF-8 sequence are all 0x80 or above. "a.b c" becomes "a\.b\x{20}c".
    for (char c : s) {
        if (metacharacters.find(c) != std::string_view::npos) {
            if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
                // Written as escapes so the pattern stays literal under allowCommentsAndWhitespace too.
                out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\x{20}";
                continue;
            }
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string Regex::escapedTemplate(std::string_view s)
{
    std::string out;
    out.reserve(s.size() * 2);
    for (char c : s) {
        // These are the two characters expandTemplate treats specially, so "$5" becomes "\$5" and
        // comes out as "$5" again.
        if (c == '\\' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

const std::string& Regex::pattern() const { return compiled_->pattern; }
RegexOptions Regex::options() const { return compiled_->options; }

std::vector<RegexMatch> Regex::matches(std::string_view text) const
{
    const std::u16string utf16 = text::toUtf16(text);
    return matches(utf16, Utf16Range{0, utf16.size()});
}

std::vector<RegexMatch> Regex::matches(std::u16string_view text) const
{
    return matches(text, Utf16Range{0, text.size()});
}

std::vector<RegexMatch> Regex::matches(std::u16string_view text, Utf16Range within) const
{
    std::vector<RegexMatch> found;
    // ICU rejects a region that reaches past the input, so an oversized range is cut to the text
    // instead of making the search fail.
    within = clamp(within, text.size());
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->icuPattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return found;
    // By ICU's defaults ^ and $ match at the edges of the region and look-around cannot see beyond
    // them, so the result can differ from searching the whole text and keeping the matches in
    // range.
    matcher->region(static_cast<int64_t>(within.location), static_cast<int64_t>(within.end()), status);
    // find moves on by itself after an empty match, so a pattern such as "a*" still ends. An error
    // during the search ends the loop, and the matches found up to then are returned.
    while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status))
        found.push_back(currentMatch(*matcher, compiled_->groupCount));
    return found;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const
{
    // The converted text is a temporary that lives until the whole expression is done; the match
    // holds offsets only, so nothing in it refers to that text.
    return firstMatch(std::u16string_view(text::toUtf16(text)));
}

std::optional<RegexMatch> Regex::firstMatch(std::u16string_view text) const
{
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->icuPattern->matcher(input, status));
    // No match and an ICU error both come back as nullopt; callers cannot tell them apart.
    if (U_FAILURE(status) || !matcher || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*matcher, compiled_->groupCount);
}

bool Regex::hasMatch(std::string_view text) const { return firstMatch(text).has_value(); }


namespace {

// Expands a template: "$n" takes as many digits as still name a group, "${name}" a named group,
// '\' makes the next character literal, and any other '$' is literal.
std::u16string expandTemplate(std::u16string_view templ, const RegexMatch& match, std::u16string_view text,
                              const icu::RegexPattern& pattern, std::size_t groupCount)
{
    std::u16string out;
    // A group that took no part in the match, or a number with no group, adds nothing to the
    // output.
    auto appendGroup = [&](std::size_t group) {
        if (auto range = match.group(group))
            out.append(text.substr(range->location, range->length));
    };
    for (std::size_t i = 0; i < templ.size(); ++i) {
        const char16_t c = templ[i];
        // A backslash at the very end has nothing to quote; it fails this test and is copied as an
        // ordinary character by the next one.
        if (c == u'\\' && i + 1 < templ.size()) {
            out.push_back(templ[++i]);
            continue;
        }
        if (c != u'$' || i + 1 >= templ.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = templ[i + 1];
        if (next >= u'0' && next <= u'9') {
            // The first digit is taken even when no such group exists: with two groups, "$7"
            // inserts nothing.
            std::size_t group = static_cast<std::size_t>(next - u'0');
            i += 1;
            while (i + 1 < templ.size() && templ[i + 1] >= u'0' && templ[i + 1] <= u'9') {
                const std::size_t longer = group * 10 + static_cast<std::size_t>(templ[i + 1] - u'0');
                // Stops before a digit that would name no group and leaves it to be copied as
                // text. With 12 groups, "$123" inserts group 12 followed by "3"; with one group,
                // "$12" inserts group 1 followed by "2".
                if (longer > groupCount)
                    break;
                group = longer;
                ++i;
            }
            appendGroup(group);
            continue;
        }
        if (next == u'{') {
            const std::size_t close = templ.find(u'}', i + 2);
            if (close != std::u16string_view::npos) {
                UErrorCode status = U_ZERO_ERROR;
                const icu::UnicodeString name = alias(templ.substr(i + 2, close - i - 2));
                const int32_t group = pattern.groupNumberFromName(name, status);
                if (U_SUCCESS(status) && group >= 0) {
                    appendGroup(static_cast<std::size_t>(group));
                    // Skips to the closing brace. With an unknown name or no closing brace this is
                    // not reached: the '$' is written as it is, and the loop goes on with the
                    // characters after it.
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(c);
    }
    return out;
}

} // namespace

std::u16string Regex::replacing(std::u16string_view text, std::u16string_view replacementTemplate) const
{
    // copied is the end of the previous match. Matches come left to right without overlap, so it
    // never exceeds the next location and the subtraction cannot wrap. Replacing digits in "a1b2"
    // with "<$0>" moves it from 0 to 2 to 4 and gives "a<1>b<2>".
    std::u16string out;
    std::size_t copied = 0;
    for (const RegexMatch& match : matches(text)) {
        out.append(text.substr(copied, match.range.location - copied));
        out += expandTemplate(replacementTemplate, match, text, *compiled_->icuPattern, compiled_->groupCount);
        copied = match.range.end();
    }
    out.append(text.substr(copied));
    return out;
}

std::string Regex::replacing(std::string_view text, std::string_view replacementTemplate) const
{
    const std::u16string utf16 = text::toUtf16(text);
    return text::fromUtf16(replacing(std::u16string_view(utf16), std::u16string_view(text::toUtf16(replacementTemplate))));
}

std::string Regex::replacing(std::string_view text,
                             const std::function<std::string(const RegexMatch&, std::u16string_view)>& replacement) const
{
    // The whole result is rebuilt from this converted text, so invalid UTF-8 comes back as U+FFFD
    // even outside the matches. The view handed to the callback is valid only while this call
    // runs.
    const std::u16string utf16 = text::toUtf16(text);
    std::u16string out;
    std::size_t copied = 0;
    for (const RegexMatch& match : matches(std::u16string_view(utf16))) {
        out.append(utf16, copied, match.range.location - copied);
        out += text::toUtf16(replacement(match, utf16));
        copied = match.range.end();
    }
    out.append(utf16, copied);
    return text::fromUtf16(out);
}

std::string substring(std::u16string_view utf16, Utf16Range range)
{
    // A range that cuts a surrogate pair in half still converts: the lone half becomes U+FFFD.
    range = clamp(range, utf16.size());
    return text::fromUtf16(utf16.substr(range.location, range.length));
}

std::string substring(std::string_view utf8, Utf16Range range) { return substring(std::u16string_view(text::toUtf16(utf8)), range); }

std::optional<std::string> groupText(std::u16string_view utf16, const RegexMatch& match, std::size_t group)
{
    auto range = match.group(group);
    // Keeps a group that took no part apart from one that matched nothing, which gives an empty
    // string.
    if (!range)
        return std::nullopt;
    return substring(utf16, *range);
}

} // namespace orvane
