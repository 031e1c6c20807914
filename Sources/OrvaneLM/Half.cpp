#include "OrvaneLM/Half.hpp"

#include <cmath>

namespace orvane::lm {

std::uint16_t floatToF16(float f)
{
    auto bits = std::bit_cast<std::uint32_t>(f);
    std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    if (std::isnan(f)) return static_cast<std::uint16_t>(sign | 0x7e00u);
    float magnitude = std::fabs(f);
    if (magnitude >= 65520.0f) return static_cast<std::uint16_t>(sign | 0x7c00u);
    if (magnitude < 6.103515625e-05f) {
        // Subnormal range: a multiple of 2^-24, rounded to nearest even by rint.
        auto units = static_cast<std::uint16_t>(std::nearbyint(magnitude * 16777216.0f));
        return static_cast<std::uint16_t>(sign | units);
    }
    std::uint32_t exponent = ((bits >> 23) & 0xffu) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7fffffu;
    std::uint32_t half = exponent << 10 | mantissa >> 13;
    std::uint32_t rest = mantissa & 0x1fffu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;  // may carry into the exponent, as it should
    return static_cast<std::uint16_t>(sign | half);
}

} // namespace orvane::lm
