#pragma once

// Unicode text primitives on UTF-8 strings. Invalid UTF-8 is read as U+FFFD, never a crash.
// Character classes follow the platform's sets: white space = Unicode White_Space; newlines =
// U+000A..U+000D, U+0085, U+2028, U+2029; blanks = white space without newlines (Zs and tab);
// alphanumerics = Unicode letters, marks and numbers.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::text {

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view s);
// The first n user-perceived characters, whole clusters; the whole text when it is shorter.
std::string graphemePrefix(std::string_view s, std::size_t n);
// The last n user-perceived characters, whole clusters.
std::string graphemeSuffix(std::string_view s, std::size_t n);
// The text cut into its user-perceived characters, in order.
std::vector<std::string> graphemes(std::string_view s);

// Code-point classes.
bool isWhitespace(char32_t c);      // white space and newlines
bool isNewline(char32_t c);
bool isBlank(char32_t c);           // white space that is not a newline
bool isLetter(char32_t c);          // general category L*
bool isNumber(char32_t c);          // general category N*
bool isAlphanumeric(char32_t c);    // L*, M*, N*
bool isUppercase(char32_t c);
bool isLowercase(char32_t c);

// First and last code point of a text (U+FFFD for a broken sequence); 0 when empty.
char32_t firstCodePoint(std::string_view s);
char32_t lastCodePoint(std::string_view s);
std::u32string toCodePoints(std::string_view s);
std::string fromCodePoints(std::u32string_view s);

// True when every code point is white space (also for the empty text).
bool isBlankText(std::string_view s);

// Trims at both ends: white space and newlines / blanks only / every code point outside the alphanumerics.
std::string trimmed(std::string_view s);
std::string trimmedBlanks(std::string_view s);
std::string trimmedNonAlphanumerics(std::string_view s);

// Case mapping with no locale, the same on every machine. Lower-casing maps each code point on
// its own (no final-sigma context; U+0130 becomes "i" + U+0307); upper-casing uses the full
// mappings (ß becomes SS).
std::string lowercased(std::string_view s);
std::string uppercased(std::string_view s);
// Full Unicode case folding, the comparison case-insensitive matching makes (ß and SS fold alike).
// Folded texts compare and search as UTF-8: a needle whose folded form is not in the folded
// haystack cannot match case-insensitively.
std::string caseFolded(std::string_view s);
// Equality of the root-locale lower-cased forms.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Substring search on the lower-cased forms.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// Pieces between runs of white space and newlines; no empty pieces.
std::vector<std::string> splitOnWhitespace(std::string_view s);
// Pieces between line terminators (LF, VT, FF, CR, CR LF as one, NEL, LS, PS). Empty lines are kept
// unless keepEmpty is false; a text ending in a terminator ends with an empty piece when kept.
std::vector<std::string> splitLines(std::string_view s, bool keepEmpty = true);
std::string joined(const std::vector<std::string>& pieces, std::string_view separator);
// Runs of white space and newlines become one space; nothing is left at either end.
std::string collapsedWhitespace(std::string_view s);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

std::string normalizedNFC(std::string_view s);
// Canonical equivalence: equal after NFC.
bool equalNFC(std::string_view a, std::string_view b);

// Every byte below 0x80 (also for the empty text).
bool isAscii(std::string_view s);
// Replaces every invalid UTF-8 sequence by U+FFFD.
std::string validUtf8(std::string_view s);
bool isValidUtf8(std::string_view s);

std::u16string toUtf16(std::string_view s);
std::string fromUtf16(std::u16string_view s);
// Length in UTF-16 code units, as the regular-expression ranges count.
std::size_t utf16Length(std::string_view s);

} // namespace orvane::text
