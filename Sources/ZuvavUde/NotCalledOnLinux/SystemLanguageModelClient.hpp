#pragma once

// The operating system's on-device language model. Linux has none: the live value reports it
// unavailable, and the cleanup ladder has no stage that asks it.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct SystemLanguageModelClient {
    std::function<bool()> isAvailable = [] {
        reportIssue("Unimplemented: 'SystemLanguageModelClient.isAvailable'");
        return false;
    };
    // One fresh session with these instructions and one prompt, default generation options.
    // Nothing when the request fails.
    std::function<std::optional<std::string>(const std::string& instructions, const std::string& prompt)> respond =
        [](const std::string&, const std::string&) -> std::optional<std::string> {
        reportIssue("Unimplemented: 'SystemLanguageModelClient.respond'");
        return std::nullopt;
    };

    static SystemLanguageModelClient unavailable();
};

template <>
struct DependencyKey<SystemLanguageModelClient> {
    static SystemLanguageModelClient liveValue() { return SystemLanguageModelClient::unavailable(); }
    static SystemLanguageModelClient previewValue() { return SystemLanguageModelClient::unavailable(); }
    static SystemLanguageModelClient testValue() { return SystemLanguageModelClient{}; }
};

} // namespace orvane
