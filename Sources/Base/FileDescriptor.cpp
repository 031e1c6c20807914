/*
 * Gives a descriptor one owner that closes it on replacement or destruction, and opens regular
 * files by checking the opened descriptor, not the path, so the check and the later use concern
 * the same file.
 */
#include "Base/FileDescriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvane {

FileError FileError::fromErrno(int code) { return FileError{code, std::strerror(code)}; }

void FileDescriptor::reset(int fd) noexcept
{
    // Resetting to the descriptor already held must not close it, or fd_ would name a closed one.
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
}

int FileDescriptor::release() noexcept { return std::exchange(fd_, -1); }

int FileDescriptor::close() noexcept
{
    if (fd_ < 0)
        return 0;
    // Ownership is given up first, so the destructor cannot close the same number again, even when
    // close reports an error.
    return ::close(release());
}

std::variant<FileDescriptor, FileError> openRegularFile(const std::filesystem::path& path, int flags, mode_t mode)
{
    const bool truncate = (flags & O_TRUNC) != 0;
    const int openFlags = (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC;
    FileDescriptor file;
    do {
        file.reset(::open(path.c_str(), openFlags, mode));
    } while (!file.valid() && errno == EINTR);
    if (!file.valid())
        return FileError::fromErrno(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return FileError::fromErrno(errno);
    if (S_ISDIR(info.st_mode))
        return FileError::fromErrno(EISDIR);
    if (!S_ISREG(info.st_mode))
        return FileError::fromErrno(EINVAL);
    if ((flags & O_NONBLOCK) == 0) {
        const int status = ::fcntl(file.get(), F_GETFL);
        if (status < 0 || ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
            return FileError::fromErrno(errno);
    }
    if (truncate && ::ftruncate(file.get(), 0) != 0)
        return FileError::fromErrno(errno);
    return file;
}

} // namespace orvane
