#pragma once

// Puts the `orvane` command and the coding-agent skill file into the user's home: a symbolic link
// ~/.local/bin/orvane to the command that came with the app, and a copy of SKILL.md at
// ~/.claude/skills/orvane/SKILL.md. Every answer is computed afresh; nothing throws.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct AgentInstall {
    struct Outcome {
        enum class Kind { installed, failed };
        Kind kind = Kind::failed;
        std::string text;  // the installed path, or the message for the user

        static Outcome installed(std::string path) { return {Kind::installed, std::move(path)}; }
        static Outcome failed(std::string message) { return {Kind::failed, std::move(message)}; }
        bool operator==(const Outcome&) const = default;
    };

    // Where the installer reads and writes; current() is the running app's.
    struct Places {
        std::optional<std::filesystem::path> home;
        std::optional<std::filesystem::path> cliSource;    // the command that came with the app, when it exists
        std::optional<std::filesystem::path> skillSource;  // the app's SKILL.md, when it exists

        static Places current();
        // Installed, the command lies beside the app in <prefix>/bin and the skill in
        // <prefix>/share/orvane; in a build tree, the command is built to Sources/orvane-cli/ and the
        // skill copied to share/orvane/, both beside the app's Orvane_Voice/ folder.
        static Places forExecutable(const std::filesystem::path& executable, std::optional<std::filesystem::path> home);
    };

    static constexpr std::string_view pathExportLine = "export PATH=\"$HOME/.local/bin:$PATH\"";
    static constexpr std::string_view missingCommandMessage = "The command is missing from this build of Orvane.";
    static constexpr std::string_view missingSkillMessage = "The skill is missing from this build of Orvane.";

    static std::filesystem::path cliLinkURL(const std::filesystem::path& home);
    static std::filesystem::path skillURL(const std::filesystem::path& home);

    // Links the command; a link of ours (to a program named "orvane"), dangling or not, is replaced,
    // anything else at that place is left alone and reported.
    static Outcome installCLI(const Places& places = Places::current());
    static Outcome installSkill(const Places& places = Places::current());
    // Whether the link resolves to something.
    static bool isCLIInstalled(const Places& places = Places::current());
    static bool isSkillInstalled(const Places& places = Places::current());
    // Whether a piece of the process's PATH ends in "/.local/bin".
    static bool isOnPath();
    static bool isOnPath(std::optional<std::string_view> pathVariable);
};

} // namespace orvane
