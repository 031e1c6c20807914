#pragma once

// The downloadable Pro cleanup model as the dictation session and the root see it. The core's own
// values are inert; the app installs the live value, built on the cleanup model runner, when it
// makes its root store.

#include "OrvaneCore/Models/DictationLanguage.hpp"
#include "OrvaneCore/Models/OrvaneSettings.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

// The two calls the client makes of the cleanup model runner (its shared instance's clean and prewarm).
struct ProCleanupRunner {
    std::function<std::optional<std::string>(const std::string& system, const std::string& user)> clean;
    std::function<void()> prewarm;
};

struct ProCleanupClient {
    std::function<bool()> isAvailable = [] {
        reportIssue("Unimplemented: 'ProCleanupClient.isAvailable'");
        return false;
    };
    // The cleaned transcript, or nothing when the model gave no answer.
    std::function<std::optional<std::string>(const std::string& text, const VoiceSettings& settings)> clean =
        [](const std::string&, const VoiceSettings&) -> std::optional<std::string> {
        reportIssue("Unimplemented: 'ProCleanupClient.clean'");
        return std::nullopt;
    };
    std::function<void()> prewarm = [] { reportIssue("Unimplemented: 'ProCleanupClient.prewarm'"); };

    using SettingsLoader = std::function<std::optional<OrvaneSettings>()>;

    static ProCleanupClient inert();
    // Available when the cleanup artifacts resolve for the stored settings' language; settings
    // defaults to the live settings store, read directly rather than through the registry.
    static ProCleanupClient live(ProCleanupRunner runner, SettingsLoader settings = {});
    // The stored settings' recognition language, English when there is none or it names no language.
    static DictationLanguage currentLanguage(const SettingsLoader& settings);
};

template <>
struct DependencyKey<ProCleanupClient> {
    static ProCleanupClient liveValue() { return ProCleanupClient::inert(); }
    static ProCleanupClient previewValue() { return ProCleanupClient::inert(); }
    static ProCleanupClient testValue() { return ProCleanupClient{}; }
};

} // namespace orvane
