/*
 * Text helpers for UTF-8 on top of ICU, covering graphemes, character classes, trimming, case,
 * splitting, normalization and conversion. Much of the work goes through one decoder that steps by
 * code point and turns broken sequences into U+FFFD. Functions that cut pieces by decoded offsets
 * repair their input with validUtf8 first, so the offsets and the pieces refer to the same bytes.
 * The shared ICU objects are built once in icuTables, and each thread clones its own break
 * iterator from them.
 */
#include "Base/Text.hpp"

#include "Base/IcuTables.hpp"

#include <algorithm>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <memory>

namespace orvane::text {

namespace {

// Decodes one code point at i (advancing i); broken sequences become U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    UChar32 c;
    // ICU's macros work with int32_t, so lengths and positions have to fit in that type.
    const auto length = static_cast<int32_t>(s.size());
    auto index = static_cast<int32_t>(i);
    U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(s.data()), index, length, c);
    i = static_cast<std::size_t>(index);
    return static_cast<char32_t>(c);
}

void appendUtf8(std::string& out, char32_t c)
{
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
    // Set for values that UTF-8 cannot hold, surrogates and anything above 0x10FFFF. U+FFFD is
    // written instead, so the output stays valid.
    if (error) {
        length = 0;
        U8_APPEND_UNSAFE(buffer, length, 0xFFFD);
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

icu::UnicodeString toUnicode(std::string_view s)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Building a break iterator is costly: each thread clones the shared prototype once.
icu::BreakIterator* characterBreaks()
{
    // A break iterator carries its current text and position, so threads cannot share one. Without
    // a prototype the pointer stays null and forEachBoundary falls back to code points.
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        detail::icuTables().characterBreaks ? detail::icuTables().characterBreaks->clone() : nullptr);
    return iterator.get();
}

// Byte offsets of the grapheme boundaries of valid UTF-8, 0 and s.size() included.
template <class Visit>
void forEachBoundary(std::string_view s, Visit&& visit)
{
    // visit returns false to stop early. It must not call another grapheme function: that would
    // reuse this thread's iterator and replace the text being walked.
    icu::BreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, s.data(), static_cast<int64_t>(s.size()), &status);
    if (!breaks || U_FAILURE(status)) {
        // Without ICU data every code point stands alone.
        for (std::size_t i = 0; i <= s.size();) {
            // The end of the text is visited too, and the loop breaks there before it would decode
            // past it. An empty text gets one visit, at 0, the same as with the iterator.
            if (!visit(i) || i == s.size())
                break;
            nextCodePoint(s, i);
        }
        utext_close(&text);
        return;
    }
    breaks->setText(&text, status);
    // The iterator reads the UTF-8 bytes through the UText, so its positions are byte offsets and
    // need no conversion.
    for (int32_t b = breaks->first(); b != icu::BreakIterator::DONE; b = breaks->next()) {
        if (!visit(static_cast<std::size_t>(b)))
            break;
    }
    // Detach the iterator from the UText before it goes away.
    breaks->setText(icu::UnicodeString());
    utext_close(&text);
}

template <class Keep>
std::string trimmedWhere(std::string_view input, Keep&& isTrimmed)
{
    // Both scans below and the final cut use offsets into this repaired copy, not into input.
    const std::string s = validUtf8(input);
    std::size_t begin = 0;
    std::size_t end = s.size();
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        if (!isTrimmed(nextCodePoint(s, i))) {
            begin = at;
            break;
        }
        // Follows the end of the trimmed run; if nothing is kept, it reaches s.size() and the
        // result is empty. For "  hi " the first scan gives begin 2 and the second moves end from
        // 5 to 4, leaving "hi".
        begin = i;
    }
    if (begin == s.size())
        return {};
    while (end > begin) {
        auto index = static_cast<int32_t>(end);
        UChar32 c;
        // Steps index back to the start of the previous code point; end takes that value only once
        // the code point is known to be trimmed.
        U8_PREV_OR_FFFD(reinterpret_cast<const uint8_t*>(s.data()), 0, index, c);
        if (!isTrimmed(static_cast<char32_t>(c)))
            break;
        end = static_cast<std::size_t>(index);
    }
    return s.substr(begin, end - begin);
}

