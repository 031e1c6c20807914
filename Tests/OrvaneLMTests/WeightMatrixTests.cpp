/*
 * Multiplies quantised weight matrices by random vectors and compares the result with a plain sum
 * in double. Random weights go through quantize, the scales and biases are encoded in the case's
 * scale type, and a WeightMatrix is built over those buffers. The vector has to pass through
 * prepare before multiply can use it for a range of rows. The reference sums the dequantised
 * weights, so the loss from quantising itself does not count as an error.
 */
#include "OrvaneLM/WeightMatrix.hpp"

#include "KernelPaths.hpp"
#include "Support/ModelWriter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace orvane::lm {
namespace {

using namespace orvane::lm::testing;

class WeightMatrixKernels : public OnEveryKernelPath {};
ORVANE_ON_EVERY_KERNEL_PATH(WeightMatrixKernels);

// A quantised row range against the dot products of the weights it stands for, in double.
TEST_P(WeightMatrixKernels, MultipliesRowRangesAsTheDequantisedWeights)
{
    struct Case {
        const char* label;
        int rows, cols, groupSize;
        DType scaleType;
        int begin, end;
    };
    const Case cases[] = {
        {"one group of 32, f16", 5, 32, 32, DType::f16, 0, 5},
        {"groups of 64, bf16, a block of four and a tail", 11, 256, 64, DType::bf16, 1, 10},
        {"groups of 128, f32", 8, 384, 128, DType::f32, 0, 8},
        {"more groups than vector lanes", 6, 33 * 32, 32, DType::bf16, 2, 6},
        {"exactly sixteen groups, one row", 3, 16 * 64, 64, DType::f16, 1, 2},
    };
    for (const auto& c : cases) {
        // The seed comes from the shape, so a case can be repeated: 5 rows by 32 columns give 5 *
        // 7919 + 32 = 39627.
        std::mt19937 random(static_cast<std::uint32_t>(c.rows * 7919 + c.cols));
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::vector<float> weights(static_cast<std::size_t>(c.rows) * static_cast<std::size_t>(c.cols));
        for (auto& w : weights) w = uniform(random);
        std::vector<float> x(static_cast<std::size_t>(c.cols));
        for (auto& v : x) v = uniform(random) * 3.0f;
        auto q = quantize(weights, c.rows, c.cols, c.groupSize, c.scaleType);
        auto scales = encodeFloats(q.scales, c.scaleType);
        auto biases = encodeFloats(q.biases, c.scaleType);
        // A word-aligned copy, as the mapped file's tensors are.
        std::vector<std::uint32_t> packed(q.packed.size() / 4);
        // The division above drops a remainder, so the packed size must be a multiple of 4 or this
        // copy would write past the end.
        std::memcpy(packed.data(), q.packed.data(), q.packed.size());
        auto matrix = WeightMatrix::quantized(c.rows, c.cols, c.groupSize, packed.data(), scales.data(), biases.data(),
                                              c.scaleType);
        WeightMatrix::Input input;
        matrix.prepare(x.data(), input);
        // NAN makes a row that multiply leaves unwritten fail the comparison. Entry 0 belongs to
        // row begin, not to row 0.
        std::vector<float> y(static_cast<std::size_t>(c.end - c.begin), NAN);
        matrix.multiply(input, c.begin, c.end, y.data());
        for (int r = c.begin; r < c.end; ++r) {
            double expected = 0.0, magnitude = 0.0;
            for (int k = 0; k < c.cols; ++k) {
                const double term = static_cast<double>(q.dequantized[static_cast<std::size_t>(r) * c.cols + k]) * x[static_cast<std::size_t>(k)];
                expected += term;
                // Terms of opposite sign can cancel, so the tolerance follows the sum of their
                // sizes: 400 allows an error of 0.004.
                magnitude += std::fabs(term);
            }
            EXPECT_NEAR(y[static_cast<std::size_t>(r - c.begin)], expected, 1e-5 * std::max(1.0, magnitude))
                << c.label << ", row " << r;
        }
    }
}

} // namespace
} // namespace orvane::lm
