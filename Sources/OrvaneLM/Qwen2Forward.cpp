// The forward pass: one decoded token through the quantised kernels, a prompt through matrix
// products on dequantised blocks, both over the key-value cache.

#include "OrvaneLM/Qwen2Model.hpp"

#include "OrvaneLM/ThreadPool.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::lm {
namespace {

// Divides x by its root mean square, then applies the learned weights. For {3, 4} the mean square
// is 12.5, the scale about 0.283 and the result about {0.85, 1.13} before the weights. The epsilon
// under the root keeps an all-zero vector from dividing by zero.
void rmsNorm(const float* x, const std::vector<float>& weight, float epsilon, int n, float* out)
{
    double squares = 0.0;
    for (int i = 0; i < n; ++i) squares += static_cast<double>(x[i]) * x[i];
    auto scale = static_cast<float>(1.0 / std::sqrt(squares / n + epsilon));
    for (int i = 0; i < n; ++i) out[i] = x[i] * scale * weight[static_cast<std::size_t>(i)];
}

// Subtracting the maximum makes the largest exponent 0, so nothing overflows and the sum is at
// least 1: {1000, 1000} gives {0.5, 0.5} rather than infinity over infinity. Needs n of at least 1
// to have a maximum.
void softmax(float* x, int n)
{
    float maximum = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i) maximum = std::max(maximum, x[i]);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        x[i] = std::exp(x[i] - maximum);
        sum += x[i];
    }
    for (int i = 0; i < n; ++i) x[i] /= sum;
}

// For a strongly negative x the exponential overflows to infinity and the quotient becomes -0,
// which is the limit wanted.
float silu(float x) { return x / (1.0f + std::exp(-x)); }

// Rows of a weight matrix that one worker dequantises and multiplies at a time: as many as keep the
// dequantised block (floats) within a quarter of a core's 2 MB second-level cache, in sixteens.
int gemmBlockRows(int cols)
{
    // 2048 columns take 8192 bytes a row, so 64 rows fit. 896 columns would allow 146, rounded
    // down to 144 and capped at 128. Very wide matrices round down to 0 and are raised to 16, as
    // the block loop in gemm() would not advance with 0.
    constexpr int blockBytes = 512 * 1024;
    return std::clamp(blockBytes / (cols * static_cast<int>(sizeof(float))) / 16 * 16, 16, 128);
}

} // namespace

// Counts the weight bytes that decoding one token reads: the whole output matrix, one token's
// share of the embedding and the seven matrices of each layer. Norms, biases, adapters and the
// key-value cache are left out.
std::size_t Qwen2Model::decodeBytes() const
{
    std::size_t bytes = output_.byteSize() + embedding_.byteSize() / static_cast<std::size_t>(config_.vocabularySize);
    for (const auto& layer : layers_)
        for (const Linear* linear : {&layer.q, &layer.k, &layer.v, &layer.o, &layer.gate, &layer.up, &layer.down})
            bytes += linear->weight.byteSize();
    return bytes;
}

// Each layer gets one flat buffer of keys and one of values, with position t starting at t *
// keyValueDim.
Qwen2Model::Cache Qwen2Model::makeCache(int capacity) const
{
    Cache cache;
    cache.capacity = std::max(capacity, 1);
    auto size = static_cast<std::size_t>(cache.capacity) * static_cast<std::size_t>(config_.keyValueDim());
    cache.keys.assign(layers_.size(), std::vector<float>(size));
    cache.values.assign(layers_.size(), std::vector<float>(size));
    return cache;
}