// One bit per general category, so membership in several categories is a single AND.
uint32_t categoryMask(char32_t c) { return U_GET_GC_MASK(static_cast<UChar32>(c)); }

} // namespace

std::size_t graphemeCount(std::string_view input)
{
    const std::string s = validUtf8(input);
    std::size_t boundaries = 0;
    forEachBoundary(s, [&](std::size_t) {
        ++boundaries;
        return true;
    });
    // There is one boundary more than there are graphemes: "e" followed by U+0301 has boundaries 0
    // and 3 and counts as 1. An empty text has only boundary 0 and counts as 0.
    return boundaries == 0 ? 0 : boundaries - 1;
}

std::string graphemePrefix(std::string_view input, std::size_t n)
{
    std::string s = validUtf8(input);
    std::size_t seen = 0;
    std::size_t cut = s.size();
    forEachBoundary(s, [&](std::size_t offset) {
        // Boundary number n, counted from 0, lies just after n graphemes: for "abc" and n = 2 the
        // cut is at byte 2. If the text is shorter, the boundaries run out and cut stays at the
        // full size.
        if (seen++ == n) {
            cut = offset;
            return false;
        }
        return true;
    });
    s.resize(cut);
    return s;
}

std::string graphemeSuffix(std::string_view input, std::size_t n)
{
    const std::string s = validUtf8(input);
    std::vector<std::size_t> offsets;
    forEachBoundary(s, [&](std::size_t offset) {
        offsets.push_back(offset);
        return true;
    });
    // offsets holds one entry more than there are graphemes, so this covers a text of at most n
    // graphemes and keeps the index below from wrapping. For "abc" and n = 1, the four offsets
    // give index 2 and the result "c".
    if (offsets.size() <= n + 1)
        return s;
    return s.substr(offsets[offsets.size() - 1 - n]);
}

std::vector<std::string> graphemes(std::string_view input)
{
    const std::string s = validUtf8(input);
    std::vector<std::string> result;
    std::size_t previous = 0;
    forEachBoundary(s, [&](std::size_t offset) {
        // The boundary at 0 closes no piece; each later one ends the grapheme that began at
        // previous.
        if (offset > previous)
            result.push_back(s.substr(previous, offset - previous));
        previous = offset;
        return true;
    });
    return result;
}

