/*
 * Collects appended bytes in a buffer and moves them to the file in blocks, feeding the same bytes
 * to the hash. append calls flush whenever the buffer is full, and finish flushes the remainder
 * and closes the descriptor. A caller opens first, appends as often as needed, and finishes before
 * asking for the digest.
 */
#include "Platform/Network/DigestingFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvane {

// A chunk size of zero becomes 1, because append could otherwise never take a byte and would loop
// forever.
DigestingFile::DigestingFile(std::size_t chunkBytes) : chunkBytes_(std::max<std::size_t>(1, chunkBytes))
{
    buffer_.reserve(chunkBytes_);
}

DigestingFile::~DigestingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::string> DigestingFile::open(const std::filesystem::path& path)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> DigestingFile::append(const char* data, std::size_t size,
                                                 const std::function<void(std::int64_t)>& chunkWritten)
{
    while (size > 0) {
        // With chunks of 4 and 3 bytes already buffered, 6 new bytes go in as 1 and 4, each
        // followed by a flush, and then 1 that waits.
        const std::size_t taken = std::min(chunkBytes_ - buffer_.size(), size);
        buffer_.insert(buffer_.end(), data, data + taken);
        data += taken;
        size -= taken;
        if (buffer_.size() >= chunkBytes_) {
            if (auto error = flush())
                return error;
            if (chunkWritten)
                chunkWritten(written_);
        }
    }
    return std::nullopt;
}

std::optional<std::string> DigestingFile::finish()
{
    if (auto error = flush())
        return error;
    // The member is cleared before close is checked, so the destructor cannot close the same
    // descriptor twice, even when close reports an error.
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> DigestingFile::flush()
{
    if (buffer_.empty())
        return std::nullopt;
    sha_.update(buffer_.data(), buffer_.size());
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::strerror(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    written_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
    return std::nullopt;
}

} // namespace orvane