// Rotates elements i and i + half of each head by position times the i-th inverse frequency; a
// quarter turn takes (1, 0) to (0, 1), and position 0 changes nothing. The heads share their
// angles, so sine and cosine are computed once per i. The position must be the token's absolute
// place in the cache, not its place in the current piece.
void Qwen2Model::rope(float* vector, int heads, int position) const
{
    const int dim = config_.headDim();
    const int half = dim / 2;
    for (int i = 0; i < half; ++i) {
        float angle = static_cast<float>(position) * inverseFrequencies_[static_cast<std::size_t>(i)];
        float c = std::cos(angle);
        float s = std::sin(angle);
        for (int h = 0; h < heads; ++h) {
            float* x = vector + h * dim;
            float a = x[i];
            float b = x[i + half];
            x[i] = a * c - b * s;
            x[i + half] = b * c + a * s;
        }
    }
}

// Multiplies one vector by up to three matrices in a single parallel pass, with outputs in the
// order of linears. When gated is given, the first two must be gate and up with equal row counts,
// and silu(gate) * up is written there as well.
void Qwen2Model::project(std::initializer_list<const Linear*> linears, const float* x,
                         std::initializer_list<float*> outputs, Scratch& scratch, float* gated) const
{
    constexpr std::size_t most = 3;
    const std::size_t count = std::min(linears.size(), most);
    const Linear* const* linear = linears.begin();
    float* const* output = outputs.begin();
    // The matrices share their columns and groups, so one prepared input serves them all.
    const WeightMatrix* prepared = &linear[0]->weight;
    // If any of them is quantized, that one prepares the input instead of the first in the list.
    for (std::size_t i = 0; i < count; ++i)
        if (linear[i]->weight.kind() == WeightMatrix::Kind::quantized) prepared = &linear[i]->weight;
    prepared->prepare(x, scratch.input);

    // The adapters' first factor, x·A, is small and done before the loop; each chunk adds its own
    // rows of z·B.
    std::size_t loraAt[most] = {};
    // The matrices' z values lie end to end: three adapters of rank 8 start at 0, 8 and 16 in a
    // buffer of 24. A matrix without an adapter has rank 0, takes no room and skips the loops
    // below.
    std::size_t loraSize = 0;
    for (std::size_t i = 0; i < count; ++i) {
        loraAt[i] = loraSize;
        loraSize += static_cast<std::size_t>(linear[i]->rank);
    }
    scratch.loraZ.resize(loraSize);
    for (std::size_t i = 0; i < count; ++i) {
        const Linear& l = *linear[i];
        const int cols = l.weight.cols();
        for (int r = 0; r < l.rank; ++r)
            scratch.loraZ[loraAt[i] + static_cast<std::size_t>(r)] =
                dot(l.loraA.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols), x, cols);
    }

    // Taken after the resize, which may move the buffer. The workers only read the input and z, so
    // they can share them.
    const WeightMatrix::Input& input = scratch.input;
    const float* z = scratch.loraZ.data();
    // Rows [first, last) of the i-th product, with its bias and its adapter's share.
    auto rows = [&](std::size_t i, int first, int last) {
        const Linear& l = *linear[i];
        float* y = output[i];
        // The product goes in first; the bias and the adapter's share are added onto it.
        l.weight.multiply(input, first, last, y + first);
        if (!l.bias.empty())
            for (int r = first; r < last; ++r) y[r] += l.bias[static_cast<std::size_t>(r)];
        // Row r of B starts at r * out, and first skips to this chunk: with r = 2, out = 128 and
        // first = 16 the run begins at 272.
        const int out = l.weight.rows();
        for (int r = 0; r < l.rank; ++r)
            axpy(y + first, l.loraScale * z[loraAt[i] + static_cast<std::size_t>(r)],
                 l.loraB.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(out) + first, last - first);
    };
    if (gated) {
        // Gate and up rows of the same index go to the same chunk, which gates them at once.
        const float* gate = output[0];
        const float* up = output[1];
        pool_->parallelFor(linear[0]->weight.rows(), 16, [&](std::int64_t begin, std::int64_t end) {
            rows(0, static_cast<int>(begin), static_cast<int>(end));
            rows(1, static_cast<int>(begin), static_cast<int>(end));
            for (auto r = begin; r < end; ++r) gated[r] = silu(gate[r]) * up[r];
        });
        return;
    }
    // The outputs are numbered as one long run, so small matrices share chunks with large ones.
    // With 896, 128 and 128 rows the starts are 0, 896, 1024 and 1152; a range of 880 to 912 then
    // covers rows 880 to 896 of the first and 0 to 16 of the second, while the third comes out
    // empty and is skipped.
    std::int64_t starts[most + 1] = {};
    for (std::size_t i = 0; i < count; ++i) starts[i + 1] = starts[i] + linear[i]->weight.rows();
    pool_->parallelFor(starts[count], 16, [&](std::int64_t begin, std::int64_t end) {
        for (std::size_t i = 0; i < count; ++i) {
            const int first = static_cast<int>(std::max(begin, starts[i]) - starts[i]);
            const int last = static_cast<int>(std::min(end, starts[i + 1]) - starts[i]);
            if (first < last) rows(i, first, last);
        }
    });
}

