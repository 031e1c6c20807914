#pragma once

// The Qwen2 decoder: token embedding, layers of grouped-query attention with rotary positions and
// a SiLU-gated feed-forward block, each behind an RMS norm, then the output projection (the
// embedding itself when tied). Decoding one token runs the quantised kernels straight from the
// mapped file; a prompt runs as matrix products on dequantised blocks.

#include "OrvaneLM/ModelConfig.hpp"
#include "OrvaneLM/Result.hpp"
#include "OrvaneLM/SafeTensors.hpp"
#include "OrvaneLM/ThreadPool.hpp"
#include "OrvaneLM/WeightMatrix.hpp"

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::lm {

class Qwen2Model {
public:
    // The products run on pool, which the model keeps alive.
    static Result<std::unique_ptr<Qwen2Model>> load(const ModelConfig& config, std::vector<SafeTensors> files,
                                                     std::shared_ptr<ThreadPool> pool);

    // Low-rank adapters over the linear layers the file names: for a layer, `<path>.lora_a` is
    // [inputs × rank] and `<path>.lora_b` [rank × outputs]; y += scale · (x·A)·B. Every key must
    // name a linear layer of this model with exactly those shapes, or nothing is applied.
    Status applyAdapter(const SafeTensors& adapter, int rank, float scale);

    const ModelConfig& config() const { return config_; }
    // Runs the products on another pool from now on; the caller keeps it alive meanwhile.
    void setThreadPool(ThreadPool& pool) { pool_ = &pool; }
    // Bytes of weights one decoded token reads.
    std::size_t decodeBytes() const;

    // Buffers a decoded token works in, kept with the cache so that tokens after the first
    // allocate nothing.
    struct Scratch {
        std::vector<float> x, h, q, attended, o, gate, act, scores, loraZ;
        WeightMatrix::Input input;
    };
    struct Cache {
        int length = 0;
        int capacity = 0;
        std::vector<std::vector<float>> keys;    // per layer: capacity × key-value size
        std::vector<std::vector<float>> values;
        Scratch scratch;
    };
    Cache makeCache(int capacity) const;

    // Runs the tokens at the cache's end and leaves the next-token logits of the last one. Prompts
    // longer than `step` are run in pieces of that many tokens.
    Status forward(std::span<const int> tokens, Cache& cache, std::vector<float>& logits, const CancelCheck& cancelled,
                   int step = 512) const;

private:
    struct Linear {
        WeightMatrix weight;
        std::vector<float> bias;
        std::vector<float> loraA;  // rank × inputs: the file's [inputs × rank] transposed, so that each
                                   // entry of x·A is one contiguous dot product
        std::vector<float> loraB;  // rank × outputs
        int rank = 0;
        float loraScale = 0.0f;
    };
    struct Layer {
        std::vector<float> inputNorm;
        std::vector<float> postNorm;
        Linear q, k, v, o, gate, up, down;
    };

    Qwen2Model() = default;
    Linear* linearNamed(const std::string& path);
    Status forwardPiece(std::span<const int> tokens, Cache& cache, std::vector<float>& logits,
                        const CancelCheck& cancelled) const;
    void decodeStep(int token, Cache& cache, std::vector<float>& logits) const;
    // The products of matrices that read the same input, in one parallel loop over all their rows.
    // With `gated`, the two products are the gate and the up projection, and the loop also leaves
    // silu(gate) · up there.
    void project(std::initializer_list<const Linear*> linears, const float* x, std::initializer_list<float*> outputs,
                 Scratch& scratch, float* gated = nullptr) const;
    void gemm(const float* x, int count, const Linear& linear, float* y) const;
    void rope(float* vector, int heads, int position) const;
    void outputLogits(const float* hidden, std::vector<float>& logits, Scratch& scratch) const;

    std::shared_ptr<ThreadPool> loadedPool_;
    ThreadPool* pool_ = nullptr;
    ModelConfig config_;
    std::vector<SafeTensors> files_;  // keeps the maps alive
    WeightMatrix embedding_;
    WeightMatrix output_;
    std::vector<float> finalNorm_;
    std::vector<Layer> layers_;
    std::vector<float> inverseFrequencies_;
};

} // namespace orvane::lm
