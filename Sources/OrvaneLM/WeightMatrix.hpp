#pragma once

// A weight matrix as it lies in the mapped file: rows of MLX's 4-bit affine quantisation (eight
// values to a little-endian 32-bit word, and per group of columns a scale and a bias, so that
// w = scale * q + bias), or plain rows of f32, f16 or bf16.

#include "OrvaneLM/SafeTensors.hpp"

#include <cstdint>
#include <vector>

namespace orvane::lm {

enum class KernelPath { scalar, avx2, avx512 };

// The path the kernels take: the widest the processor and the system support (AVX-512 F/BW/VL,
// else AVX2 with FMA and F16C, else plain C++).
KernelPath kernelPath();
bool kernelPathSupported(KernelPath path);
const char* kernelPathName(KernelPath path);
// For tests and benchmarks that compare the paths; a path the processor lacks falls back to the
// widest one below it that it has.
void setKernelPath(KernelPath path);

// Takes a path for its life and puts the one before back, however the test or benchmark ends.
class KernelPathScope {
public:
    explicit KernelPathScope(KernelPath path) : saved_(kernelPath()) { setKernelPath(path); }
    ~KernelPathScope() { setKernelPath(saved_); }
    KernelPathScope(const KernelPathScope&) = delete;
    KernelPathScope& operator=(const KernelPathScope&) = delete;

private:
    KernelPath saved_;
};

class WeightMatrix {
public:
    enum class Kind { quantized, dense };

    static WeightMatrix quantized(int rows, int cols, int groupSize, const std::uint32_t* packed, const void* scales,
                                  const void* biases, DType scaleType);
    static WeightMatrix dense(int rows, int cols, const void* data, DType type);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    Kind kind() const { return kind_; }
    int groupSize() const { return groupSize_; }
    // Bytes of the file read for one pass over the matrix.
    std::size_t byteSize() const;

    // The input as the quantised kernels want it: per block of 32 columns the 16 even columns then
    // the 16 odd ones (the low and high nibbles of a byte), and the sum of every group.
    struct Input {
        std::vector<float> permuted;
        std::vector<float> groupSums;
        const float* plain = nullptr;
    };
    void prepare(const float* x, Input& input) const;
    // y[r - begin] = row r · x for the rows [begin, end).
    void multiply(const Input& input, int begin, int end, float* y) const;
    // The rows [begin, end) as floats, row-major.
    void dequantize(int begin, int end, float* out) const;

private:
    // Where the packed values, scales and biases of a row begin.
    struct QuantizedRows {
        const std::uint8_t* packed;
        const void* scales;
        const void* biases;
    };
    QuantizedRows quantizedRows(int first) const;

    Kind kind_ = Kind::dense;
    int rows_ = 0;
    int cols_ = 0;
    int groupSize_ = 0;
    const std::uint32_t* packed_ = nullptr;
    const void* scales_ = nullptr;
    const void* biases_ = nullptr;
    const void* data_ = nullptr;
    DType type_ = DType::f32;
};

namespace kernels {
// One quantised row against a prepared input; groups of the row's scale/bias type.
using QuantizedRowsFn = void (*)(const std::uint8_t* packed, const void* scales, const void* biases, DType scaleType,
                                 int cols, int groupSize, const float* permuted, const float* groupSums, int rows,
                                 float* y);
void quantizedRowsScalar(const std::uint8_t*, const void*, const void*, DType, int, int, const float*, const float*, int,
                         float*);
void quantizedRowsAvx2(const std::uint8_t*, const void*, const void*, DType, int, int, const float*, const float*, int,
                       float*);
void quantizedRowsAvx512(const std::uint8_t*, const void*, const void*, DType, int, int, const float*, const float*,
                         int, float*);
using DequantizeRowsFn = void (*)(const std::uint8_t* packed, const void* scales, const void* biases, DType scaleType,
                                  int cols, int groupSize, int rows, float* out);
void dequantizeRowsScalar(const std::uint8_t*, const void*, const void*, DType, int, int, int, float*);
void dequantizeRowsAvx2(const std::uint8_t*, const void*, const void*, DType, int, int, int, float*);
float dotAvx2(const float* a, const float* b, int n);
float dotScalar(const float* a, const float* b, int n);
// a += s * b
void axpyAvx2(float* a, float s, const float* b, int n);
void axpyScalar(float* a, float s, const float* b, int n);
} // namespace kernels

float dot(const float* a, const float* b, int n);
void axpy(float* a, float s, const float* b, int n);
float toFloat(const void* data, DType type, std::size_t index);

} // namespace orvane::lm
