#pragma once

// The one product folder that holds every store, the agent-config file and the model folders,
// shared by the app and the command-line program.

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace orvane {

// The environment the folders are resolved from; tests build their own.
struct FolderEnvironment {
    std::optional<std::string> home = std::nullopt;            // $HOME
    std::optional<std::string> xdgDataHome = std::nullopt;     // $XDG_DATA_HOME
    std::optional<std::string> xdgStateHome = std::nullopt;    // $XDG_STATE_HOME
    std::optional<std::string> xdgRuntimeDir = std::nullopt;   // $XDG_RUNTIME_DIR
    std::optional<std::string> passwordHome = std::nullopt;    // the home folder of the user's password entry
    uid_t uid = 0;

    static FolderEnvironment current();
};

// The home folder: $HOME when it is an absolute path to a folder, else the password entry's.
std::optional<std::filesystem::path> homeFolder(const FolderEnvironment& env);

// $XDG_DATA_HOME/Orvane (only an absolute $XDG_DATA_HOME counts), else ~/.local/share/Orvane;
// without a home, "Orvane" in the user's private runtime folder ($XDG_RUNTIME_DIR, else
// /run/user/<uid>). Resolution only: nothing is created.
std::filesystem::path productFolderPath(const FolderEnvironment& env);
// $XDG_STATE_HOME/Orvane/DiagnosticReports, else ~/.local/state/Orvane/DiagnosticReports, with the
// same fallback as the product folder.
std::filesystem::path diagnosticReportsFolderPath(const FolderEnvironment& env);

// The resolved folders, created with mode 0700 when missing (a failure to create is not reported:
// later file operations fail instead).
std::filesystem::path productFolder(const FolderEnvironment& env);
std::filesystem::path productFolder();
std::filesystem::path diagnosticReportsFolder(const FolderEnvironment& env);
std::filesystem::path diagnosticReportsFolder();

} // namespace orvane
