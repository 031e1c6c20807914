#pragma once

// The shell text that sets up a coding agent's hook on the machine where the agent runs: the hook
// script, an optional push configuration and the two entries in the agent's settings. Nothing
// here writes a file; the text is run by a shell (ClaudeHookClient runs it here).

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct ClaudeHookInstaller {
    ClaudeHookInstaller() = delete;

    struct PushConfig {
        std::string url; // the push relay's address; only https is accepted
        std::string pushID;
        std::string secret;
        bool operator==(const PushConfig&) const = default;
    };

    // Paths and commands as shell words: "$HOME" is left for the shell to expand.
    static std::string hooksDirectory();
    static std::string scriptPath();
    static std::string settingsPath();
    static std::string pushConfigPath();
    static std::string stopCommand();
    static std::string notificationCommand();

    // A session name is one file name in the hooks folder: not empty, no "/", not starting with ".".
    static bool isValidSession(std::string_view session);
    // Nothing for a session name that is not valid.
    static std::optional<std::string> logPath(std::string_view session);
    // Makes the hooks folder and the session's log, then follows the log by name from its first
    // line; its output is the byte stream for ClaudeHookReader.
    static std::optional<std::string> tailCommand(std::string_view session);

    static std::string hookScript();
    // The two hook entries as JSON, for adding them by hand.
    static std::string settingsSnippet();
    // Nothing when the push relay's address is not an https address.
    static std::optional<std::string> installScript(const std::optional<PushConfig>& push);

    // An absolute https address with a host and nothing a shell or a header line could split on.
    static bool isPushURL(std::string_view url);
    // {"url": …, "pushID": …, "secret": …} on one line.
    static std::string pushConfigLine(const PushConfig& push);
    // A JSON string: tab, newline, return, quote and backslash escaped, other controls as \u00xx.
    static std::string jsonQuoted(std::string_view value);
    // One word for a POSIX shell, in single quotes.
    static std::string shellQuoted(std::string_view value);

    static constexpr std::string_view installedLine = "tarsel-hook-installed";
};

} // namespace orvane
