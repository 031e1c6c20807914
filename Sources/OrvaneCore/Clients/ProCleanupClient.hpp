#pragma once

// The downloadable Pro cleanup model as the dictation session and the root see it. The core's own
// values are inert; the app installs the live value, built on the cleanup model runner, when it
// makes its root store.

#include "OrvaneCore/Models/DictationLanguage.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

// The two calls the client makes of the cleanup model runner the app builds: clean and prewarm.
struct ProCleanupRunner {
    std::function<std::optional<std::string>(const std::string& system, const std::string& user,
                                             DictationLanguage language)>
        clean;
    std::function<void(DictationLanguage language)> prewarm;
};

// Every operation takes the recognition locale it serves from its caller, which holds the settings
// record: a settings file read here could still hold the language a save is replacing.
struct ProCleanupClient {
    using Locale = std::optional<std::string>;

    std::function<bool(const Locale& locale)> isAvailable = [](const Locale&) {
        reportIssue("Unimplemented: 'ProCleanupClient.isAvailable'");
        return false;
    };
    // The cleaned transcript, or nothing when the model gave no answer.
    std::function<std::optional<std::string>(const std::string& text, const VoiceSettings& settings,
                                             const Locale& locale)>
        clean = [](const std::string&, const VoiceSettings&, const Locale&) -> std::optional<std::string> {
        reportIssue("Unimplemented: 'ProCleanupClient.clean'");
        return std::nullopt;
    };
    std::function<void(const Locale& locale)> prewarm = [](const Locale&) {
        reportIssue("Unimplemented: 'ProCleanupClient.prewarm'");
    };

    static ProCleanupClient inert();
    // Available when the cleanup artifacts resolve for the locale's language.
    static ProCleanupClient live(ProCleanupRunner runner);
    // The locale's language, English when there is none or it names no language.
    static DictationLanguage language(const Locale& locale);
};

template <>
struct DependencyKey<ProCleanupClient> {
    static ProCleanupClient liveValue() { return ProCleanupClient::inert(); }
    static ProCleanupClient previewValue() { return ProCleanupClient::inert(); }
    static ProCleanupClient testValue() { return ProCleanupClient{}; }
};

} // namespace orvane