// The counterpart of project() for several tokens: x holds count rows of inputs and y receives
// count rows of outputs, each n wide. What y held before is overwritten.
void Qwen2Model::gemm(const float* x, int count, const Linear& linear, float* y) const
{
    const WeightMatrix& w = linear.weight;
    const int n = w.rows();
    const int k = w.cols();
    // Each worker dequantises a block of rows into its own cache-sized buffer and multiplies it at
    // once, so the weights are read from memory once and no second thread pool competes for cores.
    const int blockRows = gemmBlockRows(k);
    // The adapter's x·A is small and done first; each block adds its own columns of (x·A)·B.
    std::vector<float> z(static_cast<std::size_t>(count) * static_cast<std::size_t>(linear.rank));
    // Skipped at rank 0, which BLAS would reject as a row stride.
    if (linear.rank > 0)
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, count, linear.rank, k, 1.0f, x, k, linear.loraA.data(), k,
                    0.0f, z.data(), linear.rank);
    pool_->parallelFor(n, blockRows, [&](std::int64_t begin, std::int64_t end) {
        // One buffer for each worker thread, kept between calls, so blocks neither share memory
        // nor allocate anew each time.
        thread_local std::vector<float> block;
        // A range may be longer than a block, so it is cut again here; the last block takes
        // whatever rows remain.
        for (auto first = begin; first < end; first += blockRows) {
            const int rows = static_cast<int>(std::min<std::int64_t>(blockRows, end - first));
            block.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(k));
            w.dequantize(static_cast<int>(first), static_cast<int>(first) + rows, block.data());
            // Output rows are n apart and this block fills columns first to first + rows, so
            // workers write to separate columns. The zero factor overwrites y; the adapter's
            // product below uses 1 to add to it, so the order matters.
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, count, rows, k, 1.0f, x, k, block.data(), k, 0.0f,
                        y + first, n);
            // B is rank x n, so starting at first with a stride of n picks out just this block's
            // columns.
            if (linear.rank > 0)
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, count, rows, linear.rank, linear.loraScale, z.data(),
                            linear.rank, linear.loraB.data() + first, n, 1.0f, y + first, n);
            if (!linear.bias.empty())
                for (int t = 0; t < count; ++t)
                    for (auto r = first; r < first + rows; ++r)
                        y[static_cast<std::size_t>(t) * static_cast<std::size_t>(n) + static_cast<std::size_t>(r)] +=
                            linear.bias[static_cast<std::size_t>(r)];
        }
    });
}

// Normalises one token's final hidden vector and multiplies it by the output matrix, giving one
// score per vocabulary entry. It writes over scratch.h and scratch.input, so callers must be done
// with both.
void Qwen2Model::outputLogits(const float* hidden, std::vector<float>& logits, Scratch& scratch) const
{
    scratch.h.resize(static_cast<std::size_t>(config_.hiddenSize));
    rmsNorm(hidden, finalNorm_, config_.rmsNormEpsilon, config_.hiddenSize, scratch.h.data());
    logits.resize(static_cast<std::size_t>(config_.vocabularySize));
    output_.prepare(scratch.h.data(), scratch.input);
    pool_->parallelFor(output_.rows(), 64, [&](std::int64_t begin, std::int64_t end) {
        output_.multiply(scratch.input, static_cast<int>(begin), static_cast<int>(end), logits.data() + begin);
    });
}

