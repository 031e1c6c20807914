/*
 * Turns the bytes of a safetensors file into named views without copying tensor data. Opening maps
 * the file, hands the bytes to the parser, and then ties the map's lifetime to the result. The
 * parser checks each entry's type, shape and byte range against the data section before storing
 * its view, and lookups afterwards only consult the finished table. The dtype table serves both
 * the parser and the size and name queries.
 */
#include "OrvaneLM/SafeTensors.hpp"

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>

namespace orvane::lm {
namespace {

struct DTypeEntry {
    const char* name;
    DType type;
    std::size_t size;
};

// A type absent from this table is refused by the parser, and its size and name fall back to 1 and
// "?".
constexpr DTypeEntry dtypeTable[] = {
    {"F64", DType::f64, 8}, {"F32", DType::f32, 4}, {"F16", DType::f16, 2}, {"BF16", DType::bf16, 2},
    {"I64", DType::i64, 8}, {"I32", DType::i32, 4}, {"I16", DType::i16, 2}, {"I8", DType::i8, 1},
    {"U64", DType::u64, 8}, {"U32", DType::u32, 4}, {"U16", DType::u16, 2}, {"U8", DType::u8, 1},
    {"BOOL", DType::boolean, 1},
};

const DTypeEntry* entryFor(const std::string& name)
{
    for (const auto& entry : dtypeTable)
        if (name == entry.name) return &entry;
    return nullptr;
}

// A non-negative integer that fits in 63 bits; JSON floats and negatives are refused.
bool readCount(const nlohmann::json& value, std::uint64_t& out)
{
    // Unsigned values must be tested first, because is_number_integer is true for them as well and
    // reading a huge one as signed would turn it negative.
    if (value.is_number_unsigned()) {
        out = value.get<std::uint64_t>();
        // The limit lets parse store an extent as a signed 64-bit number without changing its
        // value.
        return out <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < 0) return false;
        out = static_cast<std::uint64_t>(v);
        return true;
    }
    return false;
}

} // namespace

std::size_t dtypeSize(DType type)
{
    for (const auto& entry : dtypeTable)
        if (entry.type == type) return entry.size;
    // Never zero, since elementCount and aligned divide by it.
    return 1;
}

const char* dtypeName(DType type)
{
    for (const auto& entry : dtypeTable)
        if (entry.type == type) return entry.name;
    return "?";
}

std::int64_t TensorView::elementCount() const
{
    // The header check made the byte count equal to the shape's product, which may not fit in 64 bits
    // when an extent is zero.
    return static_cast<std::int64_t>(data.size() / dtypeSize(dtype));
}

// The header's length sets where the data begins, so an F32 tensor may start at an address that is
// not a multiple of four.
bool TensorView::aligned() const
{
    return reinterpret_cast<std::uintptr_t>(data.data()) % dtypeSize(dtype) == 0;
}

Result<SafeTensors> SafeTensors::parse(std::span<const std::byte> bytes)
{
    if (bytes.size() < 8) return Error{"The file is too short to hold a safetensors header."};
    std::uint64_t headerSize = 0;
    // Assembles the length from the last byte down, whatever the machine's byte order: 10 01
    // followed by six zero bytes, in hex, gives 272.
    for (int i = 7; i >= 0; --i) headerSize = headerSize << 8 | static_cast<std::uint8_t>(bytes[i]);
    if (headerSize > maxHeaderBytes) return Error{"The safetensors header is implausibly large."};
    // Subtracting from the file size, already known to be at least 8, avoids a sum that could
    // wrap.
    if (headerSize > bytes.size() - 8) return Error{"The safetensors header runs past the end of the file."};

    std::string_view headerText(reinterpret_cast<const char*>(bytes.data() + 8), headerSize);
    // The false turns exceptions off, so malformed JSON comes back as a discarded value.
    auto header = nlohmann::json::parse(headerText, nullptr, false);
    if (header.is_discarded() || !header.is_object()) return Error{"The safetensors header is not a JSON object."};

    // Tensor offsets count from the end of the header, not from the start of the file.
    auto data = bytes.subspan(8 + headerSize);
    SafeTensors result;
    for (const auto& [name, entry] : header.items()) {
        if (name == "__metadata__") {
            if (!entry.is_object()) return Error{"The safetensors metadata is not an object."};
            // Metadata values that are not strings are skipped without an error.
            for (const auto& [key, value] : entry.items())
                if (value.is_string()) result.metadata_[key] = value.get<std::string>();
            continue;
        }
        const std::string where = "Tensor \"" + name + "\"";
        if (!entry.is_object()) return Error{where + " has no description."};
        auto dtype = entry.find("dtype");
        auto shape = entry.find("shape");
        auto offsets = entry.find("data_offsets");
        if (dtype == entry.end() || !dtype->is_string()) return Error{where + " has no dtype."};
        const DTypeEntry* type = entryFor(dtype->get<std::string>());
        if (!type) return Error{where + " has the unknown dtype " + dtype->get<std::string>() + "."};
        if (shape == entry.end() || !shape->is_array()) return Error{where + " has no shape."};
        if (offsets == entry.end() || !offsets->is_array() || offsets->size() != 2)
            return Error{where + " has no data offsets."};

        TensorView view;
        view.name = name;
        view.dtype = type->type;
        // The element count is bounded by the data size, so the product is checked as it grows.
        std::uint64_t elements = 1;
        for (const auto& d : *shape) {
            std::uint64_t extent = 0;
            if (!readCount(d, extent)) return Error{where + " has an invalid shape."};
            view.shape.push_back(static_cast<std::int64_t>(extent));
            // Dividing instead of multiplying keeps the product from overflowing. With 100 data
            // bytes, [20, 10] fails at the second extent, as 20 > 100 / 10, and the count becomes
            // 101, which is refused below. A later zero extent still brings it back to 0, and an
            // empty shape leaves it at 1, a scalar.
            if (extent != 0 && elements > data.size() / extent) elements = data.size() + 1;
            else elements *= extent;
        }
        std::uint64_t begin = 0, end = 0;
        if (!readCount((*offsets)[0], begin) || !readCount((*offsets)[1], end) || begin > end)
            return Error{where + " has invalid data offsets."};
        if (end > data.size()) return Error{where + " runs past the end of the file."};
        // The range must fit exactly: an F16 tensor of [3, 4] needs 24 bytes. Bounding the count
        // first keeps the multiplication small.
        if (elements > data.size() || elements * type->size != end - begin)
            return Error{where + " has " + std::to_string(end - begin) + " bytes, which does not match its shape and dtype."};
        view.data = data.subspan(begin, end - begin);
        result.tensors_.emplace(name, std::move(view));
    }
    return result;
}

Result<SafeTensors> SafeTensors::open(const std::filesystem::path& path)
{
    auto file = MappedFile::open(path);
    if (!file) return Error{file.error()};
    auto parsed = parse(file.value()->bytes());
    if (!parsed) return Error{path.filename().string() + ": " + parsed.error()};
    // The views point into the mapped bytes, so the result must share ownership of the map before
    // the local handle goes away.
    parsed.value().file_ = file.value();
    return parsed;
}

// The pointer leads into this object's map and is valid only as long as that entry lives.
const TensorView* SafeTensors::find(const std::string& name) const
{
    auto it = tensors_.find(name);
    return it == tensors_.end() ? nullptr : &it->second;
}

} // namespace orvane::lm
