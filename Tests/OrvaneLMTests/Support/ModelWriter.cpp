/*
 * Writes small or full-size Qwen2-style model folders for tests: quantized weights, config,
 * tokenizer and chat template. Tensors are queued in a SafeTensorsWriter as fill callbacks and
 * produced one at a time when write runs. writeTinyModel and writeAdapter also record the values a
 * reader should decode in a ReferenceWeights map, which ReferenceModel computes from;
 * writeRandomModel keeps no such record. The tokenizer is built from a merge list, which
 * wordMerges can derive from sample texts.
 */
#include "ModelWriter.hpp"

#include "OrvaneLM/Half.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace orvane::lm::testing {
namespace {

// Splits off contractions, letter runs with at most one leading character, single digits,
// punctuation runs and whitespace. The lookahead leaves the last space of a run for the next word:
// "a  b" gives "a", " " and " b".
constexpr const char* qwenSplit =
    R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";

// Gives the byte-level symbol of a byte as UTF-8. The space, byte 32, follows 32 other unprintable
// bytes, so it becomes 256 + 32 = U+0120, written as C4 A0. The highest code is U+0143, so two
// bytes of UTF-8 are enough.
std::string symbolOf(int byte)
{
    // The printable Latin-1 bytes stand for themselves; the others take U+0100 on, in byte order.
    int next = 256;
    // The walk starts at 0 for whatever byte is asked, because next counts the unprintable bytes
    // passed on the way.
    for (int b = 0; b < 256; ++b) {
        bool printable = (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || (b >= 174 && b <= 255);
        int code = printable ? b : next++;
        if (b == byte) {
            std::string out;
            if (code < 0x80) out += static_cast<char>(code);
            else {
                out += static_cast<char>(0xc0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3f));
            }
            return out;
        }
    }
    return {};
}

const char* dtypeText(DType type) { return dtypeName(type); }

void put(std::vector<std::byte>& out, std::size_t at, std::uint16_t v) { std::memcpy(out.data() + at, &v, 2); }

// Sends a value through its storage format and back, so that the reference holds what the file can
// actually represent. Types other than f16 and bf16 return the value unchanged.
float roundTo(float value, DType type)
{
    if (type == DType::f16) return f16ToFloat(floatToF16(value));
    if (type == DType::bf16) return bf16ToFloat(floatToBf16(value));
    return value;
}

// Draws from the caller's generator and advances it, so the values depend on the draws made before
// this call.
std::vector<float> randomFloats(std::mt19937& random, std::size_t count, float spread, float offset = 0.0f)
{
    std::normal_distribution<float> normal(0.0f, spread);
    std::vector<float> out(count);
    for (auto& v : out) v = offset + normal(random);
    return out;
}

} // namespace

// Expects f32, f16 or bf16: a type that is neither f32 nor f16 is encoded as bf16.
std::vector<std::byte> encodeFloats(const std::vector<float>& values, DType type)
{
    std::vector<std::byte> out(values.size() * dtypeSize(type));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (type == DType::f32) std::memcpy(out.data() + 4 * i, &values[i], 4);
        else if (type == DType::f16) put(out, 2 * i, floatToF16(values[i]));
        else put(out, 2 * i, floatToBf16(values[i]));
    }
    return out;
}

// The shape is passed on without being compared with the number of values, so the caller must keep
// them in step.
void SafeTensorsWriter::addFloats(const std::string& name, std::vector<std::int64_t> shape, const std::vector<float>& values,
                                  DType type)
{
    addBytes(name, type, std::move(shape), encodeFloats(values, type));
}

void SafeTensorsWriter::addBytes(const std::string& name, DType type, std::vector<std::int64_t> shape,
                                 std::vector<std::byte> bytes)
{
    auto shared = std::make_shared<std::vector<std::byte>>(std::move(bytes));
    // The callback shares ownership of the bytes, so they stay alive until write runs it, and
    // copying the callback does not copy them.
    add({name, type, std::move(shape), shared->size(), [shared](std::byte* out) { std::memcpy(out, shared->data(), shared->size()); }});
}