bool isWhitespace(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }
// Line feed, vertical tab, form feed and carriage return, then next line, line separator and
// paragraph separator. splitLines breaks at these, and isBlank leaves them out.
bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool isBlank(char32_t c) { return isWhitespace(c) && !isNewline(c); }
bool isLetter(char32_t c) { return (categoryMask(c) & U_GC_L_MASK) != 0; }
bool isNumber(char32_t c) { return (categoryMask(c) & U_GC_N_MASK) != 0; }
// Marks count as well, so trimmedNonAlphanumerics does not strip a combining accent from the last
// letter of a word.
bool isAlphanumeric(char32_t c) { return (categoryMask(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0; }
bool isUppercase(char32_t c) { return u_isUUppercase(static_cast<UChar32>(c)); }
bool isLowercase(char32_t c) { return u_isULowercase(static_cast<UChar32>(c)); }

char32_t firstCodePoint(std::string_view s)
{
    // 0 stands for no code point, so an empty text looks the same here as one that starts with
    // NUL.
    if (s.empty())
        return 0;
    std::size_t i = 0;
    return nextCodePoint(s, i);
}

char32_t lastCodePoint(std::string_view s)
{
    if (s.empty())
        return 0;
    auto index = static_cast<int32_t>(s.size());
    UChar32 c;
    U8_PREV_OR_FFFD(reinterpret_cast<const uint8_t*>(s.data()), 0, index, c);
    return static_cast<char32_t>(c);
}

std::u32string toCodePoints(std::string_view s)
{
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out.push_back(nextCodePoint(s, i));
    return out;
}

std::string fromCodePoints(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        appendUtf8(out, c);
    return out;
}

bool isBlankText(std::string_view s)
{
    // An empty text never enters the loop and counts as blank.
    for (std::size_t i = 0; i < s.size();) {
        if (!isWhitespace(nextCodePoint(s, i)))
            return false;
    }
    return true;
}

std::string trimmed(std::string_view s) { return trimmedWhere(s, isWhitespace); }
std::string trimmedBlanks(std::string_view s) { return trimmedWhere(s, isBlank); }
std::string trimmedNonAlphanumerics(std::string_view s)
{
    return trimmedWhere(s, [](char32_t c) { return !isAlphanumeric(c); });
}

// Each code point maps on its own, with no locale and no context (a final capital sigma becomes
// σ, not ς): the simple mapping, except U+0130, whose full mapping keeps its dot as U+0307.
std::string lowercased(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        // ASCII bytes are mapped without decoding; the capitals lie 32 below their small letters,
        // so 'A' (65) becomes 'a' (97).
        if (byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            ++i;
            continue;
        }
        const char32_t c = nextCodePoint(s, i);
        if (c == 0x130)
            out += "i\u0307";
        else
            appendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    return out;
}
std::string uppercased(std::string_view s)
{
    detail::icuTables();
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "i" into a dotted capital. This is the full mapping, so a text can grow: "ß" becomes
    // "SS".
    return toUtf8(toUnicode(s).toUpper(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view s)
{
    // For ASCII, folding only changes A to Z, so the trip through UTF-16 is skipped. Other text
    // gets full folding, where "ß" becomes "ss", while lowercased leaves it alone.
    if (isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    detail::icuTables();
    icu::UnicodeString unicode = toUnicode(s);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return toUtf8(unicode);
}

// Compares lowercase forms rather than folded ones, so "ß" and "SS" differ. The NFC step makes a
// composed "é" equal to "e" with a combining accent.
bool equalsIgnoringCase(std::string_view a, std::string_view b) { return equalNFC(lowercased(a), lowercased(b)); }

bool containsIgnoringCase(std::string_view haystack, std::string_view needle)
{
    // A plain byte search without normalization: composed and decomposed accents do not find each
    // other, unlike in equalsIgnoringCase. An empty needle is always found.
    return lowercased(haystack).find(lowercased(needle)) != std::string::npos;
}

std::vector<std::string> splitOnWhitespace(std::string_view input)
{
    const std::string s = validUtf8(input);
    std::vector<std::string> pieces;
    // npos means that no piece is open. Whitespace only closes an open piece, so runs of it, and
    // whitespace at either end, give no empty pieces.
    std::size_t start = std::string::npos;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        bool space = isWhitespace(nextCodePoint(s, i));
        if (space && start != std::string::npos) {
            pieces.push_back(s.substr(start, at - start));
            start = std::string::npos;
        } else if (!space && start == std::string::npos) {
            start = at;
        }
    }
    if (start != std::string::npos)
        pieces.push_back(s.substr(start));
    return pieces;
}

std::vector<std::string> splitLines(std::string_view input, bool keepEmpty)
{
    const std::string s = validUtf8(input);
    std::vector<std::string> lines;
    auto add = [&](std::size_t from, std::size_t to) {
        if (keepEmpty || to > from)
            lines.push_back(s.substr(from, to - from));
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        char32_t c = nextCodePoint(s, i);
        if (!isNewline(c))
            continue;
        add(start, at);
        // A carriage return and line feed together count as one break, so "a\r\nb" gives two lines
        // with no empty one between them.
        if (c == U'\r' && i < s.size() && s[i] == '\n')
            ++i;
        start = i;
    }
    // The text after the last break is a line too: with keepEmpty, "a\n" gives "a" and "", and an
    // empty input gives one empty line. Without it, both empty ones are dropped.
    add(start, s.size());
    return lines;
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += separator;
        out += pieces[i];
    }
    return out;
}

// Splitting discards whitespace at both ends, so the result is trimmed as well.
std::string collapsedWhitespace(std::string_view s) { return joined(splitOnWhitespace(s), " "); }

bool startsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string normalizedNFC(std::string_view input)
{
    // ASCII is always composed; most texts are ASCII.
    if (isAscii(input))
        return std::string(input);
    std::string s = validUtf8(input);
    const icu::Normalizer2* nfc = detail::icuTables().nfc;
    // Without the normalizer, or when it fails below, the caller still gets valid UTF-8, only not
    // composed.
    if (!nfc)
        return s;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source = toUnicode(s);
    if (nfc->isNormalized(source, status) && U_SUCCESS(status))
        return s;
    // Reset because normalize would do nothing if the check above had left a failure in status.
    status = U_ZERO_ERROR;
    icu::UnicodeString result = nfc->normalize(source, status);
    return U_FAILURE(status) ? s : toUtf8(result);
}

// Equal bytes need no normalization. Otherwise both sides are repaired as well, so two different
// broken bytes compare equal, each having become U+FFFD.
bool equalNFC(std::string_view a, std::string_view b) { return a == b || normalizedNFC(a) == normalizedNFC(b); }

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        UChar32 c;
        auto index = static_cast<int32_t>(i);
        // This form reports a broken sequence as a negative value; the one in nextCodePoint would
        // make it look like a U+FFFD really present in the text.
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), index, static_cast<int32_t>(s.size()), c);
        if (c < 0)
            return false;
        i = static_cast<std::size_t>(index);
    }
    return true;
}

