#include "Base/AtomicFile.hpp"

#include "Base/Uuid.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so the caller sees the error a close can report.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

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

} // namespace

FileError FileError::fromErrno(int code) { return FileError{code, std::strerror(code)}; }

std::optional<FileError> writeFileAtomicallyReportingError(const std::filesystem::path& path, std::string_view bytes)
{
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return FileError::fromErrno(EISDIR);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";

    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.valid()) {
        const int code = errno;
        struct stat info {};
        if (code == ENOTDIR && ::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return FileError::fromErrno(ELOOP);
        return FileError::fromErrno(code);
    }

    std::string temporaryName;
    FileDescriptor file;
    for (int attempt = 0; attempt < 8 && !file.valid(); ++attempt) {
        temporaryName = "." + name + "." + Uuid::random().string().substr(0, 8) + ".tmp";
        file.reset(::openat(directory.get(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid() && errno != EEXIST)
            break;
    }
    if (!file.valid())
        return FileError::fromErrno(errno);

    auto failWith = [&](int code) {
        ::unlinkat(directory.get(), temporaryName.c_str(), 0);
        return FileError::fromErrno(code);
    };
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0) {
        const int code = errno;
        file.close();
        return failWith(code);
    }
    if (file.close() != 0)
        return failWith(errno);
    if (::renameat(directory.get(), temporaryName.c_str(), directory.get(), name.c_str()) != 0)
        return failWith(errno);
    // The new file is in place; a failed folder sync cannot undo that, so it is not reported.
    ::fsync(directory.get());
    return std::nullopt;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    return !writeFileAtomicallyReportingError(path, bytes);
}

std::variant<std::string, FileError> readWholeFileReportingError(const std::filesystem::path& path, std::size_t maxBytes)
{
    // Non-blocking so that a FIFO in the file's place cannot hang the reader.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid())
        return FileError::fromErrno(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return FileError::fromErrno(errno);
    if (S_ISDIR(info.st_mode))
        return FileError::fromErrno(EISDIR);
    if (!S_ISREG(info.st_mode))
        return FileError::fromErrno(EINVAL);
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
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return FileError::fromErrno(EFBIG);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    auto result = readWholeFileReportingError(path, maxBytes);
    if (auto* bytes = std::get_if<std::string>(&result))
        return std::move(*bytes);
    return std::nullopt;
}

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
        const bool last = remaining == 0 || (remaining == 1 && target.filename().empty());
        struct stat info {};
        if (::lstat(partial.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return FileError::fromErrno(errno);
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return FileError::fromErrno(errno);
            if (::lstat(partial.c_str(), &info) != 0)
                return FileError::fromErrno(errno);
        }
        if (S_ISLNK(info.st_mode)) {
            // A link may stand for a folder above ours (a moved home, say), never for ours.
            if (last)
                return FileError::fromErrno(ELOOP);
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