// Goes over tensors_ twice, first to assign consecutive offsets and then to write the data. Names
// must be unique, since the header is keyed by name.
void SafeTensorsWriter::write(const std::filesystem::path& path) const
{
    nlohmann::json header = nlohmann::json::object();
    std::size_t offset = 0;
    for (const auto& tensor : tensors_) {
        header[tensor.name] = {{"dtype", dtypeText(tensor.dtype)}, {"shape", tensor.shape}, {"data_offsets", {offset, offset + tensor.bytes}}};
        offset += tensor.bytes;
    }
    header["__metadata__"] = {{"format", "mlx"}};
    // Trailing spaces are valid JSON whitespace. Padding to a multiple of 8 puts the data at a
    // multiple of 8 in the file, after the length field of 8 bytes: a header of 101 characters
    // grows to 104 and the data starts at 112.
    std::string text = header.dump();
    while (text.size() % 8 != 0) text += ' ';
    std::ofstream out(path, std::ios::binary);
    // The length is written byte by byte, lowest first, so the format's little-endian order does
    // not depend on the host.
    std::uint64_t size = text.size();
    for (int i = 0; i < 8; ++i) out.put(static_cast<char>((size >> (8 * i)) & 0xff));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The data in header order, which is what the offsets say.
    for (const auto& tensor : tensors_) {
        // One tensor is in memory at a time, which bounds the memory for a full-size model by its
        // largest tensor and not by the whole file.
        std::vector<std::byte> buffer(tensor.bytes);
        tensor.fill(buffer.data());
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    }
    // A failed open leaves the stream in its failed state through the later writes, so it surfaces
    // here.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Maps each run of groupSize weights in a row to 4-bit steps above the run's minimum. cols must be
// a multiple of groupSize, and rows * cols must be even for the packed size to come out. A group
// from -1 to 2 gets scale 3 / 15 = 0.2 and bias -1; a weight of 0.25 becomes 1.25 / 0.2 = 6.25,
// stored as 6 and read back as 0.2.
Quantized quantize(const std::vector<float>& weights, int rows, int cols, int groupSize, DType scaleType)
{
    Quantized q;
    const int groups = cols / groupSize;
    q.packed.assign(static_cast<std::size_t>(rows) * cols / 2, std::byte{0});
    q.scales.resize(static_cast<std::size_t>(rows) * groups);
    q.biases.resize(q.scales.size());
    q.dequantized.resize(weights.size());
    for (int r = 0; r < rows; ++r)
        for (int g = 0; g < groups; ++g) {
            const float* w = weights.data() + static_cast<std::size_t>(r) * cols + g * groupSize;
            float lo = *std::min_element(w, w + groupSize);
            float hi = *std::max_element(w, w + groupSize);
            float scale = roundTo(std::max((hi - lo) / 15.0f, 1e-8f), scaleType);
            // Scale and bias are rounded before the steps are computed, so the steps are chosen
            // against the values that will be stored.
            float bias = roundTo(lo, scaleType);
            q.scales[static_cast<std::size_t>(r) * groups + g] = scale;
            q.biases[static_cast<std::size_t>(r) * groups + g] = bias;
            for (int c = 0; c < groupSize; ++c) {
                // The clamp is needed because a rounded scale or bias can push the ends of the
                // group slightly outside 0 to 15.
                int value = std::clamp(static_cast<int>(std::lround((w[c] - bias) / scale)), 0, 15);
                std::size_t column = static_cast<std::size_t>(g * groupSize + c);
                std::size_t cell = static_cast<std::size_t>(r) * cols + column;
                auto& byte = q.packed[cell / 2];
                // Even cells take the low half of the byte and odd cells the high half, so 3
                // followed by 10 packs as 0xA3.
                byte |= static_cast<std::byte>(cell % 2 == 0 ? value : value << 4);
                // Decoding with the rounded scale and bias gives the reference the same weights
                // that the file describes.
                q.dequantized[cell] = scale * static_cast<float>(value) + bias;
            }
        }
    return q;
}

// Works on bytes, not characters, so a character of two UTF-8 bytes becomes two symbols.
std::string byteLevel(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) out += symbolOf(c);
    return out;
}

