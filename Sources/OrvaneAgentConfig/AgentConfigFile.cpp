/*
 * Finds, reads and replaces the agent configuration file and guards edits of it with a lock.
 * Failures come back as the error alternative of the return value. load() and save() do not take
 * the lock themselves: an editor acquires an EditLock first, then loads, changes and saves while
 * it still holds the lock.
 */
#include "OrvaneAgentConfig/AgentConfigFile.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/ProductFolder.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvane::AgentConfigFile {

std::string LoadError::description() const
{
    switch (kind) {
    case Kind::unreadable:
        return "could not read the config: " + message;
    case Kind::malformed:
        return "the config is not valid JSON: " + message;
    }
    // Reached only when kind holds a value outside the enumerators.
    return message;
}

std::filesystem::path url()
{
    return productFolderPath(FolderEnvironment::current()) / std::string(AgentConfig::filename);
}

AgentConfig defaultConfig()
{
    return AgentConfig{1, {}, {}, std::nullopt};
}

std::variant<AgentConfig, LoadError> load(const std::filesystem::path& location)
{
    struct stat info {};
    if (::stat(location.c_str(), &info) != 0) {
        // errno is copied at once, before a later call can overwrite it. ENOTDIR means a parent in
        // the path is not a folder, so no file can exist there, and it counts as missing just like
        // ENOENT.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return defaultConfig();
        return LoadError{LoadError::Kind::unreadable, FileError::fromErrno(error).message};
    }
    auto bytes = readWholeFileReportingError(location);
    if (auto* failure = std::get_if<FileError>(&bytes))
        return LoadError{LoadError::Kind::unreadable, failure->message};
    auto decoded = AgentConfig::decoded(std::get<std::string>(bytes));
    if (auto* failure = std::get_if<AgentConfig::DecodeError>(&decoded))
        return LoadError{LoadError::Kind::malformed, failure->message};
    return std::get<AgentConfig>(std::move(decoded));
}

std::optional<SaveError> save(const AgentConfig& config, const std::filesystem::path& location)
{
    if (auto failure = ensurePrivateDirectoryReportingError(location.parent_path()))
        return SaveError{failure->message};
    // Encoding comes before the write, so a configuration that cannot be encoded leaves the
    // existing file as it was.
    auto bytes = config.encoded();
    if (!bytes)
        return SaveError{"the config could not be encoded"};
    if (auto failure = writeFileAtomicallyReportingError(location, *bytes))
        return SaveError{failure->message};
    return std::nullopt;
}

std::filesystem::path EditLock::lockPath(const std::filesystem::path& location)
{
    // The suffix is appended to the whole name: "agent-config.json" gives
    // "agent-config.json.lock". The lock needs a file of its own because save() replaces the
    // configuration file, and a lock on the replaced file would not hold back an editor that opens
    // the new one.
    auto path = location;
    path += ".lock";
    return path;
}

std::variant<EditLock, SaveError> EditLock::acquire(const std::filesystem::path& location)
{
    if (auto failure = ensurePrivateDirectoryReportingError(location.parent_path()))
        return SaveError{failure->message};
    // Read-only: the lock never writes, so a folder watcher sees no write to react to. Opened as a
    // regular file only: a FIFO planted in its place would otherwise block the open forever.
    auto opened = openRegularFile(lockPath(location), O_RDONLY | O_CREAT | O_NOFOLLOW);
    if (auto* failure = std::get_if<FileError>(&opened))
        return SaveError{failure->message};
    auto fd = std::move(std::get<FileDescriptor>(opened));
    // Blocks until the current holder releases the lock. A signal can interrupt the wait, which is
    // then simply started again.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        return SaveError{FileError::fromErrno(errno).message};
    }
    return EditLock(std::move(fd));
}

} // namespace orvane::AgentConfigFile
