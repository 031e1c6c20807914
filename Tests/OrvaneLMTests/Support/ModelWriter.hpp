#pragma once

// Writes model folders for tests and benchmarks: safetensors files (streamed tensor by tensor, so a
// full-size model never sits in memory), MLX-style 4-bit quantisation, a byte-level BPE tokenizer
// and a ChatML template. Also holds the float weights a plain reference forward pass needs.

#include "OrvaneLM/SafeTensors.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace orvane::lm::testing {

struct PendingTensor {
    std::string name;
    DType dtype = DType::f32;
    std::vector<std::int64_t> shape;
    std::size_t bytes = 0;
    std::function<void(std::byte* out)> fill;
};

class SafeTensorsWriter {
public:
    void add(PendingTensor tensor) { tensors_.push_back(std::move(tensor)); }
    void addFloats(const std::string& name, std::vector<std::int64_t> shape, const std::vector<float>& values, DType type);
    void addBytes(const std::string& name, DType type, std::vector<std::int64_t> shape, std::vector<std::byte> bytes);
    // The header is padded with spaces to a multiple of 8 bytes.
    void write(const std::filesystem::path& path) const;

private:
    std::vector<PendingTensor> tensors_;
};

std::vector<std::byte> encodeFloats(const std::vector<float>& values, DType type);

// MLX's affine quantisation of a row-major matrix: per group of columns, scale = (max - min) / 15
// and bias = min, q = round((w - bias) / scale). Returns the weights the quantised form stands for.
struct Quantized {
    std::vector<std::byte> packed;  // rows × cols/8 little-endian U32
    std::vector<float> scales;      // rows × cols/group
    std::vector<float> biases;
    std::vector<float> dequantized;  // rows × cols, with scales and biases rounded to their stored type
};
Quantized quantize(const std::vector<float>& weights, int rows, int cols, int groupSize, DType scaleType);

struct TinyModelSpec {
    int hidden = 64;
    int intermediate = 128;
    int layers = 2;
    int heads = 4;
    int keyValueHeads = 2;
    int groupSize = 32;
    DType scaleType = DType::f16;
    bool tied = true;
    bool quantizeHead = true;  // an untied head may also be plain floats
    float ropeTheta = 10000.0f;
    std::uint32_t seed = 1;
};

// The float weights of a written model, by parameter path ("model.layers.0.self_attn.q_proj.weight").
struct ReferenceWeights {
    std::map<std::string, std::vector<float>> tensors;
    int vocabulary = 0;
};

// A tokenizer.json of the 256 byte symbols, the given merges ("a b" in byte-level symbols), and the
// added tokens <|endoftext|>, <|im_start|> and <|im_end|> after them.
std::string tokenizerJson(const std::vector<std::string>& merges);
// The byte-level symbol text of UTF-8 text ("hi there" → "hiĠthere").
std::string byteLevel(const std::string& text);
// Merges that make each word of the texts (with its leading space) one token.
std::vector<std::string> wordMerges(const std::vector<std::string>& texts);
std::string chatMLTemplate();

// Writes config.json, model.safetensors, tokenizer.json and chat_template.jinja. The vocabulary is
// the tokenizer's size rounded up to 16.
ReferenceWeights writeTinyModel(const std::filesystem::path& folder, const TinyModelSpec& spec,
                                const std::vector<std::string>& merges = {});

struct AdapterTarget {
    std::string path;  // "model.layers.0.self_attn.q_proj"
    int inputs = 0;
    int outputs = 0;
};
// A low-rank adapter over the targets; adds the float A and B to `reference` under
// "<path>.lora_a" and "<path>.lora_b".
void writeAdapter(const std::filesystem::path& file, const std::vector<AdapterTarget>& targets, int rank, std::uint32_t seed,
                  ReferenceWeights& reference, DType type = DType::f32);

struct FullSizeSpec {
    int hidden = 1536;
    int intermediate = 8960;
    int layers = 28;
    int heads = 12;
    int keyValueHeads = 2;
    int vocabulary = 151936;
};
// A model of the given shapes with random 4-bit weights (bf16 scales), written without holding it
// in memory, and a tokenizer whose words are those of `texts`.
void writeRandomModel(const std::filesystem::path& folder, const FullSizeSpec& spec, const std::vector<std::string>& texts);

// A folder under the system's temporary folder, removed with everything in it on destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void writeText(const std::filesystem::path& path, const std::string& text);

} // namespace orvane::lm::testing
