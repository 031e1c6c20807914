/*
 * Checks the text functions against fixed inputs: clusters, trims, case, splitting, normalization,
 * encodings and character classes. Text is held as UTF-8 in std::string, and three shared samples
 * supply the clusters that are longest or easiest to cut in the wrong place. Tables of rows cover
 * functions that have many small cases, and single expectations cover the rest. Malformed bytes
 * appear in several groups, where the expected output holds U+FFFD in their place rather than an
 * error or a dropped byte.
 */
#include "Base/Text.hpp"

#include <gtest/gtest.h>

namespace orvane::text {
namespace {

// Four emoji held together by three zero-width joiners: seven code points and 25 bytes that must
// count as one cluster.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
const std::string eAcute = "e\u0301";  // decomposed
// Four regional indicators in a row. They pair up from the left, so this is two flags, and a split
// after one or three indicators would break a pair.
const std::string flags = "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7";

TEST(Graphemes, CountsUserPerceivedCharacters)
{
    // Each count is in clusters, not bytes or code points: the decomposed e with its accent is
    // three bytes and two code points, yet counts as 1.
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {eAcute, 1},
        {"a\u0308\u0323", 1},           // stacked marks
        {family, 1},                     // ZWJ sequence
        {flags, 2},                      // regional-indicator pairs
        {"\U0001F44D\U0001F3FD", 1},     // skin-tone modifier
        {"\r\n", 1},
        {"\u1100\u1161\u11A8", 1},       // conjoining jamo
        {"\xff\xfe", 2},                 // two broken bytes, two replacement characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

TEST(Graphemes, PrefixAndSuffixKeepWholeClusters)
{
    // The family is seven code points, so a prefix counted in code points would cut it after the
    // first person.
    EXPECT_EQ(graphemePrefix(family + "abc", 1), family);
    EXPECT_EQ(graphemePrefix(eAcute + "x", 1), eAcute);
    EXPECT_EQ(graphemePrefix(flags, 1), "\U0001F1E9\U0001F1EA");
    // A count past the end returns the whole text and zero returns an empty one, so callers need
    // not clamp the count first.
    EXPECT_EQ(graphemePrefix("ab", 5), "ab");
    EXPECT_EQ(graphemePrefix("ab", 0), "");
    EXPECT_EQ(graphemeSuffix("x" + eAcute, 1), eAcute);
    EXPECT_EQ(graphemeSuffix("abc", 2), "bc");
    EXPECT_EQ(graphemeSuffix("abc", 9), "abc");
    EXPECT_EQ(graphemes("a" + family + eAcute), (std::vector<std::string>{"a", family, eAcute}));
    // The broken byte counts as one cluster and comes back as U+FFFD, so a prefix is not always a
    // byte-for-byte piece of its input.
    EXPECT_EQ(graphemePrefix("a\xffz", 2), "a\uFFFD");
}

TEST(Trims, RemoveTheirClassAtBothEndsOnly)
{
    // A function pointer in each row lets one loop drive all three trims. They differ at line
    // ends: trimmedBlanks stops at a newline, so in " \tx \n" the leading blanks go, but the space
    // before the final newline stays because the newline shields it.
    const struct {
        std::string (*trim)(std::string_view);
        std::string text;
        std::string expected;
    } cases[] = {
        {trimmed, "  \t\n hi  there \r\n\u00A0\u3000", "hi  there"},
        {trimmed, "\u2028\u0085x\u2029\v\f", "x"},
        {trimmed, "\u200Bx", "\u200Bx"},  // zero-width space is not white space
        {trimmed, " \n\t ", ""},
        {trimmed, "", ""},
        {trimmedBlanks, " \tx \n", "x \n"},
        {trimmedBlanks, "\n x", "\n x"},
        {trimmedBlanks, "\u00A0x\u2003\t", "x"},
        {trimmedNonAlphanumerics, "...h\u00E9llo!!", "h\u00E9llo"},
        {trimmedNonAlphanumerics, "(" + eAcute + ")", eAcute},  // the mark is kept with its letter
        {trimmedNonAlphanumerics, "--42--", "42"},
        {trimmedNonAlphanumerics, "\u00A1\u00BF?!", ""},
        {trimmedNonAlphanumerics, "\u0661\u0662.", "\u0661\u0662"},  // Arabic-Indic digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.trim(c.text), c.expected) << c.text;
}

TEST(CaseMapping, MapsEachCodePointWithoutALocale)
{
    // Mapping can change the length: U+0130 is one code point and becomes two, i and a combining
    // dot. Each sigma maps the same way wherever it stands in the word.
    const struct {
        std::string text;
        std::string lower;
    } cases[] = {
        {"HeLLo", "hello"},
        {"I", "i"},                          // never the Turkish dotless i
        {"\u0130", "i\u0307"},               // capital I with dot keeps the dot as a mark
        {"Stra\u00DFe", "stra\u00DFe"},
        {"\u1E9E", "\u00DF"},                // capital sharp s
        {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C3"},  // no final-sigma context
        {"\u01C5\u0130X", "\u01C6i\u0307x"},
        {"\u00C9COLE", "\u00E9cole"},
        {"\xff" "A", "\uFFFDa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowercased(c.text), c.lower) << c.text;
    // Upper-casing can also lengthen the text, since sharp s has become two letters here.
    // Lower-casing the result would not bring it back.
    EXPECT_EQ(uppercased("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(uppercased("i"), "I");
}

TEST(CaseMapping, ComparesLowerCasedCanonicalForms)
{
    EXPECT_TRUE(equalsIgnoringCase("TEH", "teh"));
    // The two sides differ in case and in composition: one code point against E and a combining
    // accent. Lower-casing alone would leave them unequal.
    EXPECT_TRUE(equalsIgnoringCase("\u00C9cole", "E\u0301COLE"));
    // Lower-casing keeps the sharp s, so it is compared with "ss" and differs. This is narrower
    // than full Unicode case folding.
    EXPECT_FALSE(equalsIgnoringCase("Stra\u00DFe", "STRASSE"));
    EXPECT_FALSE(equalsIgnoringCase("a", "a "));
    EXPECT_TRUE(containsIgnoringCase("Open The PR", "the pr"));
    EXPECT_FALSE(containsIgnoringCase("Open", "pen!"));
}

TEST(Splitting, OnWhitespaceDropsEmptyPieces)
{
    EXPECT_EQ(splitOnWhitespace("  a\tb\n\nc\u00A0d\u3000e\u2028f  "),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(splitOnWhitespace("one"), (std::vector<std::string>{"one"}));
    EXPECT_TRUE(splitOnWhitespace("").empty());
    EXPECT_TRUE(splitOnWhitespace(" \n\t").empty());
    EXPECT_EQ(splitOnWhitespace("x\u200By"), (std::vector<std::string>{"x\u200By"}));
    EXPECT_EQ(joined(splitOnWhitespace(" a  b\n"), " "), "a b");
    // Runs inside the text shrink to one space and the ends lose theirs, the same result as
    // splitting on white space and joining with a space.
    EXPECT_EQ(collapsedWhitespace("\t run  ls\r\n-la\u2003 "), "run ls -la");
    EXPECT_EQ(collapsedWhitespace(" \n "), "");
}

TEST(Splitting, LinesBreakAtEveryTerminator)
{
    // CR LF counts as one terminator, so these eight terminators give nine pieces with no empty
    // one between b and c.
    EXPECT_EQ(splitLines("a\nb\r\nc\rd\u0085e\u2028f\u2029g\vh\fi"),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
    // A terminator at the end opens one more, empty line. Passing false drops every empty piece,
    // the one in the middle as well as the last.
    EXPECT_EQ(splitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(splitLines("a\n\nb\n", false), (std::vector<std::string>{"a", "b"}));
    // Read as CR, then CR LF: two terminators, so three empty lines.
    EXPECT_EQ(splitLines("\r\r\n"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(splitLines(""), (std::vector<std::string>{""}));
}

TEST(Normalization, ComposesAndComparesCanonically)
{
    EXPECT_EQ(normalizedNFC(eAcute), "\u00E9");
    EXPECT_EQ(normalizedNFC("\u212B"), "\u00C5");  // angstrom sign
    EXPECT_EQ(normalizedNFC("plain"), "plain");
    EXPECT_TRUE(equalNFC("caf" + eAcute, "caf\u00E9"));
    EXPECT_FALSE(equalNFC("cafe", "caf\u00E9"));
    // 0xC3 opens a two-byte sequence, but "(" cannot continue it. Just the lead byte is replaced
    // and the bracket survives.
    EXPECT_EQ(normalizedNFC("\xC3("), "\uFFFD(");
}

TEST(Encoding, ConvertsBetweenUtf8AndUtf16WithReplacement)
{
    EXPECT_EQ(toUtf16("a\U0001F600"), (std::u16string{u'a', 0xD83D, 0xDE00}));
    // Counts UTF-16 units: 1 for the letter, 2 for the emoji's surrogate pair and 1 for the
    // accented letter.
    EXPECT_EQ(utf16Length("a\U0001F600\u00E9"), 4u);
    EXPECT_EQ(fromUtf16(u"a\U0001F600"), "a\U0001F600");
    EXPECT_EQ(toUtf16("\xC3("), u"\uFFFD(");
    EXPECT_EQ(fromUtf16(std::u16string{0xD800, u'x'}), "\uFFFDx");
    // The two bytes are the valid start of a three-byte sequence that is cut short, so together
    // they give one replacement character, unlike 0xFF 0xFE, which give two.
    EXPECT_EQ(validUtf8("ok\xE2\x82"), "ok\uFFFD");
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
    EXPECT_TRUE(isValidUtf8("\u00E9\U0001F600"));
    EXPECT_EQ(toCodePoints("a\u00E9"), U"a\u00E9");
    EXPECT_EQ(fromCodePoints(U"\U0001F600"), "\U0001F600");
    EXPECT_EQ(firstCodePoint("\u00E9x"), U'\u00E9');
    EXPECT_EQ(lastCodePoint("x\U0001F600"), U'\U0001F600');
    // Empty text has no code point, and 0 is returned in its place.
    EXPECT_EQ(firstCodePoint(""), 0u);
}

TEST(CharacterClasses, FollowTheUnicodeCategories)
{
    EXPECT_TRUE(isLetter(U'\u00E9'));
    EXPECT_FALSE(isLetter(U'_'));
    EXPECT_TRUE(isNumber(U'\u0663'));
    EXPECT_TRUE(isNumber(U'\u00BD'));  // vulgar fraction: No
    // A combining mark counts as alphanumeric, in line with the trim above that keeps an accent
    // with its letter.
    EXPECT_TRUE(isAlphanumeric(U'\u0301'));
    EXPECT_FALSE(isAlphanumeric(U'-'));
    EXPECT_TRUE(isBlank(U'\u00A0'));
    EXPECT_FALSE(isBlank(U'\n'));
    EXPECT_TRUE(isNewline(U'\u2029'));
    // isBlank rejects a newline, but isBlankText accepts one among the blanks.
    EXPECT_TRUE(isBlankText(" \u3000\n"));
    EXPECT_FALSE(isBlankText(" x"));
}

} // namespace
} // namespace orvane::text
