// The AVX-512 form of the quantised matrix-vector kernel, the loop a decoded token spends its time
// in. Only this file is built for those instructions, each function by its own target attribute,
// and nothing here runs unless the processor and the system reported them.

#include "OrvaneLM/WeightMatrix.hpp"

// GCC 12's AVX-512 headers pass an undefined register as the unused merge source of the
// unmasked intrinsics and then warn about it at -O3.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <algorithm>

#define ORVANE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,fma,f16c")))

namespace orvane::lm::kernels {
namespace {

// Up to 16 consecutive scales (or biases) of a row as floats; lanes past `count` are zero.
ORVANE_AVX512 inline __m512 loadGroups(const void* data, DType type, std::size_t first, int count)
{
    const auto mask = static_cast<__mmask16>((1u << count) - 1u);
    switch (type) {
    case DType::f16:
        return _mm512_cvtph_ps(_mm256_maskz_loadu_epi16(mask, static_cast<const std::uint16_t*>(data) + first));
    case DType::bf16:
        return _mm512_castsi512_ps(_mm512_slli_epi32(
            _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(mask, static_cast<const std::uint16_t*>(data) + first)), 16));
    default:
        return _mm512_maskz_loadu_ps(mask, static_cast<const float*>(data) + first);
    }
}

} // namespace

// R rows at once share the loads of the input. Each 16 packed bytes widen to 16 lanes holding a
// byte each: the low nibble (an even column) becomes a float by a table lookup, which takes the
// low four bits of each lane by itself, and the high nibble by a shift and a conversion. The two
// routes run on different execution ports, which a conversion alone would keep waiting on one.
template <int R>
ORVANE_AVX512 inline void quantizedRowBlock512(const std::uint8_t* packed, const void* scales, const void* biases,
                                              DType scaleType, int cols, int groupSize, const float* permuted,
                                              const float* groupSums, float* y)
{
    const int groups = cols / groupSize;
    const std::size_t rowBytes = static_cast<std::size_t>(cols / 2);
    const auto rowGroups = static_cast<std::size_t>(groups);
    const __m512 values = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512 total[R], biasTotal[R];
    for (int i = 0; i < R; ++i) total[i] = biasTotal[i] = _mm512_setzero_ps();
    for (int first = 0; first < groups; first += 16) {
        const int count = std::min(16, groups - first);
        const __m512 sums = loadGroups(groupSums, DType::f32, static_cast<std::size_t>(first), count);
        __m512 scale[R];
        for (int i = 0; i < R; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * rowGroups + static_cast<std::size_t>(first);
            scale[i] = loadGroups(scales, scaleType, at, count);
            biasTotal[i] = _mm512_fmadd_ps(loadGroups(biases, scaleType, at, count), sums, biasTotal[i]);
        }
        for (int lane = 0; lane < count; ++lane) {
            const int g = first + lane;
            __m512 acc[R][2];
            for (int i = 0; i < R; ++i) acc[i][0] = acc[i][1] = _mm512_setzero_ps();
            for (int block = g * groupSize; block < (g + 1) * groupSize; block += 32) {
                const __m512 even = _mm512_loadu_ps(permuted + block);
                const __m512 odd = _mm512_loadu_ps(permuted + block + 16);
                for (int i = 0; i < R; ++i) {
                    const __m512i bytes = _mm512_cvtepu8_epi32(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + rowBytes * i + block / 2)));
                    acc[i][0] = _mm512_fmadd_ps(_mm512_permutexvar_ps(bytes, values), even, acc[i][0]);
                    acc[i][1] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(bytes, 4)), odd, acc[i][1]);
                }
            }
            const __m512i pick = _mm512_set1_epi32(lane);
            for (int i = 0; i < R; ++i)
                total[i] = _mm512_fmadd_ps(_mm512_add_ps(acc[i][0], acc[i][1]), _mm512_permutexvar_ps(pick, scale[i]), total[i]);
        }
    }
    for (int i = 0; i < R; ++i) y[i] = _mm512_reduce_add_ps(total[i]) + _mm512_reduce_add_ps(biasTotal[i]);
}

ORVANE_AVX512 void quantizedRowsAvx512(const std::uint8_t* packed, const void* scales, const void* biases,
                                       DType scaleType, int cols, int groupSize, const float* permuted,
                                       const float* groupSums, int rows, float* y)
{
    const std::size_t rowBytes = static_cast<std::size_t>(cols / 2);
    const std::size_t rowScales = static_cast<std::size_t>(cols / groupSize) * dtypeSize(scaleType);
    int r = 0;
    for (; r + 4 <= rows; r += 4)
        quantizedRowBlock512<4>(packed + rowBytes * r, static_cast<const std::byte*>(scales) + rowScales * r,
                                static_cast<const std::byte*>(biases) + rowScales * r, scaleType, cols, groupSize,
                                permuted, groupSums, y + r);
    for (; r < rows; ++r)
        quantizedRowBlock512<1>(packed + rowBytes * r, static_cast<const std::byte*>(scales) + rowScales * r,
                                static_cast<const std::byte*>(biases) + rowScales * r, scaleType, cols, groupSize,
                                permuted, groupSums, y + r);
}

} // namespace orvane::lm::kernels
