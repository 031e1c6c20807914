#pragma once

// Installs the coding-agent hook on this machine by running the install script in a shell.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/NotCalledOnLinux/ClaudeHookInstaller.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct ClaudeHookClient {
    struct Outcome {
        bool installed = false;
        std::string output; // what the script printed, its refusals included
        bool operator==(const Outcome&) const = default;
    };

    // Blocks until the script has ended. Not installed when the push address is refused, a command
    // fails (the agent's settings are then left as they were) or no shell could be started.
    std::function<Outcome(const std::optional<ClaudeHookInstaller::PushConfig>&)> install =
        unimplemented<Outcome>("ClaudeHookClient.install");

    // /bin/sh reading the script from standard input, in the home folder given (the process's own
    // HOME when none).
    static ClaudeHookClient live(std::optional<std::string> home = std::nullopt);
};

template <>
struct DependencyKey<ClaudeHookClient> {
    static ClaudeHookClient liveValue() { return ClaudeHookClient::live(); }
    static ClaudeHookClient previewValue() { return ClaudeHookClient::live(); }
    static ClaudeHookClient testValue() { return ClaudeHookClient{}; }
};

} // namespace orvane
