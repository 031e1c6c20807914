#pragma once

// The safetensors container: an 8-byte little-endian header length, a JSON header naming each
// tensor's dtype, shape and byte range, then the data. Everything in the header is checked against
// the bytes that are really there before any tensor is handed out, so a truncated or hostile file
// fails here with a message instead of reading past the end later.

#include "OrvaneLM/MappedFile.hpp"
#include "OrvaneLM/Result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::lm {

enum class DType { f64, f32, f16, bf16, i64, i32, i16, i8, u64, u32, u16, u8, boolean };

std::size_t dtypeSize(DType type);
const char* dtypeName(DType type);

struct TensorView {
    std::string name;
    DType dtype = DType::f32;
    std::vector<std::int64_t> shape;
    std::span<const std::byte> data;

    std::int64_t elementCount() const;
    // Whether the data may be read in place as elements of its type.
    bool aligned() const;
};

class SafeTensors {
public:
    // Reads the header of a file held in memory; the bytes must outlive the result.
    static Result<SafeTensors> parse(std::span<const std::byte> bytes);
    // Maps the file and keeps the map alive as long as the result or any copy of it.
    static Result<SafeTensors> open(const std::filesystem::path& path);

    const TensorView* find(const std::string& name) const;
    const std::map<std::string, TensorView>& tensors() const { return tensors_; }
    const std::map<std::string, std::string>& metadata() const { return metadata_; }

    // Larger headers are refused outright: real ones are kilobytes.
    static constexpr std::uint64_t maxHeaderBytes = 100u << 20;

private:
    std::shared_ptr<const MappedFile> file_;
    std::map<std::string, TensorView> tensors_;
    std::map<std::string, std::string> metadata_;
};

} // namespace orvane::lm
