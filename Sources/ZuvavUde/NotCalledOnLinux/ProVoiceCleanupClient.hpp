#pragma once

// The downloadable Pro cleanup model as the voice library offers it. The app runs its Pro cleanup
// through its own client (ProCleanupClient) before the ladder, so nothing asks this one.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct ProVoiceCleanupClient {
    std::function<bool()> isAvailable = [] {
        reportIssue("Unimplemented: 'ProVoiceCleanupClient.isAvailable'");
        return false;
    };
    // The cleaned transcript, or nothing when the model gave no answer.
    std::function<std::optional<std::string>(const std::string& text, const VoiceSettings& settings)> clean =
        [](const std::string&, const VoiceSettings&) -> std::optional<std::string> {
        reportIssue("Unimplemented: 'ProVoiceCleanupClient.clean'");
        return std::nullopt;
    };
    std::function<void()> prewarm = [] { reportIssue("Unimplemented: 'ProVoiceCleanupClient.prewarm'"); };

    static ProVoiceCleanupClient inert();
};

template <>
struct DependencyKey<ProVoiceCleanupClient> {
    static ProVoiceCleanupClient liveValue() { return ProVoiceCleanupClient::inert(); }
    static ProVoiceCleanupClient previewValue() { return ProVoiceCleanupClient::inert(); }
    static ProVoiceCleanupClient testValue() { return ProVoiceCleanupClient{}; }
};

} // namespace orvane
