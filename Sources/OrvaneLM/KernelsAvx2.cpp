// The AVX2/FMA/F16C forms of the hot loops. Only this file is built for those instructions, each
// function by its own target attribute, and nothing here runs unless the processor reported them.

#include "OrvaneLM/WeightMatrix.hpp"

#include <immintrin.h>

#include <cstring>

// The helpers need this attribute as well as the kernels: the compiler refuses to inline these
// intrinsics into a function whose target lacks the instructions.
#define ORVANE_AVX2 __attribute__((target("avx2,fma,f16c")))

namespace orvane::lm::kernels {
namespace {

// Folds the upper four lanes onto the lower four, then adds neighbours, then the two pairs. For 1
// to 8 the lanes become 6, 8, 10, 12, the pair sums 14 and 22, and the result 36.
ORVANE_AVX2 inline float horizontalSum(__m256 v)
{
    __m128 low = _mm256_castps256_ps128(v);
    __m128 high = _mm256_extractf128_ps(v, 1);
    low = _mm_add_ps(low, high);
    __m128 shuffled = _mm_movehdup_ps(low);
    __m128 sums = _mm_add_ps(low, shuffled);
    shuffled = _mm_movehl_ps(shuffled, sums);
    sums = _mm_add_ss(sums, shuffled);
    return _mm_cvtss_f32(sums);
}

// The index counts elements, not bytes. memcpy lets the data lie at any alignment, and a type
// other than the two 16-bit ones is read as a 32-bit float.
ORVANE_AVX2 inline float loadScale(const void* data, DType type, std::size_t index)
{
    std::uint16_t h;
    switch (type) {
    case DType::f16:
        std::memcpy(&h, static_cast<const std::byte*>(data) + 2 * index, 2);
        return _cvtsh_ss(h);
    case DType::bf16: {
        std::memcpy(&h, static_cast<const std::byte*>(data) + 2 * index, 2);
        // A bfloat16 is the upper half of a float's bits, so 0x3f80 becomes 0x3f800000, which is
        // 1.0.
        std::uint32_t bits = static_cast<std::uint32_t>(h) << 16;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    default: {
        float f;
        std::memcpy(&f, static_cast<const std::byte*>(data) + 4 * index, 4);
        return f;
    }
    }
}

} // namespace

// R rows at once: they share the loads of the input and give the processor R independent chains
// of multiply-adds, which one row alone leaves waiting on each other's latency.
template <int R>
ORVANE_AVX2 inline void quantizedRowBlock(const std::uint8_t* packed, const void* scales, const void* biases, DType scaleType,
                                          int cols, int groupSize, const float* permuted, const float* groupSums, float* y)
{
    // Each weight is q * scale + bias, so a group adds scale * sum(q * x) + bias * sum(x), and the
    // second sum comes ready in groupSums. With q = 3, 5, x = 2, 4, scale 0.5 and bias -1 that is
    // 0.5 * 26 - 6 = 7, the same as 0.5 * 2 + 1.5 * 4. cols must be a multiple of groupSize, and
    // groupSize a multiple of 32, or the loops would miss columns or run into the next group.
    const int groups = cols / groupSize;
    const std::size_t rowBytes = static_cast<std::size_t>(cols / 2);
    const __m128i nibble = _mm_set1_epi8(0x0f);
    __m256 total[R];
    float biasTotal[R];
    for (int i = 0; i < R; ++i) {
        total[i] = _mm256_setzero_ps();
        biasTotal[i] = 0.0f;
    }
    for (int g = 0; g < groups; ++g) {
        __m256 acc[R][2];
        for (int i = 0; i < R; ++i) acc[i][0] = acc[i][1] = _mm256_setzero_ps();
        // One step takes 32 columns, which are 16 packed bytes: block 64 starts at byte 32 of the
        // row.
        for (int block = g * groupSize; block < (g + 1) * groupSize; block += 32) {
            // Within each 32 columns the input must hold the 16 even columns first and the 16 odd
            // ones after them. The low nibbles can then meet x0 and x1, and the high nibbles x2
            // and x3, without being interleaved for every row.
            const float* even = permuted + block;
            const __m256 x0 = _mm256_loadu_ps(even), x1 = _mm256_loadu_ps(even + 8);
            const __m256 x2 = _mm256_loadu_ps(even + 16), x3 = _mm256_loadu_ps(even + 24);
            for (int i = 0; i < R; ++i) {
                __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + rowBytes * i + block / 2));
                __m128i low = _mm_and_si128(bytes, nibble);
                // There is no shift for single bytes, so 16-bit lanes are shifted and the mask
                // removes the bits that cross over: 0xB3A7 becomes 0x0B3A, then 0x0B0A.
                __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
                // The widening reads only the lower eight bytes, hence the byte shift by 8 for the
                // other half. Two accumulators per row keep two independent chains going.
                acc[i][0] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(low)), x0, acc[i][0]);
                acc[i][1] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(low, 8))), x1, acc[i][1]);
                acc[i][0] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(high)), x2, acc[i][0]);
                acc[i][1] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(high, 8))), x3, acc[i][1]);
            }
        }
        for (int i = 0; i < R; ++i) {
            // Scales and biases lie row after row, one per group: with 4 groups, row 2 and group 1
            // give index 9.
            std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(groups) + static_cast<std::size_t>(g);
            total[i] = _mm256_fmadd_ps(_mm256_add_ps(acc[i][0], acc[i][1]), _mm256_set1_ps(loadScale(scales, scaleType, at)),
                                       total[i]);
            biasTotal[i] += loadScale(biases, scaleType, at) * groupSums[g];
        }
    }
    for (int i = 0; i < R; ++i) y[i] = horizontalSum(total[i]) + biasTotal[i];
}