std::string validUtf8(std::string_view s)
{
    if (isValidUtf8(s))
        return std::string(s);
    std::string out;
    // A single broken byte becomes the three bytes of U+FFFD, so the output can outgrow the input;
    // the extra 8 bytes leave room for a few such cases.
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();)
        appendUtf8(out, nextCodePoint(s, i));
    return out;
}

std::u16string toUtf16(std::string_view s)
{
    const icu::UnicodeString u = toUnicode(s);
    // The length is passed because getBuffer does not promise a terminating NUL.
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

std::string fromUtf16(std::u16string_view s)
{
    // UnicodeString's UTF-8 conversion writes U+FFFD for an unpaired surrogate.
    return toUtf8(icu::UnicodeString(s.data(), static_cast<int32_t>(s.size())));
}

std::size_t utf16Length(std::string_view s)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < s.size();)
        length += nextCodePoint(s, i) > 0xFFFF ? 2 : 1;
    return length;
}

} // namespace orvane::text

namespace orvane::detail {

const IcuTables& icuTables()
{
    // A local static is initialised once even when several threads arrive together; the others
    // wait until it is complete.
    static const IcuTables tables = [] {
        IcuTables made;
        UErrorCode status = U_ZERO_ERROR;
        made.nfc = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status))
            made.nfc = nullptr;
        // Each step starts with a clean status, so a failure in one does not stop the next. A
        // table that could not be made is left null, and its users check for that.
        status = U_ZERO_ERROR;
        made.characterBreaks = icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status);
        if (U_FAILURE(status)) {
            delete made.characterBreaks;
            made.characterBreaks = nullptr;
        }
        // The regular-expression compiler's shared sets and the common property sets.
        UParseError parseError{};
        status = U_ZERO_ERROR;
        // The compiled pattern is deleted at once; compiling it here matters only for the shared
        // data ICU sets up along the way.
        delete icu::RegexPattern::compile(u"\\b[\\p{L}\\p{M}\\p{N}\\w\\s\\d]+\\b.", UREGEX_CASE_INSENSITIVE, parseError, status);
        // The results of these case conversions are dropped too; they run only to exercise ICU's
        // case mapping inside the one-time setup.
        icu::UnicodeString probe(u"\u0130\u00DF\u03A3");
        probe.toUpper(icu::Locale::getRoot());
        probe.toLower(icu::Locale::getRoot());
        probe.foldCase();
        return made;
    }();
    return tables;
}

} // namespace orvane::detail
