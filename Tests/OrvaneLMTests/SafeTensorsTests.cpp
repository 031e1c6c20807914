/*
 * Checks how SafeTensors reads a header and its tensor data, both from bytes in memory and from
 * files on disk. The in-memory cases build their input with fileBytes, which lets a header
 * disagree with its data; the file cases use SafeTensorsWriter and then damage or replace what is
 * on disk. Refusals are expected as an error result, and several tests also look at its message.
 */
#include "OrvaneLM/SafeTensors.hpp"

#include "Support/ModelWriter.hpp"
#include "Support/PlantedFifo.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>

namespace orvane::lm {
namespace {

// Lays out a length of 8 bytes, the header text and dataBytes zeros. Nothing is validated or
// padded, so malformed headers pass through unchanged.
std::vector<std::byte> fileBytes(const std::string& header, std::size_t dataBytes)
{
    std::vector<std::byte> bytes(8 + header.size() + dataBytes, std::byte{0});
    std::uint64_t size = header.size();
    std::memcpy(bytes.data(), &size, 8);
    std::memcpy(bytes.data() + 8, header.data(), header.size());
    return bytes;
}

// The header lists b before a although b's data comes second, so lookups and offsets must not
// depend on listing order.
TEST(SafeTensors, ReadsTensorsAndMetadataAsTheHeaderPlacesThem)
{
    auto bytes = fileBytes(R"({"b":{"dtype":"F16","shape":[2],"data_offsets":[8,12]},)"
                           R"("a":{"dtype":"U32","shape":[1,2],"data_offsets":[0,8]},"__metadata__":{"format":"mlx"}})",
                           12);
    auto parsed = SafeTensors::parse(bytes);
    ASSERT_TRUE(parsed) << parsed.error();
    const auto* a = parsed->find("a");
    const auto* b = parsed->find("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->dtype, DType::u32);
    EXPECT_EQ(a->shape, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(a->elementCount(), 2);
    // The offsets 8 and 0 are relative to the same data section, so the two pointers must lie 8
    // bytes apart.
    EXPECT_EQ(b->data.data() - a->data.data(), 8);
    EXPECT_EQ(parsed->metadata().at("format"), "mlx");
    EXPECT_EQ(parsed->find("c"), nullptr);
}

// A zero extent makes the element count 0 * 4 = 0, which agrees with the empty range [0,0] and is
// not an error.
TEST(SafeTensors, AcceptsEmptyTensorsAndAnEmptyHeader)
{
    auto bytes = fileBytes(R"({"e":{"dtype":"F32","shape":[0,4],"data_offsets":[0,0]}})", 0);
    auto parsed = SafeTensors::parse(bytes);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->find("e")->elementCount(), 0);
    EXPECT_TRUE(SafeTensors::parse(fileBytes("{}", 0)));
}

// One refused header, with the number of data bytes to put behind it. The count matters: "offsets
// reversed" has 2 bytes so both offsets are in range, while "offsets past the end" asks for the 16
// bytes its shape needs but gets 8. In the overflow case the product is 2^68 elements, which wraps
// to 0 in 64 bits and would then seem to match the empty range.
struct Malformed {
    const char* what;
    std::string header;
    std::size_t data;
};

TEST(SafeTensors, RefusesMalformedHeaders)
{
    const Malformed cases[] = {
        {"not JSON", "{\"a\":", 0},
        {"not an object", "[1,2]", 0},
        {"entry not an object", R"({"a":3})", 0},
        {"unknown dtype", R"({"a":{"dtype":"Q4","shape":[1],"data_offsets":[0,1]}})", 1},
        {"missing shape", R"({"a":{"dtype":"U8","data_offsets":[0,1]}})", 1},
        {"negative extent", R"({"a":{"dtype":"U8","shape":[-1],"data_offsets":[0,1]}})", 1},
        {"fractional extent", R"({"a":{"dtype":"U8","shape":[1.5],"data_offsets":[0,1]}})", 1},
        {"offsets reversed", R"({"a":{"dtype":"U8","shape":[1],"data_offsets":[1,0]}})", 2},
        {"offsets past the end", R"({"a":{"dtype":"F32","shape":[4],"data_offsets":[0,16]}})", 8},
        {"size does not match shape", R"({"a":{"dtype":"F32","shape":[3],"data_offsets":[0,8]}})", 8},
        {"shape product overflows", R"({"a":{"dtype":"F32","shape":[4294967296,4294967296,16],"data_offsets":[0,0]}})", 0},
        {"one offset", R"({"a":{"dtype":"F32","shape":[1],"data_offsets":[0]}})", 4},
        {"metadata not an object", R"({"__metadata__":[]})", 0},
    };
    for (const auto& c : cases) {
        auto parsed = SafeTensors::parse(fileBytes(c.header, c.data));
        EXPECT_FALSE(parsed) << c.what;
        // The message is read after the refusal is confirmed, because a successful result has no
        // error to read.
        if (!parsed) {
            EXPECT_FALSE(parsed.error().empty()) << c.what;
        }
    }
}

// Covers a file shorter than the length field itself, a length of 1000 in a file of 10 bytes, and
// the largest 64-bit length.
TEST(SafeTensors, RefusesHeaderLengthsTheFileCannotHold)
{
    std::vector<std::byte> tooShort(5, std::byte{0});
    EXPECT_FALSE(SafeTensors::parse(tooShort));

    auto bytes = fileBytes("{}", 0);
    std::uint64_t huge = 1000;
    std::memcpy(bytes.data(), &huge, 8);
    EXPECT_FALSE(SafeTensors::parse(bytes));
    // Adding the 8 bytes of the length field to this value wraps around to 7, so a bounds check
    // that adds first would let it through.
    huge = ~0ull;
    std::memcpy(bytes.data(), &huge, 8);
    EXPECT_FALSE(SafeTensors::parse(bytes));
}

TEST(SafeTensors, OpensAWrittenFileAndFailsOnATruncatedCopy)
{
    testing::TemporaryFolder folder;
    testing::SafeTensorsWriter writer;
    writer.addFloats("w", {2, 3}, {1, 2, 3, 4, 5, 6}, DType::f32);
    writer.write(folder.path() / "w.safetensors");
    auto opened = SafeTensors::open(folder.path() / "w.safetensors");
    ASSERT_TRUE(opened) << opened.error();
    float last;
    // Six floats take 24 bytes, so the last one starts at byte 20.
    std::memcpy(&last, opened->find("w")->data.data() + 20, 4);
    EXPECT_EQ(last, 6.0f);

    // Losing one byte leaves the header whole but the data at 23 bytes, while the tensor's range
    // still ends at 24.
    std::filesystem::resize_file(folder.path() / "w.safetensors", std::filesystem::file_size(folder.path() / "w.safetensors") - 1);
    auto truncated = SafeTensors::open(folder.path() / "w.safetensors");
    ASSERT_FALSE(truncated);
    EXPECT_NE(truncated.error().find("past the end"), std::string::npos) << truncated.error();
    EXPECT_FALSE(SafeTensors::open(folder.path() / "missing.safetensors"));
}

// Opening a FIFO for reading normally blocks until a writer appears, so the reader has to refuse
// it without waiting for one.
TEST(SafeTensors, AFifoOrAFolderInPlaceOfTheWeightsFailsAtOnce)
{
    testing::TemporaryFolder folder;
    orvane::testing::PlantedFifo fifo(folder.path() / "model.safetensors");
    ASSERT_TRUE(fifo.planted());
    // The optional carries the result out of the callback, and being filled shows that open came
    // back.
    std::optional<Result<SafeTensors>> opened;
    EXPECT_TRUE(fifo.returnsOnItsOwn([&] { opened.emplace(SafeTensors::open(fifo.path())); }));
    ASSERT_TRUE(opened);
    ASSERT_FALSE(*opened);
    EXPECT_NE(opened->error().find("is not a regular file"), std::string::npos) << opened->error();

    std::filesystem::create_directory(folder.path() / "adapters.safetensors");
    auto folderOpened = SafeTensors::open(folder.path() / "adapters.safetensors");
    ASSERT_FALSE(folderOpened);
    EXPECT_NE(folderOpened.error().find("is not a regular file"), std::string::npos) << folderOpened.error();
}

} // namespace
} // namespace orvane::lm
