/*
 * Type and shape tests on a tensor view, its shape as text for error messages, and a copy of its
 * elements as floats.
 */
#pragma once

// What the loader and the adapter check of the tensors they take from a file.

#include "OrvaneLM/SafeTensors.hpp"
#include "OrvaneLM/WeightMatrix.hpp"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace orvane::lm {

inline bool isFloat(DType type) { return type == DType::f32 || type == DType::f16 || type == DType::bf16; }

inline bool hasShape(const TensorView& view, std::initializer_list<std::int64_t> shape)
{
    // Comparing both ranges to their ends makes the rank count too: [8] does not match [8, 1].
    return std::equal(view.shape.begin(), view.shape.end(), shape.begin(), shape.end());
}

inline std::string shapeText(const TensorView& view)
{
    std::string text = "[";
    for (std::size_t i = 0; i < view.shape.size(); ++i) text += (i ? ", " : "") + std::to_string(view.shape[i]);
    return text + "]";
}

// Callers test isFloat first; the copy owns its memory and outlives the file.
inline std::vector<float> toFloats(const TensorView& view)
{
    std::vector<float> out(static_cast<std::size_t>(view.elementCount()));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = toFloat(view.data.data(), view.dtype, i);
    return out;
}

} // namespace orvane::lm
