#pragma once

// One picker entry per recognition language (or per script, for languages offered in several),
// each pointing at the locale that best fits the user's region.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Speech/CaptureLocale.hpp"

namespace orvane {

struct LanguageChoice {
    CaptureLocale locale;
    std::string name;

    const std::string& id() const { return locale.identifier; }
    bool operator==(const LanguageChoice&) const = default;

    // displayLocale is a locale identifier ("en-GB", "de_DE"); it gives the region to prefer and
    // the language of the names. Sorted by name, case-insensitively in that language.
    static std::vector<LanguageChoice> choices(const std::vector<CaptureLocale>& locales,
                                               const std::string& displayLocale);
    static std::optional<std::string> scriptCode(const std::string& localeIdentifier);
};

// The name of a locale identifier in the given display locale, or the identifier itself.
std::string localeDisplayName(const std::string& identifier, const std::string& displayLocale);

} // namespace orvane