// Takes the rows in fours and the remainder singly, so 10 rows make two blocks of four and two of
// one. Both paths do the same sums per row.
ORVANE_AVX2 void quantizedRowsAvx2(const std::uint8_t* packed, const void* scales, const void* biases, DType scaleType,
                                   int cols, int groupSize, const float* permuted, const float* groupSums, int rows,
                                   float* y)
{
    const std::size_t rowBytes = static_cast<std::size_t>(cols / 2);
    // The element type is known only at run time, so the scale and bias pointers advance in bytes.
    const std::size_t rowScales = static_cast<std::size_t>(cols / groupSize) * dtypeSize(scaleType);
    int r = 0;
    for (; r + 4 <= rows; r += 4)
        quantizedRowBlock<4>(packed + rowBytes * r, static_cast<const std::byte*>(scales) + rowScales * r,
                             static_cast<const std::byte*>(biases) + rowScales * r, scaleType, cols, groupSize, permuted,
                             groupSums, y + r);
    for (; r < rows; ++r)
        quantizedRowBlock<1>(packed + rowBytes * r, static_cast<const std::byte*>(scales) + rowScales * r,
                             static_cast<const std::byte*>(biases) + rowScales * r, scaleType, cols, groupSize, permuted,
                             groupSums, y + r);
}

// Writes every weight as q * scale + bias into out, which must have room for rows * cols floats.
// Unlike the product kernels it keeps plain column order, so no permuted input is involved. The
// same limits on cols and groupSize hold.
ORVANE_AVX2 void dequantizeRowsAvx2(const std::uint8_t* packed, const void* scales, const void* biases, DType scaleType,
                                    int cols, int groupSize, int rows, float* out)
{
    const int groups = cols / groupSize;
    const __m128i nibble = _mm_set1_epi8(0x0f);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = packed + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols / 2);
        float* o = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
        for (int g = 0; g < groups; ++g) {
            std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(groups) + static_cast<std::size_t>(g);
            __m256 scale = _mm256_set1_ps(loadScale(scales, scaleType, at));
            __m256 bias = _mm256_set1_ps(loadScale(biases, scaleType, at));
            for (int c = g * groupSize; c < (g + 1) * groupSize; c += 32) {
                // A first byte of 0x52 gives 2 for column 0 and 5 for column 1; with scale 0.5 and
                // bias -1 they are stored as 0 and 1.5.
                __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c / 2));
                __m128i low = _mm_and_si128(bytes, nibble);
                __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
                // Interleave back to column order: byte k holds columns 2k (low) and 2k+1 (high).
                __m128i first = _mm_unpacklo_epi8(low, high);
                __m128i second = _mm_unpackhi_epi8(low, high);
                __m256 v0 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(first));
                __m256 v1 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(first, 8)));
                __m256 v2 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(second));
                __m256 v3 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(second, 8)));
                _mm256_storeu_ps(o + c, _mm256_fmadd_ps(v0, scale, bias));
                _mm256_storeu_ps(o + c + 8, _mm256_fmadd_ps(v1, scale, bias));
                _mm256_storeu_ps(o + c + 16, _mm256_fmadd_ps(v2, scale, bias));
                _mm256_storeu_ps(o + c + 24, _mm256_fmadd_ps(v3, scale, bias));
            }
        }
    }
}

// Sums in 16 separate lanes and adds them at the end, so rounding can differ slightly from a plain
// loop. For n = 37 the vectors cover 32 elements and the scalar loop the last 5; n = 0 gives 0.
ORVANE_AVX2 float dotAvx2(const float* a, const float* b, int n)
{
    __m256 acc0 = _mm256_setzero_ps();
    __m256 acc1 = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        acc0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), acc0);
        acc1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), acc1);
    }
    float sum = horizontalSum(_mm256_add_ps(acc0, acc1));
    for (; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// Adds s * b to a in place. Each element stands alone, so no accumulators are needed; for n = 20
// the vectors take 16 and the scalar loop 4.
ORVANE_AVX2 void axpyAvx2(float* a, float s, const float* b, int n)
{
    __m256 scale = _mm256_set1_ps(s);
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_ps(a + i, _mm256_fmadd_ps(scale, _mm256_loadu_ps(b + i), _mm256_loadu_ps(a + i)));
    for (; i < n; ++i) a[i] += s * b[i];
}

} // namespace orvane::lm::kernels
