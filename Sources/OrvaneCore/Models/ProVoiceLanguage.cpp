/*
 * Decides from the language part of a locale identifier whether the Pro models serve a dictation,
 * and builds the sentence shown when they do not. The one-argument explanation passes ICU's
 * default locale to the other.
 */
#include "OrvaneCore/Models/ProVoiceLanguage.hpp"

#include "Base/Text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace orvane {

namespace {

std::string languageCode(std::string_view identifier)
{
    const icu::Locale locale(std::string(identifier).c_str());
    // An identifier ICU rejects gives an empty code, which is not English and makes explanation
    // show the identifier itself.
    if (locale.isBogus())
        return {};
    return locale.getLanguage();
}

} // namespace

bool ProVoiceLanguage::servesProSpeech(const std::optional<std::string>& localeIdentifier)
{
    if (!localeIdentifier)
        return true;
    return languageCode(*localeIdentifier) == "en";
}

std::string ProVoiceLanguage::explanation(std::string_view localeIdentifier)
{
    return explanation(localeIdentifier, icu::Locale::getDefault().getName());
}

std::string ProVoiceLanguage::explanation(std::string_view localeIdentifier, std::string_view interfaceLocale)
{
    // Only the language is looked up, so "de_AT" gives "de" and reads as "German" in an English
    // interface.
    const std::string code = languageCode(localeIdentifier);
    std::string name;
    if (!code.empty()) {
        icu::UnicodeString display;
        icu::Locale(code.c_str()).getDisplayLanguage(icu::Locale(std::string(interfaceLocale).c_str()), display);
        display.toUTF8String(name);
        // ICU answers the code itself when it has no name for it.
        if (name == code)
            name.clear();
    }
    if (name.empty())
        name = std::string(localeIdentifier);
    return "Pro Dazav is English-only for now, so " + name + " uses the built-in recogniser instead. "
        + "Everything else — cleanup, screen context, insertion — is unchanged.";
}

} // namespace orvane
