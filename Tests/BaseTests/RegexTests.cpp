/*
 * Tests the Regex wrapper: compiling with options, finding matches and groups, and replacing by
 * template or callback. Text goes in as UTF-8 or UTF-16, but match ranges count UTF-16 units in
 * both cases, so they can be used directly on a converted string. A pattern that does not compile
 * gives an empty result, which the tests check before using the regex.
 */
#include "Base/Regex.hpp"

#include "Base/Text.hpp"

#include <gtest/gtest.h>

namespace orvane {

// GoogleTest finds this through argument-dependent lookup, which would not see it inside the
// unnamed namespace below.
void PrintTo(const Utf16Range& range, std::ostream* os) { *os << "{" << range.location << ", " << range.length << "}"; }

namespace {

// Converts the text once and cuts the matches out of that same UTF-16 string, since the ranges are
// offsets into it.
std::vector<std::string> matchedTexts(const Regex& regex, std::string_view text)
{
    const std::u16string utf16 = text::toUtf16(text);
    std::vector<std::string> found;
    for (const auto& match : regex.matches(std::u16string_view(utf16)))
        found.push_back(substring(utf16, match.range));
    return found;
}

TEST(Regex, RejectsPatternsThatDoNotCompile)
{
    for (const char* pattern : {"(", "[a-", "a{2,1}", "*x", "\\", "(?<n>a)(?<n>b)"})
        EXPECT_FALSE(Regex::make(pattern).has_value()) << pattern;
    EXPECT_TRUE(Regex::make("").has_value());
}

TEST(Regex, MatchesCaseInsensitivelyOnlyWhenAsked)
{
    auto sensitive = Regex::make("teh");
    auto insensitive = Regex::make("\\bteh\\b", {.caseInsensitive = true});
    ASSERT_TRUE(sensitive && insensitive);
    EXPECT_EQ(matchedTexts(*sensitive, "TEH Teh teh"), (std::vector<std::string>{"teh"}));
    // The closing word boundary keeps "tehran" out, as its "teh" is followed by a letter.
    EXPECT_EQ(matchedTexts(*insensitive, "TEH Teh teh tehran"), (std::vector<std::string>{"TEH", "Teh", "teh"}));
    auto accented = Regex::make("\u00E9cole", {.caseInsensitive = true});
    ASSERT_TRUE(accented);
    EXPECT_TRUE(accented->hasMatch("L'\u00C9COLE"));
}

TEST(Regex, EscapedPatternMatchesItsTextLiterally)
{
    const std::string texts[] = {"e.g.", "a+b", "(x)", "$5", "c:\\path\\", "[a-z]", "^|?*{}", "tab\there", "a b #c", "1/2", "\U0001F600.*"};
    for (const auto& literal : texts) {
        // In comment mode bare spaces and everything after a # are dropped from a pattern, so "a b
        // #c" matches only if the escaping covers those characters too.
        for (bool comments : {false, true}) {
            auto regex = Regex::make(Regex::escapedPattern(literal), {.allowCommentsAndWhitespace = comments});
            ASSERT_TRUE(regex) << literal;
            const std::string haystack = "xx" + literal + "yy" + literal;
            auto first = regex->firstMatch(haystack);
            ASSERT_TRUE(first) << literal;
            // The haystack starts with "xx", so the first match is at 2. The emoji literal has a
            // length of 4: two units for the emoji and one each for the dot and the star.
            EXPECT_EQ(first->range, (Utf16Range{2, text::utf16Length(literal)})) << literal;
            EXPECT_EQ(regex->matches(haystack).size(), 2u) << literal;
            EXPECT_FALSE(regex->hasMatch("xxyy")) << literal;
        }
    }
}

TEST(Regex, RangesCountUtf16UnitsPastAstralCharacters)
{
    auto regex = Regex::make("cat");
    ASSERT_TRUE(regex);
    // In UTF-16 units the first emoji takes 0-1 and the first "cat" 3-5. The joined pair takes
    // 7-11 (two, one and two units), which puts the second "cat" at 13.
    const std::string text = "\U0001F600 cat \U0001F468\u200D\U0001F469 cat";
    auto found = regex->matches(text);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].range, (Utf16Range{3, 3}));
    EXPECT_EQ(found[1].range, (Utf16Range{13, 3}));
    EXPECT_EQ(substring(text, found[1].range), "cat");
    EXPECT_EQ(substring(text, Utf16Range{0, 2}), "\U0001F600");
    EXPECT_EQ(substring(text, Utf16Range{100, 4}), "");

    const std::u16string utf16 = text::toUtf16(text);
    // The search starts at 4, inside the first "cat", and so finds only the second. The range
    // reaches beyond the 16 units of text, and locations still count from the start of the whole
    // text.
    auto within = regex->matches(std::u16string_view(utf16), Utf16Range{4, 20});
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0].range.location, 13u);
}

