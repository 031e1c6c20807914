#pragma once

// The sizes of a Qwen2-family model from its folder's config.json.

#include "OrvaneLM/Result.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace orvane::lm {

struct ModelConfig {
    int hiddenSize = 0;
    int intermediateSize = 0;
    int layerCount = 0;
    int headCount = 0;
    int keyValueHeadCount = 0;
    int vocabularySize = 0;
    int maxPositions = 32768;
    float ropeTheta = 1000000.0f;
    float rmsNormEpsilon = 1e-6f;
    bool tiedEmbeddings = false;
    // The affine quantisation of the weights that have scales and biases beside them.
    int groupSize = 64;
    int bits = 4;
    std::vector<int> endOfSequenceTokens;

    int headDim() const { return hiddenSize / headCount; }
    int keyValueDim() const { return keyValueHeadCount * headDim(); }

    static Result<ModelConfig> parse(std::string_view json);
    static Result<ModelConfig> read(const std::filesystem::path& file);
};

} // namespace orvane::lm
