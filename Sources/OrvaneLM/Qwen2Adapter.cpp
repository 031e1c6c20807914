// Low-rank adapters over the decoder's linear layers.

#include "OrvaneLM/Qwen2Model.hpp"
#include "OrvaneLM/Qwen2Tensors.hpp"

#include <map>

namespace orvane::lm {

// Resolves a path such as "model.layers.12.mlp.up_proj" to the up matrix of layers_[12], and gives
// null for a name it cannot match. The pointer leads into layers_, so it holds only as long as
// that vector is not resized.
Qwen2Model::Linear* Qwen2Model::linearNamed(const std::string& path)
{
    static const std::string prefix = "model.layers.";
    if (path.rfind(prefix, 0) != 0) return nullptr;
    std::size_t at = prefix.size();
    std::size_t dot = path.find('.', at);
    // At most six digits, so the number stays below a million and cannot overflow an int before it
    // is compared with the layer count.
    if (dot == std::string::npos || dot == at || dot - at > 6) return nullptr;
    int layer = 0;
    for (std::size_t i = at; i < dot; ++i) {
        if (path[i] < '0' || path[i] > '9') return nullptr;
        layer = layer * 10 + (path[i] - '0');
    }
    // One layer has one spelling: "7" is accepted, "07" is not, so two tensor names cannot land on
    // the same matrix.
    if (path[at] == '0' && dot - at > 1) return nullptr;
    if (layer >= static_cast<int>(layers_.size())) return nullptr;
    auto& l = layers_[static_cast<std::size_t>(layer)];
    const std::map<std::string, Linear*> names = {
        {"self_attn.q_proj", &l.q}, {"self_attn.k_proj", &l.k}, {"self_attn.v_proj", &l.v}, {"self_attn.o_proj", &l.o},
        {"mlp.gate_proj", &l.gate}, {"mlp.up_proj", &l.up},     {"mlp.down_proj", &l.down},
    };
    auto it = names.find(path.substr(dot + 1));
    return it == names.end() ? nullptr : it->second;
}

// Works in two passes: the first checks the whole adapter and pairs its tensors, the second
// changes the model. An Error therefore leaves the previous adapter as it was.
Status Qwen2Model::applyAdapter(const SafeTensors& adapter, int rank, float scale)
{
    struct Pair {
        const TensorView* a = nullptr;
        const TensorView* b = nullptr;
    };
    std::map<Linear*, Pair> pairs;
    for (const auto& [name, view] : adapter.tensors()) {
        bool isA = name.ends_with(".lora_a");
        bool isB = name.ends_with(".lora_b");
        if (!isA && !isB) return Error{"The adapter's " + name + " is not a low-rank adapter weight."};
        // Seven characters is the length of ".lora_a" and of ".lora_b".
        Linear* linear = linearNamed(name.substr(0, name.size() - 7));
        if (!linear) return Error{"The adapter's " + name + " names no linear layer of the model."};
        // A is [inputs, rank] and B is [rank, outputs]: at rank 8, a matrix from 896 to 128 needs
        // [896, 8] and [8, 128].
        const int in = linear->weight.cols();
        const int out = linear->weight.rows();
        if (!isFloat(view.dtype) || !(isA ? hasShape(view, {in, rank}) : hasShape(view, {rank, out})))
            return Error{"The adapter's " + name + " has the shape " + shapeText(view) + ", not [" +
                         std::to_string(isA ? in : rank) + ", " + std::to_string(isA ? rank : out) + "] of floats."};
        (isA ? pairs[linear].a : pairs[linear].b) = &view;
    }
    for (const auto& [linear, pair] : pairs)
        if (!pair.a || !pair.b)
            return Error{"The adapter has " + std::string(pair.a ? pair.a->name : pair.b->name) + " without its partner."};
    if (pairs.empty()) return Error{"The adapter holds no weights."};

    // Cleared on all layers, not just those named by the new adapter, or a matrix it leaves out
    // would keep the old factors.
    for (auto& layer : layers_)
        for (Linear* linear : {&layer.q, &layer.k, &layer.v, &layer.o, &layer.gate, &layer.up, &layer.down}) {
            linear->loraA.clear();
            linear->loraB.clear();
            linear->rank = 0;
        }
    // A is transposed to rank x inputs, so that each of its rows lies together for the dot
    // products in project(). At rank 8, element c = 2, j = 3 moves from index 19 to 3 * inputs +
    // 2. B already lies row by row and is taken as it is.
    for (const auto& [linear, pair] : pairs) {
        const auto a = toFloats(*pair.a);
        const auto inputs = static_cast<std::size_t>(linear->weight.cols());
        const auto r = static_cast<std::size_t>(rank);
        linear->loraA.resize(a.size());
        for (std::size_t c = 0; c < inputs; ++c)
            for (std::size_t j = 0; j < r; ++j) linear->loraA[j * inputs + c] = a[c * r + j];
        linear->loraB = toFloats(*pair.b);
        linear->rank = rank;
        linear->loraScale = scale;
    }
    return std::nullopt;
}

} // namespace orvane::lm
