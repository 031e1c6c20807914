#include "Base/Text.hpp"

namespace orvane::text {

std::size_t graphemeCount(std::string_view s) { return s.size(); }
std::string graphemePrefix(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }
std::string graphemeSuffix(std::string_view s, std::size_t n) { return std::string(s.substr(s.size() > n ? s.size() - n : 0)); }
std::vector<std::string> graphemes(std::string_view) { return {}; }
bool isWhitespace(char32_t c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isNewline(char32_t c) { return c >= 10 && c <= 13; }
bool isBlank(char32_t c) { return c == ' ' || c == 9; }
bool isLetter(char32_t) { return false; }
bool isNumber(char32_t) { return false; }
bool isAlphanumeric(char32_t) { return false; }
bool isUppercase(char32_t) { return false; }
bool isLowercase(char32_t) { return false; }
char32_t firstCodePoint(std::string_view) { return 0; }
char32_t lastCodePoint(std::string_view) { return 0; }
std::u32string toCodePoints(std::string_view) { return {}; }
std::string fromCodePoints(std::u32string_view) { return {}; }
bool isBlankText(std::string_view) { return false; }
std::string trimmed(std::string_view s) { return std::string(s); }
std::string trimmedBlanks(std::string_view s) { return std::string(s); }
std::string trimmedNonAlphanumerics(std::string_view s) { return std::string(s); }
std::string lowercased(std::string_view s) { return std::string(s); }
std::string uppercased(std::string_view s) { return std::string(s); }
bool equalsIgnoringCase(std::string_view a, std::string_view b) { return a == b; }
bool containsIgnoringCase(std::string_view h, std::string_view n) { return h.find(n) != std::string_view::npos; }
std::vector<std::string> splitOnWhitespace(std::string_view) { return {}; }
std::vector<std::string> splitLines(std::string_view, bool) { return {}; }
std::string joined(const std::vector<std::string>&, std::string_view) { return {}; }
bool startsWith(std::string_view s, std::string_view p) { return s.starts_with(p); }
bool endsWith(std::string_view s, std::string_view p) { return s.ends_with(p); }
std::string normalizedNFC(std::string_view s) { return std::string(s); }
bool equalNFC(std::string_view a, std::string_view b) { return a == b; }
std::string validUtf8(std::string_view s) { return std::string(s); }
bool isValidUtf8(std::string_view) { return true; }
std::u16string toUtf16(std::string_view) { return {}; }
std::string fromUtf16(std::u16string_view) { return {}; }
std::size_t utf16Length(std::string_view s) { return s.size(); }

} // namespace orvane::text
