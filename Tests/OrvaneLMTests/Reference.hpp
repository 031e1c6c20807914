/*
 * Computes next-token logits straight from the tensors in a ReferenceWeights map, looking them up
 * by name. logits drives the rest: it embeds the tokens, runs the layers over the whole sequence
 * and projects the normalised result onto the vocabulary. Within a layer, norm feeds linear,
 * linear fetches its matrix through weight, and rope turns the queries and keys before attention
 * compares them. Matrices are row-major with one row per output.
 */
#pragma once

// The plain forward pass the engine is checked against: float32, whole sequence at once, no cache,
// no kernels, adapters merged into the weights.

#include "Support/ModelWriter.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace orvane::lm::testing {

// Holds the weights by reference, so the map must outlive this object, and adapter tensors added
// to it later take effect at the next call.
struct ReferenceModel {
    const ReferenceWeights& weights;
    TinyModelSpec spec;
    float adapterScale = 20.0f;

    // Adds the low-rank product to a copy of the base matrix, leaving the map unchanged. lora_a is
    // inputs by rank and lora_b is rank by outputs, so entry (o, i) gains adapterScale times the
    // sum over r of a[i, r] * b[r, o].
    std::vector<float> weight(const std::string& path, int rows, int cols) const
    {
        std::vector<float> w = weights.tensors.at(path + ".weight");
        auto a = weights.tensors.find(path + ".lora_a");
        if (a == weights.tensors.end()) return w;
        const auto& b = weights.tensors.at(path + ".lora_b");
        // The rank follows from the size of lora_a: 256 values over 64 inputs give rank 4.
        const int rank = static_cast<int>(a->second.size()) / cols;
        for (int o = 0; o < rows; ++o)
            for (int i = 0; i < cols; ++i) {
                float sum = 0;
                for (int r = 0; r < rank; ++r) sum += a->second[i * rank + r] * b[r * rows + o];
                w[o * cols + i] += adapterScale * sum;
            }
        return w;
    }

    // With bias set, the path must have a .bias tensor, because at throws when it is absent.
    std::vector<float> linear(const std::vector<float>& x, const std::string& path, int rows, int cols, bool bias) const
    {
        auto w = weight(path, rows, cols);
        std::vector<float> y(rows);
        for (int o = 0; o < rows; ++o) {
            float sum = bias ? weights.tensors.at(path + ".bias")[o] : 0.0f;
            for (int i = 0; i < cols; ++i) sum += w[o * cols + i] * x[i];
            y[o] = sum;
        }
        return y;
    }

