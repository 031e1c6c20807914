/*
 * Computes matrix-vector products and float rows straight from weights in 4-bit quantised or plain
 * form, without owning the weight memory. The processor is probed once, and the chosen kernel path
 * is a process-wide atomic that the products and vector helpers read at each call. For a quantised
 * matrix, prepare first rearranges the input vector and sums its groups; multiply can then run
 * over any range of rows with that shared input. Dense rows are used in place when possible and
 * converted to float otherwise.
 */
#include "OrvaneLM/WeightMatrix.hpp"

#include "OrvaneLM/Half.hpp"

#include <atomic>
#if defined(__x86_64__)
#include <cpuid.h>
#endif
#include <cstring>

namespace orvane::lm {
namespace {

#if defined(__x86_64__)
// Whether the system saves the register state the bits of XCR0 name across switches.
bool systemSaves(unsigned bits)
{
    // xgetbv is an invalid instruction unless the system has enabled it, so callers must first see
    // the OSXSAVE bit from CPUID. The tested bits all lie in the low half.
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & bits) == bits;
}
#endif

bool detect(KernelPath path)
{
#if defined(__x86_64__)
    if (path == KernelPath::scalar) return true;
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool fma = c & (1u << 12), osSaves = c & (1u << 27), f16c = c & (1u << 29);
    // The order matters: systemSaves runs only once osSaves is known to be true. The mask 0x6
    // covers the SSE and AVX register state.
    if (!fma || !osSaves || !f16c || !systemSaves(0x6)) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool avx2 = b & (1u << 5);
    if (path == KernelPath::avx2) return avx2;
    const bool avx512 = (b & (1u << 16)) && (b & (1u << 30)) && (b & (1u << 31));  // F, BW, VL
    // The opmask and the upper halves and upper sixteen of the vector registers.
    return avx2 && avx512 && systemSaves(0xe6);
#else
    return path == KernelPath::scalar;
#endif
}

KernelPath widestSupported(KernelPath path)
{
    // Steps down by enum value, so KernelPath must stay ordered from narrowest to widest. With
    // AVX2 but no AVX-512, 2 becomes 1 and the loop stops; scalar always ends it.
    while (path != KernelPath::scalar && !kernelPathSupported(path))
        path = static_cast<KernelPath>(static_cast<int>(path) - 1);
    return path;
}

std::atomic<KernelPath>& chosenPath()
{
    // Set on first use to the widest supported path, so no start-up call is needed.
    static std::atomic<KernelPath> path{widestSupported(KernelPath::avx512)};
    return path;
}

} // namespace

bool kernelPathSupported(KernelPath path)
{
    // Indexed by enum value, so the entries must follow the order of KernelPath. The probes run
    // once, at the first call.
    static const bool supported[] = {true, detect(KernelPath::avx2), detect(KernelPath::avx512)};
    return supported[static_cast<int>(path)];
}