Status Qwen2Model::forward(std::span<const int> tokens, Cache& cache, std::vector<float>& logits,
                           const CancelCheck& cancelled, int step) const
{
    if (tokens.empty()) return Error{"There are no tokens to run."};
    for (int token : tokens)
        if (token < 0 || token >= config_.vocabularySize) return Error{"A token lies outside the vocabulary."};
    const auto needed = static_cast<std::int64_t>(cache.length) + static_cast<std::int64_t>(tokens.size());
    if (needed > config_.maxPositions) return Error{"The text is longer than the model's context."};
    if (needed > cache.capacity) {
        // Grow, keeping what is cached.
        int capacity = static_cast<int>(std::min<std::int64_t>(config_.maxPositions, std::max<std::int64_t>(needed, 2 * cache.capacity)));
        // A position's offset does not depend on the capacity, so a plain resize keeps the cached
        // entries in place. Doubling makes growth rare: a cache of 100 that needs 101 goes to 200,
        // or to maxPositions if that is lower.
        auto size = static_cast<std::size_t>(capacity) * static_cast<std::size_t>(config_.keyValueDim());
        for (auto& k : cache.keys) k.resize(size);
        for (auto& v : cache.values) v.resize(size);
        cache.capacity = capacity;
    }
    // A step of 0 would leave the loop below standing still.
    step = std::max(step, 1);
    for (std::size_t first = 0; first < tokens.size(); first += static_cast<std::size_t>(step)) {
        auto piece = tokens.subspan(first, std::min(tokens.size() - first, static_cast<std::size_t>(step)));
        if (auto error = forwardPiece(piece, cache, logits, cancelled)) return error;
    }
    return std::nullopt;
}

