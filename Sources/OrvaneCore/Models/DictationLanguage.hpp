#pragma once

#include "Base/JsonFwd.hpp"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The languages dictation serves, by their language codes "en", "ko" and "zh"; also the languages
// the Pro cleanup model takes an adapter for.
enum class DictationLanguage { english, korean, chinese };

inline constexpr std::array<DictationLanguage, 3> allDictationLanguages{
    DictationLanguage::english, DictationLanguage::korean, DictationLanguage::chinese};

std::string_view languageCode(DictationLanguage language);
// The language of the first non-empty piece between hyphens, ignoring case: "en-GB", "EN" and
// "-en" are english; "ko_KR" (an underscore is no separator) and "fr-FR" are none.
std::optional<DictationLanguage> dictationLanguage(std::string_view localeIdentifier);
// Exactly "en", "ko" or "zh".
std::optional<DictationLanguage> dictationLanguageFromCode(std::string_view code);

// "en-US", "ko-KR", "zh-CN".
std::string_view localeIdentifier(DictationLanguage language);
// "cleanup-" and the code: the adapter's folder under "ProAdapters" and its catalog key.
std::string adapterID(DictationLanguage language);
// The language's own name: "English", "한국어", "中文".
std::string_view displayName(DictationLanguage language);
bool needsProVoice(DictationLanguage language);
std::optional<std::string> proVoiceNote(DictationLanguage language);
// English always, then each language whose adapter is in the set, in case order.
std::vector<DictationLanguage> availableLanguages(const std::set<std::string>& installedAdapters);

Json toJson(DictationLanguage language);
bool decodeValue(const Json& value, DictationLanguage& out);

} // namespace orvane
