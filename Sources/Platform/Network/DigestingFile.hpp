#pragma once

// A file written in fixed chunks, each chunk hashed with SHA-256 as it is written, so a download is
// verified from the bytes it stores without reading them back.

#include "Platform/Network/Sha256.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class DigestingFile {
public:
    explicit DigestingFile(std::size_t chunkBytes);
    ~DigestingFile();
    DigestingFile(const DigestingFile&) = delete;
    DigestingFile& operator=(const DigestingFile&) = delete;

    // Creates or truncates the file with mode 0600, never through a symbolic link; the system's
    // description on failure.
    std::optional<std::string> open(const std::filesystem::path& path);
    bool isOpen() const { return fd_ >= 0; }

    // Gathers bytes; each full chunk is hashed, written and then reported with the bytes written so far.
    std::optional<std::string> append(const char* data, std::size_t size,
                                      const std::function<void(std::int64_t written)>& chunkWritten = {});
    // Writes what is left and closes the file.
    std::optional<std::string> finish();
    // Of everything appended; valid after finish.
    std::string digest() { return sha_.finishHex(); }
    std::int64_t written() const { return written_; }

private:
    std::optional<std::string> flush();

    std::size_t chunkBytes_;
    std::vector<char> buffer_;
    Sha256 sha_;
    int fd_ = -1;
    std::int64_t written_ = 0;
};

} // namespace orvane