// Runs one token through the layers, using buffers kept in the cache so that a token seldom
// allocates. The cache must already have room for position; forward() sees to that.
void Qwen2Model::decodeStep(int token, Cache& cache, std::vector<float>& logits) const
{
    const int hidden = config_.hiddenSize;
    const int kvDim = config_.keyValueDim();
    const int inter = config_.intermediateSize;
    const int dim = config_.headDim();
    const int heads = config_.headCount;
    // With 14 heads and 2 key-value heads this is 7: heads 0 to 6 read the first key-value head, 7
    // to 13 the second.
    const int perGroup = config_.headCount / config_.keyValueHeadCount;
    const int position = cache.length;
    const int length = position + 1;
    const float scale = 1.0f / std::sqrt(static_cast<float>(dim));

    Scratch& s = cache.scratch;
    for (auto* buffer : {&s.x, &s.h, &s.q, &s.attended, &s.o}) buffer->resize(static_cast<std::size_t>(hidden));
    // Holds two results end to end, gate in the first half and up in the second.
    s.gate.resize(static_cast<std::size_t>(2 * inter));
    s.act.resize(static_cast<std::size_t>(inter));
    // Room for every head's scores up to the cache's capacity, so a growing text reallocates rarely.
    s.scores.resize(static_cast<std::size_t>(heads) * static_cast<std::size_t>(std::max(cache.capacity, length)));
    const std::size_t scoreStride = s.scores.size() / static_cast<std::size_t>(heads);
    float* x = s.x.data();
    embedding_.dequantize(token, token + 1, x);

    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const Layer& layer = layers_[l];
        const float* keys = cache.keys[l].data();
        const float* values = cache.values[l].data();
        // The new key and value are projected straight into their place in the cache, so the
        // attention below finds them beside the earlier ones.
        float* k = cache.keys[l].data() + static_cast<std::size_t>(position) * kvDim;
        float* v = cache.values[l].data() + static_cast<std::size_t>(position) * kvDim;
        rmsNorm(x, layer.inputNorm, config_.rmsNormEpsilon, hidden, s.h.data());
        project({&layer.q, &layer.k, &layer.v}, s.h.data(), {s.q.data(), k, v}, s);
        // Queries and keys are rotated, values are not. Earlier keys were rotated for their own
        // positions when they were stored, so only the new one is turned here.
        rope(s.q.data(), heads, position);
        rope(k, config_.keyValueHeadCount, position);

        // Each head has its own stretch of scores and of attended, so the workers need no lock. No
        // mask is needed either: the cache holds this token and those before it, nothing later.
        pool_->parallelFor(heads, 1, [&](std::int64_t begin, std::int64_t end) {
            for (auto head = begin; head < end; ++head) {
                float* scores = s.scores.data() + static_cast<std::size_t>(head) * scoreStride;
                const float* qh = s.q.data() + head * dim;
                const std::size_t offset = static_cast<std::size_t>(head / perGroup) * dim;
                for (int t = 0; t < length; ++t)
                    scores[t] = scale * dot(qh, keys + static_cast<std::size_t>(t) * kvDim + offset, dim);
                softmax(scores, length);
                float* out = s.attended.data() + head * dim;
                // axpy adds to its target, which still holds the previous layer's result.
                std::fill(out, out + dim, 0.0f);
                for (int t = 0; t < length; ++t) axpy(out, scores[t], values + static_cast<std::size_t>(t) * kvDim + offset, dim);
            }
        });
        project({&layer.o}, s.attended.data(), {s.o.data()}, s);
        for (int i = 0; i < hidden; ++i) x[i] += s.o[static_cast<std::size_t>(i)];

        rmsNorm(x, layer.postNorm, config_.rmsNormEpsilon, hidden, s.h.data());
        // Gate and up are multiplied together in the same pass, and their product lands in s.act,
        // the input of down.
        project({&layer.gate, &layer.up}, s.h.data(), {s.gate.data(), s.gate.data() + inter}, s, s.act.data());
        project({&layer.down}, s.act.data(), {s.o.data()}, s);
        for (int i = 0; i < hidden; ++i) x[i] += s.o[static_cast<std::size_t>(i)];
    }
    // Moved on only now that each layer holds this token's key and value.
    cache.length = length;
    outputLogits(x, logits, s);
}

