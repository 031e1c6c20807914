#pragma once

// Whether a dictation's locale is one the Pro models serve (English, or none given), and the
// sentence for a user whose language is not served.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct ProVoiceLanguage {
    ProVoiceLanguage() = delete;

    // No locale counts as English; every English locale is served, whatever its region.
    static bool servesProSpeech(const std::optional<std::string>& localeIdentifier);
    // The language named in the user interface's own language ("German" under English).
    static std::string explanation(std::string_view localeIdentifier);
    // As explanation, with the interface language given.
    static std::string explanation(std::string_view localeIdentifier, std::string_view interfaceLocale);
};

} // namespace orvane