// Assigns ids in a fixed order: 0 to 255 for the byte symbols, then the results of merges in list
// order, then the three special tokens. With no merges the specials get 256, 257 and 258.
std::string tokenizerJson(const std::vector<std::string>& merges)
{
    // The ordered object keeps the vocabulary in id order in the output; the plain json type would
    // sort it by key.
    nlohmann::ordered_json vocab = nlohmann::ordered_json::object();
    int id = 0;
    for (int b = 0; b < 256; ++b) vocab[symbolOf(b)] = id++;
    nlohmann::json mergeList = nlohmann::json::array();
    for (const auto& merge : merges) {
        // Byte-level symbols contain no plain space, as the space byte maps to U+0120, so the
        // first space is the separator between the two halves.
        auto space = merge.find(' ');
        std::string joined = merge.substr(0, space) + merge.substr(space + 1);
        // Different merges can yield the same string, as "a bc" and "ab c" do. The string then
        // gets one id, while both merges stay in the list.
        if (!vocab.contains(joined)) vocab[joined] = id++;
        mergeList.push_back(merge);
    }
    nlohmann::json added = nlohmann::json::array();
    // The specials come last, which tokenizerSize relies on to find the highest id.
    for (const char* content : {"<|endoftext|>", "<|im_start|>", "<|im_end|>"})
        added.push_back({{"id", id++}, {"content", content}, {"single_word", false}, {"lstrip", false}, {"rstrip", false},
                         {"normalized", false}, {"special", true}});
    nlohmann::ordered_json json = {
        {"version", "1.0"},
        {"added_tokens", added},
        {"normalizer", {{"type", "NFC"}}},
        {"pre_tokenizer",
         {{"type", "Sequence"},
          {"pretokenizers",
           {{{"type", "Split"}, {"pattern", {{"Regex", qwenSplit}}}, {"behavior", "Isolated"}, {"invert", false}},
            {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", false}, {"use_regex", false}}}}}},
        {"decoder", {{"type", "ByteLevel"}}},
        {"model", {{"type", "BPE"}, {"vocab", vocab}, {"merges", mergeList}}},
    };
    return json.dump();
}

// Builds merges that grow a word from its left end, one byte symbol at a time, until the whole
// word is one token. "the" gives "t h" and "th e"; a later "then" adds just "the n". A leading
// space counts as the word's first symbol, so " the" needs merges of its own.
std::vector<std::string> wordMerges(const std::vector<std::string>& texts)
{
    std::vector<std::string> merges;
    std::set<std::string> seen;
    for (const auto& text : texts) {
        std::size_t start = 0;
        while (start < text.size()) {
            // A word with its leading space, as the split pattern isolates it.
            std::size_t end = start;
            if (text[end] == ' ') ++end;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
            // No letter was found here, at most a lone space. Moving on by at least one byte keeps
            // the loop from stalling on digits or punctuation.
            if (end == start || (end == start + 1 && text[start] == ' ')) {
                start = std::max(end, start + 1);
                continue;
            }
            std::string word = text.substr(start, end - start);
            std::string prefix = symbolOf(static_cast<unsigned char>(word[0]));
            for (std::size_t i = 1; i < word.size(); ++i) {
                std::string next = symbolOf(static_cast<unsigned char>(word[i]));
                std::string merge = prefix + " " + next;
                // A repeated merge is dropped and the first one keeps its place, because a merge's
                // position in the list is its priority in BPE.
                if (seen.insert(merge).second) merges.push_back(merge);
                prefix += next;
            }
            start = end;
        }
    }
    return merges;
}

// Puts the role and content of a message between the start and end markers, and opens an assistant
// turn when a generation prompt is asked for. The doubled backslashes leave \n for the template
// engine to expand, while the single ones end the template's own lines.
std::string chatMLTemplate()
{
    return "{%- for message in messages %}\n"
           "{{- '<|im_start|>' + message['role'] + '\\n' + message['content'] + '<|im_end|>' + '\\n' }}\n"
           "{%- endfor %}\n"
           "{%- if add_generation_prompt %}\n"
           "{{- '<|im_start|>assistant\\n' }}\n"
           "{%- endif %}\n";
}

// Binary mode keeps newlines as they are given.
void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

namespace {

// The fixed entries have to agree with the code around them: 4 bits with the packing in quantize,
// and the epsilon of 1e-6 with the one in ReferenceModel::norm.
nlohmann::json configJson(int hidden, int intermediate, int layers, int heads, int kvHeads, int vocab, bool tied,
                          int groupSize, float ropeTheta)
{
    return {{"architectures", {"Qwen2ForCausalLM"}},
            {"model_type", "qwen2"},
            {"hidden_size", hidden},
            {"intermediate_size", intermediate},
            {"num_hidden_layers", layers},
            {"num_attention_heads", heads},
            {"num_key_value_heads", kvHeads},
            {"vocab_size", vocab},
            {"max_position_embeddings", 32768},
            {"rope_theta", ropeTheta},
            {"rms_norm_eps", 1e-6},
            {"tie_word_embeddings", tied},
            {"rope_scaling", nullptr},
            {"quantization", {{"group_size", groupSize}, {"bits", 4}}}};
}

// Reads the size back from the generated JSON because merges with equal results share an id, so
// 256 plus the merge count could be too high.
int tokenizerSize(const std::vector<std::string>& merges)
{
    auto json = nlohmann::json::parse(tokenizerJson(merges));
    return json["added_tokens"].back()["id"].get<int>() + 1;
}

} // namespace

// Fills the folder and returns the weights as a reader should decode them. One generator feeds the
// random tensors in turn, so adding, removing or reordering one changes the values of those drawn
// after it for the same seed.
ReferenceWeights writeTinyModel(const std::filesystem::path& folder, const TinyModelSpec& spec,
                                const std::vector<std::string>& merges)
{
    std::filesystem::create_directories(folder);
    std::mt19937 random(spec.seed);
    ReferenceWeights reference;
    // Rounds up to a multiple of 16: 259 tokens give 274 / 16 = 17 and so 272 rows. The extra rows
    // have weights and logits but no token in the tokenizer.
    const int vocab = (tokenizerSize(merges) + 15) / 16 * 16;
    reference.vocabulary = vocab;
    const int headDim = spec.hidden / spec.heads;
    const int kv = spec.keyValueHeads * headDim;
    SafeTensorsWriter writer;

    // Writes weight, scales and biases under one path and records just the dequantized matrix.
    auto addQuantized = [&](const std::string& path, int rows, int cols, float spread) {
        auto weights = randomFloats(random, static_cast<std::size_t>(rows) * cols, spread);
        auto q = quantize(weights, rows, cols, spec.groupSize, spec.scaleType);
        // Eight 4-bit values fit in a u32, so a row of 64 columns is declared as 8 words.
        writer.addBytes(path + ".weight", DType::u32, {rows, cols / 8}, q.packed);
        writer.addFloats(path + ".scales", {rows, cols / spec.groupSize}, q.scales, spec.scaleType);
        writer.addFloats(path + ".biases", {rows, cols / spec.groupSize}, q.biases, spec.scaleType);
        reference.tensors[path + ".weight"] = q.dequantized;
    };
    auto addVector = [&](const std::string& name, int size, float spread, float offset) {
        auto values = randomFloats(random, static_cast<std::size_t>(size), spread, offset);
        // Rounding here, before the values are both written and recorded, keeps the file and the
        // reference equal.
        for (auto& v : values) v = roundTo(v, spec.scaleType);
        writer.addFloats(name, {size}, values, spec.scaleType);
        reference.tensors[name] = values;
    };

    addQuantized("model.embed_tokens", vocab, spec.hidden, 1.0f);
    for (int l = 0; l < spec.layers; ++l) {
        const std::string p = "model.layers." + std::to_string(l) + ".";
        // Norm weights are centred on 1 so that they vary the scale a little without shrinking the
        // activations towards 0.
        addVector(p + "input_layernorm.weight", spec.hidden, 0.1f, 1.0f);
        addVector(p + "post_attention_layernorm.weight", spec.hidden, 0.1f, 1.0f);
        addQuantized(p + "self_attn.q_proj", spec.hidden, spec.hidden, 0.15f);
        // Keys and values have kv rows, fewer than hidden when query heads share them.
        addQuantized(p + "self_attn.k_proj", kv, spec.hidden, 0.15f);
        addQuantized(p + "self_attn.v_proj", kv, spec.hidden, 0.15f);
        addQuantized(p + "self_attn.o_proj", spec.hidden, spec.hidden, 0.15f);
        addVector(p + "self_attn.q_proj.bias", spec.hidden, 0.1f, 0.0f);
        addVector(p + "self_attn.k_proj.bias", kv, 0.1f, 0.0f);
        addVector(p + "self_attn.v_proj.bias", kv, 0.1f, 0.0f);
        addQuantized(p + "mlp.gate_proj", spec.intermediate, spec.hidden, 0.15f);
        addQuantized(p + "mlp.up_proj", spec.intermediate, spec.hidden, 0.15f);
        addQuantized(p + "mlp.down_proj", spec.hidden, spec.intermediate, 0.1f);
    }
    addVector("model.norm.weight", spec.hidden, 0.1f, 1.0f);
    // A tied model gets no lm_head tensor here, and ReferenceModel then projects with the
    // embedding.
    if (!spec.tied) {
        if (spec.quantizeHead) {
            addQuantized("lm_head", vocab, spec.hidden, 0.2f);
        } else {
            // An unquantized head is stored as plain floats with no scales or biases beside it.
            auto weights = randomFloats(random, static_cast<std::size_t>(vocab) * spec.hidden, 0.2f);
            for (auto& v : weights) v = roundTo(v, spec.scaleType);
            writer.addFloats("lm_head.weight", {vocab, spec.hidden}, weights, spec.scaleType);
            reference.tensors["lm_head.weight"] = weights;
        }
    }
    writer.write(folder / "model.safetensors");
    writeText(folder / "config.json", configJson(spec.hidden, spec.intermediate, spec.layers, spec.heads, spec.keyValueHeads,
                                                 vocab, spec.tied, spec.groupSize, spec.ropeTheta).dump());
    writeText(folder / "tokenizer.json", tokenizerJson(merges));
    writeText(folder / "chat_template.jinja", chatMLTemplate());
    return reference;
}

// Writes random lora_a and lora_b pairs and adds the same rounded values to the reference, where
// ReferenceModel::weight merges them. A target already in the map is replaced, but adapters of
// other targets from an earlier call stay and still apply.
void writeAdapter(const std::filesystem::path& file, const std::vector<AdapterTarget>& targets, int rank, std::uint32_t seed,
                  ReferenceWeights& reference, DType type)
{
    std::mt19937 random(seed);
    SafeTensorsWriter writer;
    for (const auto& target : targets) {
        auto a = randomFloats(random, static_cast<std::size_t>(target.inputs) * rank, 0.05f);
        auto b = randomFloats(random, static_cast<std::size_t>(rank) * target.outputs, 0.05f);
        for (auto& v : a) v = roundTo(v, type);
        for (auto& v : b) v = roundTo(v, type);
        writer.addFloats(target.path + ".lora_a", {target.inputs, rank}, a, type);
        writer.addFloats(target.path + ".lora_b", {rank, target.outputs}, b, type);
        reference.tensors[target.path + ".lora_a"] = a;
        reference.tensors[target.path + ".lora_b"] = b;
    }
    writer.write(file);
}

// Builds a model too large to hold in memory comfortably by queueing callbacks that generate the
// data during write. spec.vocabulary is used as given, so it has to be at least the tokenizer's
// size for each token to have an embedding row. The group size of 64 must divide the column
// counts.
void writeRandomModel(const std::filesystem::path& folder, const FullSizeSpec& spec, const std::vector<std::string>& texts)
{
    std::filesystem::create_directories(folder);
    auto merges = wordMerges(texts);
    const int group = 64;
    const int headDim = spec.hidden / spec.heads;
    const int kv = spec.keyValueHeads * headDim;
    SafeTensorsWriter writer;
    std::uint32_t seed = 7;
    auto addQuantized = [&](const std::string& path, int rows, int cols, float spread) {
        const std::size_t cells = static_cast<std::size_t>(rows) * cols;
        const std::size_t groups = cells / group;
        // A seed is fixed per tensor when it is queued, so its content does not depend on when the
        // callback runs.
        std::uint32_t s = seed++;
        writer.add({path + ".weight", DType::u32, {rows, cols / 8}, cells / 2, [cells, s](std::byte* out) {
                        std::mt19937_64 random(s);
                        // A draw yields 8 bytes, or 16 weights; the minimum shortens the last copy
                        // when the size is not a multiple of 8.
                        for (std::size_t i = 0; i < cells / 2; i += 8) {
                            std::uint64_t v = random();
                            std::memcpy(out + i, &v, std::min<std::size_t>(8, cells / 2 - i));
                        }
                    }});
        // Uniform nibbles have a spread of about 4.6 steps, centred on 7.5.
        float scale = spread / 4.6f;
        for (const char* part : {".scales", ".biases"}) {
            // A bias of -7.5 steps centres the weights on 0. For a spread of 0.02 the scale is
            // about 0.00435 and the bias about -0.0326, so nibbles 0 and 15 decode to about
            // -0.0326 and +0.0326.
            float value = std::string(part) == ".scales" ? scale : -7.5f * scale;
            // Captures by value, because the callback runs in write, after these locals are gone.
            writer.add({path + part, DType::bf16, {rows, cols / group}, groups * 2, [groups, value](std::byte* out) {
                            std::uint16_t h = floatToBf16(value);
                            for (std::size_t i = 0; i < groups; ++i) std::memcpy(out + 2 * i, &h, 2);
                        }});
        }
    };
    // Used for the norm weights and also for the attention biases, which are therefore 1 and not
    // 0.
    auto addOnes = [&](const std::string& name, int size) {
        writer.add({name, DType::bf16, {size}, static_cast<std::size_t>(size) * 2, [size](std::byte* out) {
                        std::uint16_t one = floatToBf16(1.0f);
                        for (int i = 0; i < size; ++i) std::memcpy(out + 2 * i, &one, 2);
                    }});
    };
    addQuantized("model.embed_tokens", spec.vocabulary, spec.hidden, 0.02f);
    for (int l = 0; l < spec.layers; ++l) {
        const std::string p = "model.layers." + std::to_string(l) + ".";
        addOnes(p + "input_layernorm.weight", spec.hidden);
        addOnes(p + "post_attention_layernorm.weight", spec.hidden);
        addQuantized(p + "self_attn.q_proj", spec.hidden, spec.hidden, 0.02f);
        addQuantized(p + "self_attn.k_proj", kv, spec.hidden, 0.02f);
        addQuantized(p + "self_attn.v_proj", kv, spec.hidden, 0.02f);
        addQuantized(p + "self_attn.o_proj", spec.hidden, spec.hidden, 0.02f);
        addOnes(p + "self_attn.q_proj.bias", spec.hidden);
        addOnes(p + "self_attn.k_proj.bias", kv);
        addOnes(p + "self_attn.v_proj.bias", kv);
        addQuantized(p + "mlp.gate_proj", spec.intermediate, spec.hidden, 0.02f);
        addQuantized(p + "mlp.up_proj", spec.intermediate, spec.hidden, 0.02f);
        addQuantized(p + "mlp.down_proj", spec.hidden, spec.intermediate, 0.02f);
    }
    addOnes("model.norm.weight", spec.hidden);
    writer.write(folder / "model.safetensors");
    // The config declares tied embeddings, in keeping with the absence of an lm_head tensor above.
    writeText(folder / "config.json", configJson(spec.hidden, spec.intermediate, spec.layers, spec.heads, spec.keyValueHeads,
                                                 spec.vocabulary, true, group, 1000000.0f).dump());
    writeText(folder / "tokenizer.json", tokenizerJson(merges));
    writeText(folder / "chat_template.jinja", chatMLTemplate());
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp overwrites the six X characters in this string with a unique suffix and creates the
    // folder, so the string must be writable and holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-lm-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    // The overload with an error code reports failure without throwing for it, which suits a
    // destructor; the error is ignored.
    std::filesystem::remove_all(path_, error);
}

} // namespace orvane::lm::testing
