#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The languages dictation serves, by their language codes "en", "ko" and "zh".
enum class DictationLanguage { english, korean, chinese };

inline constexpr std::array<DictationLanguage, 3> allDictationLanguages{
    DictationLanguage::english, DictationLanguage::korean, DictationLanguage::chinese};

std::string_view languageCode(DictationLanguage language);
// The language of the part before the first hyphen, ignoring case: "en-GB" and "EN" are english;
// "ko_KR" (an underscore is no separator) and "fr-FR" are none.
std::optional<DictationLanguage> dictationLanguage(std::string_view localeIdentifier);

} // namespace orvane