TEST(Regex, GroupsThatTookNoPartAreAbsent)
{
    auto regex = Regex::make("(a)|(b)(c)?");
    ASSERT_TRUE(regex);
    auto match = regex->firstMatch("xb");
    ASSERT_TRUE(match);
    // Four entries: the whole match plus three groups. Groups that took no part keep their place,
    // so numbers stay aligned with the pattern, and a number past the end reads as absent.
    ASSERT_EQ(match->groups.size(), 4u);
    EXPECT_EQ(match->group(0), (Utf16Range{1, 1}));
    EXPECT_FALSE(match->group(1));
    EXPECT_EQ(match->group(2), (Utf16Range{1, 1}));
    EXPECT_FALSE(match->group(3));
    EXPECT_FALSE(match->group(9));
    const std::u16string utf16 = u"xb";
    EXPECT_EQ(groupText(utf16, *match, 2), "b");
    EXPECT_EQ(groupText(utf16, *match, 1), std::nullopt);
}

TEST(Regex, ReplacesWithTemplates)
{
    auto pair = Regex::make("(\\w+)@(\\w+)");
    ASSERT_TRUE(pair);
    const struct {
        std::string templ;
        std::string expected;
    } cases[] = {
        {"$2 at $1", "b at a, d at c"},
        {"[$0]", "[a@b], [c@d]"},
        {"$12", "a2, c2"},                     // only as many digits as name a group
        {"$9", ", "},                          // a group the pattern lacks is empty
        {"cost $x \\$1 \\\\", "cost $x $1 \\, cost $x $1 \\"},
        {Regex::escapedTemplate("$1 \\n $"), "$1 \\n $, $1 \\n $"},
        {"", ", "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pair->replacing("a@b, c@d", c.templ), c.expected) << c.templ;

    auto named = Regex::make("(?<word>\\w+)");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->replacing("hi you", "<${word}>"), "<hi> <you>");
}

TEST(Regex, ReplacesLeftToRightWithoutOverlap)
{
    auto aa = Regex::make("aa");
    auto empty = Regex::make("x*");
    ASSERT_TRUE(aa && empty);
    // Matches are taken at 0 and 2, and the fifth a is left over, giving "bba".
    EXPECT_EQ(aa->replacing("aaaaa", "b"), "bba");
    // The pattern matches the empty string before a, before b and at the end, so three dashes go
    // in and no letter is lost.
    EXPECT_EQ(empty->replacing("ab", "-"), "-a-b-");
    EXPECT_EQ(aa->replacing("\U0001F600aa\u00E9", "\U0001F44D"), "\U0001F600\U0001F44D\u00E9");

    auto word = Regex::make("\\w+");
    ASSERT_TRUE(word);
    // What a callback returns is inserted as it stands. As a template, $1 would have come out
    // empty, because this pattern has no group 1.
    auto upper = [](const RegexMatch& m, std::u16string_view t) { return text::uppercased(substring(t, m.range)) + "$1"; };
    EXPECT_EQ(word->replacing("go now", upper), "GO$1 NOW$1");
}

TEST(Regex, HonoursLineAndDotOptions)
{
    auto lineStart = Regex::make("^b");
    auto lineStartMultiline = Regex::make("^b", {.anchorsMatchLines = true});
    auto dot = Regex::make("a.b");
    auto dotAll = Regex::make("a.b", {.dotMatchesLineSeparators = true});
    // With this option the dot is an ordinary character, so "axb" no longer matches.
    auto literal = Regex::make("a.b", {.ignoreMetacharacters = true});
    ASSERT_TRUE(lineStart && lineStartMultiline && dot && dotAll && literal);
    EXPECT_FALSE(lineStart->hasMatch("a\nb"));
    EXPECT_TRUE(lineStartMultiline->hasMatch("a\nb"));
    EXPECT_FALSE(dot->hasMatch("a\nb"));
    EXPECT_TRUE(dotAll->hasMatch("a\nb"));
    EXPECT_FALSE(literal->hasMatch("axb"));
    EXPECT_TRUE(literal->hasMatch("a.b"));
}

TEST(Regex, WordBoundariesSeeNonAsciiLetters)
{
    auto cafe = Regex::make("\\bcaf\u00E9\\b", {.caseInsensitive = true});
    ASSERT_TRUE(cafe);
    EXPECT_TRUE(cafe->hasMatch("un CAF\u00C9 noir"));
    // The accented e counts as a word character, so no boundary lies between it and the s.
    EXPECT_FALSE(cafe->hasMatch("cafés"));
    // Only the front gets a boundary: the match ends in a dot followed by a space, two non-word
    // characters with no boundary between them.
    auto egBefore = Regex::make("\\b" + Regex::escapedPattern("e.g."), {.caseInsensitive = true});
    ASSERT_TRUE(egBefore);
    EXPECT_EQ(egBefore->replacing("see E.G. this", "for example"), "see for example this");
}

} // namespace
} // namespace orvane
