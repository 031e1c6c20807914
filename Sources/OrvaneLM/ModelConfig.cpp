/*
 * Turns the text of config.json into a ModelConfig, or into an Error for the first check that
 * fails. read() loads the file and hands its text to parse(), which goes from the JSON itself to
 * the model family, the required sizes, the optional keys and last the relations between the
 * sizes. An optional key that is absent leaves a default in place. The relations come last because
 * they divide by head counts, which readInt has by then held to at least 1.
 */
#include "OrvaneLM/ModelConfig.hpp"

#include "OrvaneLM/TextFile.hpp"

#include <nlohmann/json.hpp>

namespace orvane::lm {
namespace {

// Writes out only on success. The range is compared in 64 bits before narrowing, so 4294967297 is
// refused rather than wrapped to 1; a number written as 896.0 is no integer to the JSON library
// and is refused too.
bool readInt(const nlohmann::json& object, const char* key, int& out, int minimum, int maximum)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return false;
    auto v = it->get<std::int64_t>();
    if (v < minimum || v > maximum) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

Result<ModelConfig> ModelConfig::parse(std::string_view text)
{
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value, tested next.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Error{"config.json is not a JSON object."};
    auto type = json.find("model_type");
    if (type == json.end() || !type->is_string()) return Error{"config.json names no model_type."};
    if (type->get<std::string>() != "qwen2")
        return Error{"The model family \"" + type->get<std::string>() + "\" is not supported."};

    ModelConfig config;
    constexpr int big = 1 << 20;
    if (!readInt(json, "hidden_size", config.hiddenSize, 1, big)) return Error{"config.json has no valid hidden_size."};
    if (!readInt(json, "intermediate_size", config.intermediateSize, 1, big))
        return Error{"config.json has no valid intermediate_size."};
    if (!readInt(json, "num_hidden_layers", config.layerCount, 1, 1024))
        return Error{"config.json has no valid num_hidden_layers."};
    if (!readInt(json, "num_attention_heads", config.headCount, 1, 4096))
        return Error{"config.json has no valid num_attention_heads."};
    // Without its own key, each attention head has its own keys and values. Set only now, as it
    // copies the headCount just read.
    config.keyValueHeadCount = config.headCount;
    if (json.contains("num_key_value_heads") && !readInt(json, "num_key_value_heads", config.keyValueHeadCount, 1, 4096))
        return Error{"config.json has an invalid num_key_value_heads."};
    if (!readInt(json, "vocab_size", config.vocabularySize, 1, 1 << 24)) return Error{"config.json has no valid vocab_size."};
    if (json.contains("max_position_embeddings") && !readInt(json, "max_position_embeddings", config.maxPositions, 1, 1 << 24))
        return Error{"config.json has an invalid max_position_embeddings."};
    // Integers and fractions both count as numbers here, so 1000000 and 1000000.0 are equally
    // good.
    if (auto it = json.find("rope_theta"); it != json.end()) {
        if (!it->is_number() || it->get<double>() <= 0) return Error{"config.json has an invalid rope_theta."};
        config.ropeTheta = static_cast<float>(it->get<double>());
    }
    if (auto it = json.find("rms_norm_eps"); it != json.end()) {
        if (!it->is_number() || it->get<double>() <= 0) return Error{"config.json has an invalid rms_norm_eps."};
        config.rmsNormEpsilon = static_cast<float>(it->get<double>());
    }
    if (auto it = json.find("tie_word_embeddings"); it != json.end()) {
        if (!it->is_boolean()) return Error{"config.json has an invalid tie_word_embeddings."};
        config.tiedEmbeddings = it->get<bool>();
    }
    // An explicit null means the same as an absent key, here and for quantization.
    if (auto it = json.find("rope_scaling"); it != json.end() && !it->is_null())
        return Error{"Scaled rotary embeddings are not supported."};
    if (auto it = json.find("quantization"); it != json.end() && !it->is_null()) {
        if (!it->is_object() || !readInt(*it, "group_size", config.groupSize, 1, big) || !readInt(*it, "bits", config.bits, 1, 32))
            return Error{"config.json has an invalid quantization."};
        if (config.bits != 4) return Error{"Only 4-bit quantisation is supported."};
        // 64 and 32 pass, 48 does not.
        if (config.groupSize % 32 != 0) return Error{"The quantisation group size must be a multiple of 32."};
    }
    // Either one id or a list of them. List entries that are not integers are skipped without an
    // error, and with no usable id the list stays empty.
    if (auto it = json.find("eos_token_id"); it != json.end()) {
        if (it->is_number_integer()) config.endOfSequenceTokens.push_back(it->get<int>());
        else if (it->is_array())
            for (const auto& id : *it)
                if (id.is_number_integer()) config.endOfSequenceTokens.push_back(id.get<int>());
    }

    // For example, 896 over 14 heads gives a head size of 64, and 2 key-value heads then serve 7
    // query heads each, with a keyValueDim of 128.
    if (config.hiddenSize % config.headCount != 0) return Error{"hidden_size is not a multiple of num_attention_heads."};
    if (config.headCount % config.keyValueHeadCount != 0)
        return Error{"num_attention_heads is not a multiple of num_key_value_heads."};
    // The rotary embedding turns the first half of a head against its second half, so an odd size
    // would leave one element without a partner.
    if (config.headDim() % 2 != 0) return Error{"The head size must be even."};
    return config;
}

Result<ModelConfig> ModelConfig::read(const std::filesystem::path& file)
{
    auto text = readTextFile(file);
    if (!text) return Error{text.error()};
    return parse(text.value());
}

} // namespace orvane::lm
