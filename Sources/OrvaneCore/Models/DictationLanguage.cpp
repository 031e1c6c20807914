/*
 * Ties each dictation language to its code, locale, adapter name and own name, and finds the
 * language again from text. The codes in languageCode are the base: the reverse lookup, the
 * adapter names and the JSON form are all built from them, so changing one also changes what
 * stored values and installed adapters match. Locale text passes through dictationLanguage, which
 * cuts out one piece and leaves the matching to dictationLanguageFromCode.
 */
#include "OrvaneCore/Models/DictationLanguage.hpp"

#include "Base/Json.hpp"

#include "Base/Text.hpp"

namespace orvane {

std::string_view languageCode(DictationLanguage language)
{
    switch (language) {
    case DictationLanguage::english: return "en";
    case DictationLanguage::korean: return "ko";
    case DictationLanguage::chinese: return "zh";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new language lacks its line.
    return "en";
}

std::optional<DictationLanguage> dictationLanguage(std::string_view localeIdentifier)
{
    // The first non-empty piece between hyphens.
    std::size_t start = 0;
    while (start < localeIdentifier.size() && localeIdentifier[start] == '-')
        ++start;
    if (start == localeIdentifier.size())
        return std::nullopt;
    const std::size_t end = localeIdentifier.find('-', start);
    // The match below is exact, so case is folded here. For "-EN-GB" start is 1 and end is 3,
    // which cuts "EN" and gives "en"; with no later hyphen the rest is taken.
    const std::string first = text::lowercased(localeIdentifier.substr(start, end == std::string_view::npos ? end : end - start));
    return dictationLanguageFromCode(first);
}

std::optional<DictationLanguage> dictationLanguageFromCode(std::string_view code)
{
    // Only languages listed in allDictationLanguages can be found, so a new enumerator must be
    // added there too.
    for (auto language : allDictationLanguages)
        if (languageCode(language) == code)
            return language;
    return std::nullopt;
}

std::string_view localeIdentifier(DictationLanguage language)
{
    switch (language) {
    case DictationLanguage::english: return "en-US";
    case DictationLanguage::korean: return "ko-KR";
    case DictationLanguage::chinese: return "zh-CN";
    }
    return "en-US";
}

std::string adapterID(DictationLanguage language) { return "cleanup-" + std::string(languageCode(language)); }

std::string_view displayName(DictationLanguage language)
{
    switch (language) {
    case DictationLanguage::english: return "English";
    case DictationLanguage::korean: return "한국어";
    case DictationLanguage::chinese: return "中文";
    }
    return "English";
}

bool needsProVoice(DictationLanguage language) { return language != DictationLanguage::english; }

std::optional<std::string> proVoiceNote(DictationLanguage language)
{
    if (!needsProVoice(language))
        return std::nullopt;
    const std::string name(displayName(language));
    return "Install Pro Dazav to dictate in " + name + ". " + "Without it, " + name
        + " dictation falls back to a cleanup step that " + "rewrites and sometimes translates what you said.";
}

std::vector<DictationLanguage> availableLanguages(const std::set<std::string>& installedAdapters)
{
    std::vector<DictationLanguage> languages;
    for (auto language : allDictationLanguages) {
        // English needs no adapter, so the list is never empty. A set holding only "cleanup-zh"
        // gives English and Chinese; names that match no language have no effect.
        if (language == DictationLanguage::english || installedAdapters.contains(adapterID(language)))
            languages.push_back(language);
    }
    return languages;
}

Json toJson(DictationLanguage language) { return Json(std::string(languageCode(language))); }

bool decodeValue(const Json& value, DictationLanguage& out)
{
    if (!value.is_string())
        return false;
    const auto language = dictationLanguageFromCode(value.get<std::string>());
    if (!language)
        return false;
    // Written only on success, so a refused value leaves the caller's language as it was.
    out = *language;
    return true;
}

} // namespace orvane
