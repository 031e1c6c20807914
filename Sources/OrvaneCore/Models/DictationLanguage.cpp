#include "OrvaneCore/Models/DictationLanguage.hpp"

#include "Base/Text.hpp"

namespace orvane {

std::string_view languageCode(DictationLanguage language)
{
    switch (language) {
    case DictationLanguage::english: return "en";
    case DictationLanguage::korean: return "ko";
    case DictationLanguage::chinese: return "zh";
    }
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
    const std::string first = text::lowercased(localeIdentifier.substr(start, end == std::string_view::npos ? end : end - start));
    for (auto language : allDictationLanguages)
        if (languageCode(language) == first)
            return language;
    return std::nullopt;
}

} // namespace orvane