    // Divides by the root mean square without subtracting a mean. The 1e-6 matches the
    // rms_norm_eps that the model writer puts in config.json, and it keeps an all-zero vector from
    // dividing by zero.
    std::vector<float> norm(const std::vector<float>& x, const std::string& name) const
    {
        const auto& w = weights.tensors.at(name);
        float squares = 0;
        for (float v : x) squares += v * v;
        float scale = 1.0f / std::sqrt(squares / x.size() + 1e-6f);
        std::vector<float> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] * scale * w[i];
        return y;
    }

    // Pairs element i of a head with element i + dim / 2, not with its neighbour. With dim 8 and
    // theta 10000, pair 1 turns by 10000^(-2/8) = 0.1 radians per position; position 0 leaves the
    // vector as it was.
    void rope(std::vector<float>& v, int heads, int position) const
    {
        const int dim = spec.hidden / spec.heads;
        for (int h = 0; h < heads; ++h)
            for (int i = 0; i < dim / 2; ++i) {
                double angle = position * std::pow(static_cast<double>(spec.ropeTheta), -2.0 * i / dim);
                // Both halves are read before either is written, since each result needs the two
                // old values.
                float a = v[h * dim + i], b = v[h * dim + i + dim / 2];
                v[h * dim + i] = a * std::cos(angle) - b * std::sin(angle);
                v[h * dim + i + dim / 2] = b * std::cos(angle) + a * std::sin(angle);
            }
    }

    // The next-token logits after every position.
    std::vector<std::vector<float>> logits(const std::vector<int>& tokens) const
    {
        const int hidden = spec.hidden, dim = hidden / spec.heads, kv = spec.keyValueHeads * dim;
        const int vocab = weights.vocabulary;
        const auto& embedding = weights.tensors.at("model.embed_tokens.weight");
        std::vector<std::vector<float>> xs;
        for (int t : tokens) xs.emplace_back(embedding.begin() + t * hidden, embedding.begin() + (t + 1) * hidden);
        for (int l = 0; l < spec.layers; ++l) {
            const std::string p = "model.layers." + std::to_string(l) + ".";
            std::vector<std::vector<float>> qs, ks, vs;
            for (std::size_t t = 0; t < xs.size(); ++t) {
                auto h = norm(xs[t], p + "input_layernorm.weight");
                qs.push_back(linear(h, p + "self_attn.q_proj", hidden, hidden, true));
                ks.push_back(linear(h, p + "self_attn.k_proj", kv, hidden, true));
                vs.push_back(linear(h, p + "self_attn.v_proj", kv, hidden, true));
                rope(qs.back(), spec.heads, static_cast<int>(t));
                rope(ks.back(), spec.keyValueHeads, static_cast<int>(t));
            }
            // Queries, keys and values were already taken from the layer's input, so updating
            // xs[t] in place does not disturb what later positions attend to.
            for (std::size_t t = 0; t < xs.size(); ++t) {
                std::vector<float> attended(hidden);
                for (int head = 0; head < spec.heads; ++head) {
                    // Several query heads share one key/value head: with 8 heads and 2 key/value
                    // heads, heads 0 to 3 use group 0 and heads 4 to 7 use group 1.
                    int g = head / (spec.heads / spec.keyValueHeads);
                    std::vector<float> scores(t + 1);
                    float maximum = -1e30f;
                    // Stopping at t is the causal mask: a position sees itself and earlier ones.
                    for (std::size_t s = 0; s <= t; ++s) {
                        float sum = 0;
                        for (int d = 0; d < dim; ++d) sum += qs[t][head * dim + d] * ks[s][g * dim + d];
                        scores[s] = sum / std::sqrt(static_cast<float>(dim));
                        maximum = std::max(maximum, scores[s]);
                    }
                    float total = 0;
                    // Subtracting the maximum makes the largest exponent 0, so exp cannot overflow
                    // and the total is at least 1.
                    for (auto& s : scores) total += (s = std::exp(s - maximum));
                    for (std::size_t s = 0; s <= t; ++s)
                        for (int d = 0; d < dim; ++d) attended[head * dim + d] += scores[s] / total * vs[s][g * dim + d];
                }
                auto o = linear(attended, p + "self_attn.o_proj", hidden, hidden, false);
                for (int i = 0; i < hidden; ++i) xs[t][i] += o[i];
                auto h = norm(xs[t], p + "post_attention_layernorm.weight");
                auto gate = linear(h, p + "mlp.gate_proj", spec.intermediate, hidden, false);
                auto up = linear(h, p + "mlp.up_proj", spec.intermediate, hidden, false);
                // The gate goes through SiLU, x / (1 + e^-x), before it scales the up projection.
                for (int i = 0; i < spec.intermediate; ++i) gate[i] = gate[i] / (1 + std::exp(-gate[i])) * up[i];
                auto down = linear(gate, p + "mlp.down_proj", hidden, spec.intermediate, false);
                for (int i = 0; i < hidden; ++i) xs[t][i] += down[i];
            }
        }
        std::vector<std::vector<float>> out;
        // A tied model has no lm_head tensor; the embedding matrix, one row per token, serves as
        // the output projection.
        const std::string head = spec.tied ? "model.embed_tokens" : "lm_head";
        for (const auto& x : xs) out.push_back(linear(norm(x, "model.norm.weight"), head, vocab, hidden, false));
        return out;
    }
};

} // namespace orvane::lm::testing
