#pragma once

// The one owner of a POSIX file descriptor, and the open of a file that must be a regular one.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <variant>

namespace orvane {

struct FileError {
    int code = 0;         // errno
    std::string message;  // the system's description of code

    static FileError fromErrno(int code);
};

// Closes its descriptor when destroyed; moves, never copies.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }

    // Closes the one held, if any, and takes fd.
    void reset(int fd = -1) noexcept;
    // Gives the descriptor up without closing it.
    int release() noexcept;
    // Closes now and answers what close answered, so a writer sees the error a close can report.
    int close() noexcept;

private:
    int fd_ = -1;
};

// Opens path (flags as for open(2); O_CLOEXEC is always added) and answers the descriptor only when
// it is a regular file: ENOENT and the like as open reports them, EISDIR for a folder, EINVAL for a
// FIFO, socket or device. The open itself is non-blocking, so a FIFO planted in the file's place
// cannot hang the caller; the descriptor is blocking again when answered. O_TRUNC is applied only
// after the check, so nothing but a regular file is ever truncated.
std::variant<FileDescriptor, FileError> openRegularFile(const std::filesystem::path& path, int flags,
                                                        mode_t mode = 0600);

} // namespace orvane