const char* kernelPathName(KernelPath path)
{
    switch (path) {
    case KernelPath::scalar: return "scalar";
    case KernelPath::avx2: return "AVX2";
    case KernelPath::avx512: return "AVX-512";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// Relaxed order is enough because no other data is published through this value.
KernelPath kernelPath() { return chosenPath().load(std::memory_order_relaxed); }

// The request is narrowed before it is stored, so the dispatching code can call a kernel without
// testing support again.
void setKernelPath(KernelPath path) { chosenPath().store(widestSupported(path), std::memory_order_relaxed); }

// The index counts elements, not bytes. Copying with memcpy permits data at any alignment, and
// types other than the two 16-bit ones are read as 32-bit floats.
float toFloat(const void* data, DType type, std::size_t index)
{
    switch (type) {
    case DType::f16: {
        std::uint16_t h;
        std::memcpy(&h, static_cast<const std::byte*>(data) + 2 * index, 2);
        return f16ToFloat(h);
    }
    case DType::bf16: {
        std::uint16_t h;
        std::memcpy(&h, static_cast<const std::byte*>(data) + 2 * index, 2);
        return bf16ToFloat(h);
    }
    default: {
        float f;
        std::memcpy(&f, static_cast<const std::byte*>(data) + 4 * index, 4);
        return f;
    }
    }
}

// Stores the pointers without copying, so the memory behind them must outlive the matrix. Here
// type_ describes the scales and biases, not the packed values.
WeightMatrix WeightMatrix::quantized(int rows, int cols, int groupSize, const std::uint32_t* packed, const void* scales,
                                     const void* biases, DType scaleType)
{
    WeightMatrix m;
    m.kind_ = Kind::quantized;
    m.rows_ = rows;
    m.cols_ = cols;
    m.groupSize_ = groupSize;
    m.packed_ = packed;
    m.scales_ = scales;
    m.biases_ = biases;
    m.type_ = scaleType;
    return m;
}

// Also borrows its data; type_ is the type of the elements themselves.
WeightMatrix WeightMatrix::dense(int rows, int cols, const void* data, DType type)
{
    WeightMatrix m;
    m.kind_ = Kind::dense;
    m.rows_ = rows;
    m.cols_ = cols;
    m.data_ = data;
    m.type_ = type;
    return m;
}

std::size_t WeightMatrix::byteSize() const
{
    auto cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
    if (kind_ == Kind::dense) return cells * dtypeSize(type_);
    // Two cells share a byte, and each group adds a scale and a bias. For 2 rows of 64 columns in
    // groups of 32 with f16 scales, that is 64 + 2 * 4 * 2 = 80 bytes.
    return cells / 2 + 2 * (cells / static_cast<std::size_t>(groupSize_)) * dtypeSize(type_);
}

void WeightMatrix::prepare(const float* x, Input& input) const
{
    // Only the pointer is kept, so x must stay alive and unchanged while a dense multiply uses
    // this input.
    input.plain = x;
    if (kind_ != Kind::quantized) return;
    input.permuted.resize(static_cast<std::size_t>(cols_));
    // Works in whole blocks, so a quantised matrix needs a column count divisible by 32. Column 5
    // is the odd one with k = 2 and lands in slot 16 + 2 = 18.
    for (int block = 0; block < cols_; block += 32)
        for (int k = 0; k < 16; ++k) {
            input.permuted[static_cast<std::size_t>(block + k)] = x[block + 2 * k];
            input.permuted[static_cast<std::size_t>(block + 16 + k)] = x[block + 2 * k + 1];
        }
    // assign also clears old sums, so an Input can be reused. The sums let a kernel add bias *
    // sum(x) per group instead of applying the bias to each weight, as the sum of (s * q + b) * x
    // is s * sum(q * x) + b * sum(x).
    input.groupSums.assign(static_cast<std::size_t>(cols_ / groupSize_), 0.0f);
    for (int c = 0; c < cols_; ++c) input.groupSums[static_cast<std::size_t>(c / groupSize_)] += x[c];
}

WeightMatrix::QuantizedRows WeightMatrix::quantizedRows(int first) const
{
    const auto row = static_cast<std::size_t>(first);
    // Bytes of scales per row, and equally of biases. With 64 columns, groups of 32 and f16, row 3
    // begins 96 bytes into the packed values and 12 bytes into the scales.
    const std::size_t scaleRow = static_cast<std::size_t>(cols_ / groupSize_) * dtypeSize(type_);
    return {reinterpret_cast<const std::uint8_t*>(packed_) + static_cast<std::size_t>(cols_) / 2 * row,
            static_cast<const std::byte*>(scales_) + scaleRow * row, static_cast<const std::byte*>(biases_) + scaleRow * row};
}

// The input must have been prepared by a matrix of the same kind and shape. Results start at y[0]
// whatever begin is, so separate row ranges can be computed into separate outputs.
void WeightMatrix::multiply(const Input& input, int begin, int end, float* y) const
{
    if (begin >= end) return;
    if (kind_ == Kind::quantized) {
        const KernelPath path = kernelPath();
        auto fn = path == KernelPath::avx512 ? kernels::quantizedRowsAvx512
                  : path == KernelPath::avx2 ? kernels::quantizedRowsAvx2
                                             : kernels::quantizedRowsScalar;
        auto rows = quantizedRows(begin);
        fn(rows.packed, rows.scales, rows.biases, type_, cols_, groupSize_, input.permuted.data(), input.groupSums.data(),
           end - begin, y);
        return;
    }
    // Each thread has its own buffer, so threads can multiply different ranges at once, and its
    // storage is kept between calls.
    thread_local std::vector<float> row;
    row.resize(static_cast<std::size_t>(cols_));
    for (int r = begin; r < end; ++r) {
        // Rows are read in place only if they are aligned f32; anything else is first converted
        // into the buffer.
        if (type_ == DType::f32 && reinterpret_cast<std::uintptr_t>(data_) % alignof(float) == 0) {
            y[r - begin] = dot(static_cast<const float*>(data_) + static_cast<std::size_t>(r) * cols_, input.plain, cols_);
            continue;
        }
        dequantize(r, r + 1, row.data());
        y[r - begin] = dot(row.data(), input.plain, cols_);
    }
}

void WeightMatrix::dequantize(int begin, int end, float* out) const
{
    if (begin >= end) return;
    if (kind_ == Kind::quantized) {
        // A prompt's products are OpenBLAS's; the AVX2 dequantiser serves the AVX-512 path too.
        auto fn = kernelPath() != KernelPath::scalar ? kernels::dequantizeRowsAvx2 : kernels::dequantizeRowsScalar;
        auto rows = quantizedRows(begin);
        fn(rows.packed, rows.scales, rows.biases, type_, cols_, groupSize_, end - begin, out);
        return;
    }
    std::size_t first = static_cast<std::size_t>(begin) * static_cast<std::size_t>(cols_);
    std::size_t count = static_cast<std::size_t>(end - begin) * static_cast<std::size_t>(cols_);
    if (type_ == DType::f32) {
        // A byte copy, so unlike the direct product in multiply it needs no alignment check.
        std::memcpy(out, static_cast<const float*>(data_) + first, count * sizeof(float));
        return;
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = toFloat(data_, type_, first + i);
}

namespace kernels {

void quantizedRowsScalar(const std::uint8_t* packed, const void* scales, const void* biases, DType scaleType, int cols,
                         int groupSize, const float* permuted, const float* groupSums, int rows, float* y)
{
    const int groups = cols / groupSize;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = packed + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols / 2);
        float total = 0.0f;
        for (int g = 0; g < groups; ++g) {
            float acc = 0.0f;
            // Each block of 32 columns takes 16 bytes, so the group size must be a multiple of 32.
            // Byte k holds column 2k in its low nibble and 2k + 1 in its high one, matching the
            // even and odd halves that prepare laid out.
            for (int block = g * groupSize; block < (g + 1) * groupSize; block += 32) {
                const std::uint8_t* bytes = row + block / 2;
                const float* even = permuted + block;
                const float* odd = even + 16;
                for (int k = 0; k < 16; ++k)
                    acc += static_cast<float>(bytes[k] & 0xf) * even[k] + static_cast<float>(bytes[k] >> 4) * odd[k];
            }
            // Scales and biases run on from row to row, counted from the first row passed in: with
            // 2 groups per row, group 1 of row 3 is entry 7.
            std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(groups) + static_cast<std::size_t>(g);
            total += toFloat(scales, scaleType, at) * acc + toFloat(biases, scaleType, at) * groupSums[g];
        }
        y[r] = total;
    }
}

void dequantizeRowsScalar(const std::uint8_t* packed, const void* scales, const void* biases, DType scaleType, int cols,
                          int groupSize, int rows, float* out)
{
    const int groups = cols / groupSize;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = packed + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols / 2);
        float* o = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
        for (int g = 0; g < groups; ++g) {
            std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(groups) + static_cast<std::size_t>(g);
            float scale = toFloat(scales, scaleType, at);
            float bias = toFloat(biases, scaleType, at);
            // Writes two columns per byte. Byte 0x53 holds 3 and then 5; with scale 0.5 and bias
            // -1 they become 0.5 and 1.5.
            for (int c = g * groupSize; c < (g + 1) * groupSize; c += 2) {
                std::uint8_t byte = row[c / 2];
                o[c] = scale * static_cast<float>(byte & 0xf) + bias;
                o[c + 1] = scale * static_cast<float>(byte >> 4) + bias;
            }
        }
    }
}

float dotScalar(const float* a, const float* b, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

void axpyScalar(float* a, float s, const float* b, int n)
{
    for (int i = 0; i < n; ++i) a[i] += s * b[i];
}

} // namespace kernels

float dot(const float* a, const float* b, int n)
{
    // There is no separate AVX-512 version, so both wide paths share the AVX2 one.
    return kernelPath() != KernelPath::scalar ? kernels::dotAvx2(a, b, n) : kernels::dotScalar(a, b, n);
}

void axpy(float* a, float s, const float* b, int n)
{
    if (kernelPath() != KernelPath::scalar) kernels::axpyAvx2(a, s, b, n);
    else kernels::axpyScalar(a, s, b, n);
}

} // namespace orvane::lm
