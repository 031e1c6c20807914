// Loading a Qwen2 decoder: every tensor the configuration implies is found, checked for shape
// and type, and kept as a view into the mapped files.

#include "OrvaneLM/Qwen2Model.hpp"
#include "OrvaneLM/Qwen2Tensors.hpp"

#include <cblas.h>

#include <cmath>

namespace orvane::lm {
namespace {

// Looks a tensor up by name across all the model's files, so the functions below need not know
// which file holds it.
class TensorIndex {
public:
    explicit TensorIndex(const std::vector<SafeTensors>& files) : files_(files) {}

    // The files are asked in order and the first match wins, so a name present in two files
    // resolves to the earlier one. The pointer leads into that file's own table and is null when
    // no file has the name.
    const TensorView* find(const std::string& name) const
    {
        for (const auto& file : files_)
            if (const auto* view = file.find(name)) return view;
        return nullptr;
    }

private:
    // Borrowed, so the vector must outlive the index and stay unchanged while the index is in use.
    const std::vector<SafeTensors>& files_;
};

// Copies a one-dimensional tensor out of the file, widening whichever float type it has, so the
// result does not depend on the map. Norm weights and biases come through here, while matrices
// stay in the file.
Result<std::vector<float>> vectorNamed(const TensorIndex& index, const std::string& name, int size)
{
    const auto* view = index.find(name);
    if (!view) return Error{"The weights lack " + name + "."};
    if (!isFloat(view->dtype) || !hasShape(*view, {size}))
        return Error{name + " has the shape " + shapeText(*view) + " or type " + dtypeName(view->dtype) + ", not [" +
                     std::to_string(size) + "] of floats."};
    return toFloats(*view);
}

// Chooses the storage form from the names present: a lone `.weight` is a dense float matrix, and
// one accompanied by `.scales` and `.biases` is quantised. Either way the result is built from
// pointers into the mapped data, which is why the model has to keep its files.
Result<WeightMatrix> matrixNamed(const TensorIndex& index, const std::string& path, int rows, int cols, int groupSize)
{
    const auto* weight = index.find(path + ".weight");
    if (!weight) return Error{"The weights lack " + path + ".weight."};
    const auto* scales = index.find(path + ".scales");
    const auto* biases = index.find(path + ".biases");
    if (!scales && !biases) {
        if (!isFloat(weight->dtype) || !hasShape(*weight, {rows, cols}))
            return Error{path + ".weight has the shape " + shapeText(*weight) + " or type " + dtypeName(weight->dtype) +
                         ", not [" + std::to_string(rows) + ", " + std::to_string(cols) + "] of floats."};
        return WeightMatrix::dense(rows, cols, weight->data.data(), weight->dtype);
    }
    if (!scales || !biases) return Error{path + " has scales or biases but not both."};
    // Each row has one scale and one bias per group of columns, so a partial group would have
    // none. With 896 columns and groups of 64, a row has 14 of each.
    if (cols % groupSize != 0) return Error{path + " has " + std::to_string(cols) + " columns, not whole groups."};
    const int groups = cols / groupSize;
    // Eight columns share one 32-bit word, which leaves four bits apiece: 896 columns take 112
    // words a row.
    if (weight->dtype != DType::u32 || !hasShape(*weight, {rows, cols / 8}))
        return Error{path + ".weight has the shape " + shapeText(*weight) + ", not the packed [" + std::to_string(rows) +
                     ", " + std::to_string(cols / 8) + "] of U32."};
    // The scales go first, so their own type is established before the biases are compared with
    // it. The two must agree because the matrix is given a single type for both.
    for (const auto* part : {scales, biases})
        if (!isFloat(part->dtype) || part->dtype != scales->dtype || !hasShape(*part, {rows, groups}))
            return Error{part->name + " has the shape " + shapeText(*part) + ", not [" + std::to_string(rows) + ", " +
                         std::to_string(groups) + "] of floats like the scales."};
    return WeightMatrix::quantized(rows, cols, groupSize, reinterpret_cast<const std::uint32_t*>(weight->data.data()),
                                   scales->data.data(), biases->data.data(), scales->dtype);
}

} // namespace

// Returns at the first missing or mismatched tensor with an error naming it, and the partly built
// model is freed with its pointer.
Result<std::unique_ptr<Qwen2Model>> Qwen2Model::load(const ModelConfig& config, std::vector<SafeTensors> files,
                                                     std::shared_ptr<ThreadPool> pool)
{
    // OpenBLAS runs inside our workers, one product per worker, never with threads of its own.
    openblas_set_num_threads(1);
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Qwen2Model> model(new Qwen2Model());
    model->loadedPool_ = std::move(pool);
    // The products go through the raw pointer, which setThreadPool may redirect; loadedPool_ only
    // keeps this first pool alive.
    model->pool_ = model->loadedPool_.get();
    model->config_ = config;
    model->files_ = std::move(files);
    // Built over the model's own vector, since the parameter has just been moved from.
    TensorIndex index(model->files_);
    const int hidden = config.hiddenSize;
    const int kv = config.keyValueDim();
    const int inter = config.intermediateSize;
    const int group = config.groupSize;

    auto embedding = matrixNamed(index, "model.embed_tokens", config.vocabularySize, hidden, group);
    if (!embedding) return Error{embedding.error()};
    model->embedding_ = embedding.value();
    // With tied embeddings `lm_head` is never looked up, even if a file contains it.
    if (config.tiedEmbeddings) {
        model->output_ = model->embedding_;
    } else {
        auto head = matrixNamed(index, "lm_head", config.vocabularySize, hidden, group);
        if (!head) return Error{head.error()};
        model->output_ = head.value();
    }
    auto norm = vectorNamed(index, "model.norm.weight", hidden);
    if (!norm) return Error{norm.error()};
    model->finalNorm_ = std::move(norm.value());

    for (int i = 0; i < config.layerCount; ++i) {
        const std::string prefix = "model.layers." + std::to_string(i) + ".";
        Layer layer;
        // One row of the table that drives the checks below. The pointer aims into the local
        // layer, so it must be filled before that layer is moved into the model.
        struct Spec {
            Linear* linear;
            const char* name;
            int rows, cols;
            bool bias;
        };
        // Rows are outputs and columns inputs, which is why down_proj reverses the sizes of the
        // other two feed-forward matrices. Only the query, key and value projections require a
        // bias, with one entry per output row.
        Spec specs[] = {
            {&layer.q, "self_attn.q_proj", hidden, hidden, true},   {&layer.k, "self_attn.k_proj", kv, hidden, true},
            {&layer.v, "self_attn.v_proj", kv, hidden, true},       {&layer.o, "self_attn.o_proj", hidden, hidden, false},
            {&layer.gate, "mlp.gate_proj", inter, hidden, false},   {&layer.up, "mlp.up_proj", inter, hidden, false},
            {&layer.down, "mlp.down_proj", hidden, inter, false},
        };
        for (const auto& spec : specs) {
            auto matrix = matrixNamed(index, prefix + spec.name, spec.rows, spec.cols, group);
            if (!matrix) return Error{matrix.error()};
            spec.linear->weight = matrix.value();
            if (spec.bias) {
                auto bias = vectorNamed(index, prefix + spec.name + ".bias", spec.rows);
                if (!bias) return Error{bias.error()};
                spec.linear->bias = std::move(bias.value());
            }
        }
        auto inputNorm = vectorNamed(index, prefix + "input_layernorm.weight", hidden);
        if (!inputNorm) return Error{inputNorm.error()};
        auto postNorm = vectorNamed(index, prefix + "post_attention_layernorm.weight", hidden);
        if (!postNorm) return Error{postNorm.error()};
        layer.inputNorm = std::move(inputNorm.value());
        layer.postNorm = std::move(postNorm.value());
        model->layers_.push_back(std::move(layer));
    }

    // One rotary frequency per pair of head dimensions: theta to the power -2i / headDim. With
    // theta 10000 and a head of 64, entry 0 is 1 and entry 16 is 0.01. The power is taken in
    // double and narrowed only when stored.
    const int half = config.headDim() / 2;
    for (int i = 0; i < half; ++i)
        model->inverseFrequencies_.push_back(
            static_cast<float>(std::pow(static_cast<double>(config.ropeTheta), -2.0 * i / config.headDim())));
    return model;
}

} // namespace orvane::lm
