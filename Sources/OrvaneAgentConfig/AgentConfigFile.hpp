#pragma once

// Where the agent-config file lives and how it is read and written. The app's watcher only loads;
// the command-line program loads, edits and saves under the edit lock.

#include "Base/FileDescriptor.hpp"
#include "OrvaneAgentConfig/AgentConfig.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace orvane::AgentConfigFile {

struct LoadError {
    enum class Kind { unreadable, malformed };

    Kind kind = Kind::unreadable;
    std::string message;

    // What the command line shows after its "orvane: " prefix.
    std::string description() const;
};

struct SaveError {
    std::string message;  // the system's description, or the encoder's
};

// "agent-config.json" in the product folder; resolved on every call, nothing is created.
std::filesystem::path url();

// The configuration used when there is no file.
AgentConfig defaultConfig();

// Exactly what the file says, unvalidated; the default configuration when nothing is there.
// Never writes or creates anything.
std::variant<AgentConfig, LoadError> load(const std::filesystem::path& location);

// Creates the folder (0700) and replaces the file atomically (0600); no validation.
std::optional<SaveError> save(const AgentConfig& config, const std::filesystem::path& location);

// An exclusive lock on a lock file beside the configuration, held for one read-modify-write so that
// two editors never lose each other's change. Creates the folder when it is missing.
class EditLock {
public:
    static std::variant<EditLock, SaveError> acquire(const std::filesystem::path& location);

    static std::filesystem::path lockPath(const std::filesystem::path& location);

private:
    explicit EditLock(FileDescriptor fd) : fd_(std::move(fd)) {}
    // Closing the descriptor releases the lock.
    FileDescriptor fd_;
};

} // namespace orvane::AgentConfigFile
