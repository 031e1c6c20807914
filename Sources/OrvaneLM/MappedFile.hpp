#pragma once

// A read-only memory map of a whole file. Weights stay in the page cache, read ahead when the file
// is opened and held in huge pages where the kernel gives them, so a model costs no copy and the
// kernel can drop clean pages under pressure.

#include "OrvaneLM/Result.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace orvane::lm {

class MappedFile {
public:
    static Result<std::shared_ptr<const MappedFile>> open(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::byte> bytes() const { return {data_, size_}; }

private:
    MappedFile(const std::byte* data, std::size_t size) : data_(data), size_(size) {}
    const std::byte* data_;
    std::size_t size_;
};

} // namespace orvane::lm
