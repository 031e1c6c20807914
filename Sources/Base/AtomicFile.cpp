/*
 * Reads, compares and replaces files and creates folders, reporting failures as errno-based errors
 * or, in the short variants, as a bare false or nothing. Writing and copying share one path: a
 * temporary file is filled beside the target, synced and renamed over it, and then leftovers of
 * earlier killed writes are cleared. Readers therefore meet either the old content or the new.
 * Each writer locks its temporary file, and the clean-up relies on that lock to tell live files
 * from abandoned ones.
 */
#include "Base/AtomicFile.hpp"

#include "Base/FileDescriptor.hpp"
#include "Base/Uuid.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace orvane {

namespace {

// Repeats because write may take only part: if 4 of 10 bytes go out, the next call gets the
// remaining 6. An interrupted call is tried again; on other errors errno is left for the caller to
// read.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The temporary files of one target: "." + name + "." + eight characters + ".tmp".
bool isTemporaryOf(std::string_view entry, std::string_view name)
{
    // For the name a.json the length is 1 + 6 + 1 + 8 + 4 = 20, as in .a.json.1a2b3c4d.tmp. The
    // exact length keeps out longer names that merely share the prefix.
    const std::size_t expected = 1 + name.size() + 1 + 8 + 4;
    return entry.size() == expected && entry.front() == '.' && entry.substr(1, name.size()) == name &&
           entry[1 + name.size()] == '.' && entry.ends_with(".tmp");
}

// A write killed between creating its temporary file and the rename leaves that file behind.
// Writers hold an exclusive lock on theirs until it is renamed, so one that can be locked, and
// is not brand new, belongs to nobody.
void removeAbandonedTemporaries(int directory, const std::string& name, const std::string& own)
{
    // The folder stream closes the descriptor it is given, so it gets a duplicate and the caller's
    // stays open.
    FileDescriptor listing(::dup(directory));
    if (!listing.valid())
        return;
    DIR* folder = ::fdopendir(listing.get());
    if (!folder)
        return;
    listing.release();
    // Names are gathered first, so nothing is deleted while the folder is being listed.
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(folder)) {
        if (isTemporaryOf(entry->d_name, name) && entry->d_name != own)
            candidates.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    const auto now = std::chrono::system_clock::now();
    for (const auto& candidate : candidates) {
        // Links are refused, and a pipe under a matching name cannot block the open; the
        // regular-file check then drops it.
        FileDescriptor file(::openat(directory, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const auto modified = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        // The age limit covers a writer that has created its file but has not locked it yet.
        if (now - modified < abandonedTemporaryAge)
            continue;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(directory, candidate.c_str(), 0);
    }
}

} // namespace

namespace {

// The atomic replacement, with the new content written by fill into the temporary file.
std::optional<FileError> replaceAtomically(const std::filesystem::path& path, const std::function<bool(int fd)>& fill)
{
    // A path ending in a slash has an empty file name, so it is refused as a folder.
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return FileError::fromErrno(EISDIR);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";

    // The folder stays open throughout, so the create, rename and clean-up all act in the same one
    // even if its path is changed meanwhile.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.valid()) {
        const int code = errno;
        // Opening a link this way gives ENOTDIR, as for a plain file; the second look lets a link
        // be reported as ELOOP.
        struct stat info {};
        if (code == ENOTDIR && ::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return FileError::fromErrno(ELOOP);
        return FileError::fromErrno(code);
    }

    std::string temporaryName;
    FileDescriptor file;
    // Only a name already taken earns another try, up to eight in all. The new file is readable
    // and writable by its owner alone, and the target ends up with this mode, not its former one.
    for (int attempt = 0; attempt < 8 && !file.valid(); ++attempt) {
        temporaryName = "." + name + "." + Uuid::random().string().substr(0, 8) + ".tmp";
        file.reset(::openat(directory.get(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid() && errno != EEXIST)
            break;
    }
    if (!file.valid())
        return FileError::fromErrno(errno);
    // Held until the rename, so another writer's clean-up never takes this file for abandoned.
    ::flock(file.get(), LOCK_EX | LOCK_NB);

    // Callers save errno first, since closing and unlinking may overwrite it.
    auto failWith = [&](int code) {
        ::unlinkat(directory.get(), temporaryName.c_str(), 0);
        return FileError::fromErrno(code);
    };
    // Synced before the rename, so a crash cannot leave the target's name on content not yet
    // written out.
    if (!fill(file.get()) || ::fsync(file.get()) != 0) {
        const int code = errno;
        file.close();
        return failWith(code);
    }
    // Both names are in one folder, so the rename replaces the target in a single step.
    if (::renameat(directory.get(), temporaryName.c_str(), directory.get(), name.c_str()) != 0) {
        const int code = errno;
        file.close();
        return failWith(code);
    }
    // The bytes are synced and in place; neither a late close error nor a failed folder sync can
    // undo that, so they are not reported.
    file.close();
    ::fsync(directory.get());
    removeAbandonedTemporaries(directory.get(), name, temporaryName);
    return std::nullopt;
}

} // namespace

std::optional<FileError> writeFileAtomicallyReportingError(const std::filesystem::path& path, std::string_view bytes)
{
    return replaceAtomically(path, [bytes](int fd) { return writeAll(fd, bytes); });
}

std::optional<FileError> copyFileAtomicallyReportingError(const std::filesystem::path& from, const std::filesystem::path& to)
{
    auto opened = openRegularFile(from, O_RDONLY);
    if (auto* error = std::get_if<FileError>(&opened))
        return std::move(*error);
    const FileDescriptor source = std::move(std::get<FileDescriptor>(opened));
    // Kept apart so that a failed read of the source is reported as such, whatever later steps
    // leave in errno. A failed copy leaves the target as it was.
    int readError = 0;
    auto failure = replaceAtomically(to, [&](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(source.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                readError = errno;
                return false;
            }
            if (n == 0)
                return true;
            if (!writeAll(fd, std::string_view(buffer, static_cast<std::size_t>(n))))
                return false;
        }
    });
    if (failure && readError != 0)
        return FileError::fromErrno(readError);
    return failure;
}

bool sameFileContent(const std::filesystem::path& a, const std::filesystem::path& b)
{
    auto openedA = openRegularFile(a, O_RDONLY);
    auto openedB = openRegularFile(b, O_RDONLY);
    auto* fileA = std::get_if<FileDescriptor>(&openedA);
    auto* fileB = std::get_if<FileDescriptor>(&openedB);
    if (!fileA || !fileB)
        return false;
    struct stat infoA {}, infoB {};
    if (::fstat(fileA->get(), &infoA) != 0 || ::fstat(fileB->get(), &infoB) != 0 || infoA.st_size != infoB.st_size)
        return false;
    char bufferA[65536], bufferB[65536];
    // Fills the buffer unless the file ends, so short reads cannot put the two files out of step.
    // A 70000-byte file gives 65536, then 4464, then 0.
    auto readFull = [](int fd, char* buffer, std::size_t size) -> ssize_t {
        std::size_t total = 0;
        while (total < size) {
            const ssize_t n = ::read(fd, buffer + total, size - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            total += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(total);
    };
    for (;;) {
        const ssize_t nA = readFull(fileA->get(), bufferA, sizeof bufferA);
        const ssize_t nB = readFull(fileB->get(), bufferB, sizeof bufferB);
        if (nA < 0 || nA != nB || std::memcmp(bufferA, bufferB, static_cast<std::size_t>(nA)) != 0)
            return false;
        if (nA == 0)
            return true;
    }
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    return !writeFileAtomicallyReportingError(path, bytes);
}

namespace {

std::variant<std::string, FileError> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                     bool ownerOnly)
{
    auto opened = openRegularFile(path, O_RDONLY);
    if (auto* error = std::get_if<FileError>(&opened))
        return std::move(*error);
    FileDescriptor file = std::move(std::get<FileDescriptor>(opened));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return FileError::fromErrno(errno);
    // Any group or other permission bit fails: 0640 & 077 is 040, while 0600 gives 0.
    if (ownerOnly && (info.st_mode & 077) != 0)
        return FileError::fromErrno(EPERM);
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return FileError::fromErrno(EFBIG);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileError::fromErrno(errno);
        }
        if (n == 0)
            break;
        // The size was read earlier and the file may have grown since, so the limit is held here
        // too; exactly maxBytes is still accepted.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return FileError::fromErrno(EFBIG);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace

std::variant<std::string, FileError> readWholeFileReportingError(const std::filesystem::path& path, std::size_t maxBytes)
{
    return readRegularFile(path, maxBytes, false);
}

std::variant<std::string, FileError> readPrivateFileReportingError(const std::filesystem::path& path,
                                                                   std::size_t maxBytes)
{
    return readRegularFile(path, maxBytes, true);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    auto result = readWholeFileReportingError(path, maxBytes);
    if (auto* bytes = std::get_if<std::string>(&result))
        return std::move(*bytes);
    return std::nullopt;
}

// Walks the path from its first component, creating each missing folder with mode 0700 and
// stopping at the first failure; folders already created stay.
std::optional<FileError> ensurePrivateDirectoryReportingError(const std::filesystem::path& path)
{
    if (path.empty())
        return FileError::fromErrno(ENOENT);
    std::filesystem::path partial;
    const std::filesystem::path target = path.lexically_normal();
    std::size_t remaining = static_cast<std::size_t>(std::distance(target.begin(), target.end()));
    for (const auto& component : target) {
        partial /= component;
        --remaining;
        if (component.empty())
            continue;
        // A trailing slash adds an empty component: /a/b/ splits into /, a, b and an empty one, so
        // b is last with one remaining.
        const bool last = remaining == 0 || (remaining == 1 && target.filename().empty());
        struct stat info {};
        if (::lstat(partial.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return FileError::fromErrno(errno);
            // Another process may create the folder between the check and this call; the look
            // after it confirms what is there.
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return FileError::fromErrno(errno);
            if (::lstat(partial.c_str(), &info) != 0)
                return FileError::fromErrno(errno);
        }
        if (S_ISLNK(info.st_mode)) {
            // A link may stand for a folder above ours (a moved home, say), never for ours.
            if (last)
                return FileError::fromErrno(ELOOP);
            // Follows the link, so the folder check below judges what it points to.
            if (::stat(partial.c_str(), &info) != 0)
                return FileError::fromErrno(errno);
        }
        if (!S_ISDIR(info.st_mode))
            return FileError::fromErrno(ENOTDIR);
        if (last)
            break;
    }
    return std::nullopt;
}

bool ensurePrivateDirectory(const std::filesystem::path& path) { return !ensurePrivateDirectoryReportingError(path); }

} // namespace orvane
