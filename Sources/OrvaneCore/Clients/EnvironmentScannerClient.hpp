#pragma once

// Terms the user's environment already uses (shell history, tool folders, project names), counted.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct EnvironmentScannerClient {
    using Counts = std::map<std::string, std::int64_t>;

    std::function<Counts()> scan = unimplemented<Counts>("EnvironmentScannerClient.scan");

    static EnvironmentScannerClient empty()
    {
        return {.scan = [] { return Counts{}; }};
    }

    // Scans the current user's home folder.
    static EnvironmentScannerClient live();

    static constexpr std::size_t historyLinesKept = 4000;
    static constexpr std::size_t toolNamesKept = 2000;
    static constexpr std::size_t projectEntriesExamined = 500;
    // Only the tail of a history file is read, so a huge file costs a bounded read.
    static constexpr std::size_t historyBytesRead = 4 * 1024 * 1024;

    // The three lists handed to the term counter, secrets already taken out of the history lines.
    struct Material {
        std::vector<std::string> historyLines;
        std::vector<std::string> executables;
        std::vector<std::string> folders;
    };
    static Material gather(const std::filesystem::path& home);

    // The history line without what could be a secret: KEY=value assignments, the value after a
    // password, token, secret or key flag, header values, credentials in addresses and long
    // high-entropy strings. Nothing when no word is left.
    static std::optional<std::string> withoutSecrets(std::string_view line);
    // The commands of a fish history file ("- cmd: …" entries).
    static std::vector<std::string> fishCommands(std::string_view text);
};

template <>
struct DependencyKey<EnvironmentScannerClient> {
    static EnvironmentScannerClient liveValue() { return EnvironmentScannerClient::live(); }
    static EnvironmentScannerClient previewValue() { return EnvironmentScannerClient::live(); }
    static EnvironmentScannerClient testValue() { return EnvironmentScannerClient{}; }
};

} // namespace orvane
