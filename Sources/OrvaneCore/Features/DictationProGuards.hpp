#pragma once

// The two checks the dictation pipeline makes before trusting the Pro models.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct ProSpeechGuard {
    ProSpeechGuard() = delete;

    struct Verdict {
        enum class Kind { accept, fallback };
        Kind kind = Kind::accept;
        std::string text;    // accept: the transcript; fallback: the reason

        bool operator==(const Verdict&) const = default;
    };

    // Rejects decodes made mostly of unknown-token markers, or with three of them in a row.
    static Verdict verdict(std::string_view transcript);
};

struct ProVoiceLanguage {
    ProVoiceLanguage() = delete;

    // The Pro models serve English: no locale, or one whose language code is "en" ("en-US", "en_GB").
    static bool isSupported(const std::optional<std::string>& localeIdentifier);
    // The part before the first "-" or "_", lower-cased; nothing when that is not 2 or 3 letters.
    static std::optional<std::string> languageCode(std::string_view localeIdentifier);
};

} // namespace orvane
