/*
 * Turns byte counts and seconds into short display text. Both size functions go through one
 * routine and differ only in the base they pass, 1000 or 1024, so they share unit names and
 * rounding.
 */
#include "ZuvavUde/ByteCountText.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace orvane {

namespace {

// Zeros are trimmed only when there is a decimal point: "120", written with no decimals, stays
// whole instead of shrinking to "12".
std::string withDecimals(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // "1.50" reads as "1.5" and "2.00" as "2".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    return out;
}

std::string count(std::int64_t bytes, double base)
{
    static constexpr std::array<std::string_view, 5> units{"KB", "MB", "GB", "TB", "PB"};
    const bool negative = bytes < 0;
    const double magnitude = std::fabs(static_cast<double>(bytes));
    if (bytes == 0)
        return "Zero KB";
    // bytes is negated only when its magnitude is below the base, so the lowest 64-bit value,
    // which has no positive counterpart, is never negated.
    if (magnitude < base)
        return std::string(negative ? "-" : "") + std::to_string(negative ? -bytes : bytes)
            + (magnitude == 1 ? " byte" : " bytes");
    double value = magnitude / base;
    std::size_t unit = 0;
    // At base 1000, 1,970,000,000 enters as 1,970,000 KB, becomes 1,970 MB and stops at 1.97 GB.
    // The bound on unit keeps anything larger in PB.
    while (value >= base && unit + 1 < units.size()) {
        value /= base;
        ++unit;
    }
    // Kilobytes whole, megabytes to one place, larger units to two.
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    return std::string(negative ? "-" : "") + withDecimals(value, decimals) + " " + std::string(units[unit]);
}

} // namespace

std::string ByteCountText::file(std::int64_t bytes) { return count(bytes, 1000.0); }

std::string ByteCountText::memory(std::int64_t bytes) { return count(bytes, 1024.0); }

std::string ByteCountText::duration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return {};
    // Rounded down, so 59.9 gives "59s" and never "60s"; minutes round to the nearest, so 90 gives
    // "2m".
    if (seconds < 60)
        return std::to_string(static_cast<long long>(std::llround(std::floor(seconds)))) + "s";
    return std::to_string(static_cast<long long>(std::llround(seconds / 60.0))) + "m";
}

} // namespace orvane