// Runs several tokens at once, with the same steps as decodeStep(), to which a piece of one token
// is passed. Cancellation is asked for before the piece and before each layer. It leaves
// cache.length unchanged, so keys and values already written past it do not count and are
// overwritten by the next run.
Status Qwen2Model::forwardPiece(std::span<const int> tokens, Cache& cache, std::vector<float>& logits,
                                const CancelCheck& cancelled) const
{
    if (cancelled && cancelled()) return Error{"Cancelled."};
    if (tokens.size() == 1) {
        decodeStep(tokens[0], cache, logits);
        return std::nullopt;
    }
    const int count = static_cast<int>(tokens.size());
    const int hidden = config_.hiddenSize;
    const int kvDim = config_.keyValueDim();
    const int inter = config_.intermediateSize;
    const int dim = config_.headDim();
    const int heads = config_.headCount;
    const int perGroup = config_.headCount / config_.keyValueHeadCount;
    const int past = cache.length;
    const int length = past + count;
    const float scale = 1.0f / std::sqrt(static_cast<float>(dim));
    auto rows = [&](int width) { return std::vector<float>(static_cast<std::size_t>(count) * static_cast<std::size_t>(width)); };

    auto x = rows(hidden), h = rows(hidden), q = rows(hidden), k = rows(kvDim), v = rows(kvDim), attended = rows(hidden),
         o = rows(hidden), gate = rows(inter), up = rows(inter);
    for (int t = 0; t < count; ++t) embedding_.dequantize(tokens[static_cast<std::size_t>(t)], tokens[static_cast<std::size_t>(t)] + 1, x.data() + static_cast<std::size_t>(t) * hidden);

    for (std::size_t l = 0; l < layers_.size(); ++l) {
        if (cancelled && cancelled()) return Error{"Cancelled."};
        const Layer& layer = layers_[l];
        float* keys = cache.keys[l].data();
        float* values = cache.values[l].data();
        for (int t = 0; t < count; ++t)
            rmsNorm(x.data() + static_cast<std::size_t>(t) * hidden, layer.inputNorm, config_.rmsNormEpsilon, hidden,
                    h.data() + static_cast<std::size_t>(t) * hidden);
        gemm(h.data(), count, layer.q, q.data());
        // Keys and values go directly into the cache, behind the past tokens already there.
        gemm(h.data(), count, layer.k, keys + static_cast<std::size_t>(past) * kvDim);
        gemm(h.data(), count, layer.v, values + static_cast<std::size_t>(past) * kvDim);
        // With 100 tokens cached, the fourth of this piece is rotated for position 103.
        for (int t = 0; t < count; ++t) {
            rope(q.data() + static_cast<std::size_t>(t) * hidden, heads, past + t);
            rope(keys + static_cast<std::size_t>(past + t) * kvDim, config_.keyValueHeadCount, past + t);
        }
        pool_->parallelFor(heads, 1, [&](std::int64_t begin, std::int64_t end) {
            thread_local std::vector<float> scores;
            scores.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(length));
            for (auto head = begin; head < end; ++head) {
                const std::size_t offset = static_cast<std::size_t>(head / perGroup) * dim;
                // Scores of all the piece's tokens against all cached keys, for one head. The
                // strides, hidden for queries and kvDim for keys, step from token to token while
                // staying within the head's own dim columns.
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, count, length, dim, scale, q.data() + head * dim,
                            hidden, keys + offset, kvDim, 0.0f, scores.data(), length);
                for (int t = 0; t < count; ++t) {
                    float* row = scores.data() + static_cast<std::size_t>(t) * length;
                    // A token may attend to itself and what came before. With past = 10 and count
                    // = 4, row 1 sees columns 0 to 11 of 14. The softmax runs over those alone,
                    // and the zeros in the last two give later tokens no weight in the product
                    // below.
                    const int visible = past + t + 1;
                    std::fill(row + visible, row + length, 0.0f);
                    softmax(row, visible);
                }
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, count, dim, length, 1.0f, scores.data(), length,
                            values + offset, kvDim, 0.0f, attended.data() + head * dim, hidden);
            }
        });
        gemm(attended.data(), count, layer.o, o.data());
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += o[i];

        for (int t = 0; t < count; ++t)
            rmsNorm(x.data() + static_cast<std::size_t>(t) * hidden, layer.postNorm, config_.rmsNormEpsilon, hidden,
                    h.data() + static_cast<std::size_t>(t) * hidden);
        gemm(h.data(), count, layer.gate, gate.data());
        gemm(h.data(), count, layer.up, up.data());
        // The gating works element by element, so the rows of all tokens are treated as one flat
        // array, and the result replaces gate.
        pool_->parallelFor(static_cast<std::int64_t>(gate.size()), 4096, [&](std::int64_t begin, std::int64_t end) {
            for (auto i = begin; i < end; ++i)
                gate[static_cast<std::size_t>(i)] = silu(gate[static_cast<std::size_t>(i)]) * up[static_cast<std::size_t>(i)];
        });
        gemm(gate.data(), count, layer.down, o.data());
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += o[i];
    }
    cache.length = length;
    // Only the last token's scores are worked out, which spares the large output matrix a pass for
    // each of the others.
    outputLogits(x.data() + static_cast<std::size_t>(count - 1) * hidden, logits, cache.scratch);
    return std::nullopt;
}

} // namespace orvane::lm
