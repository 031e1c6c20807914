#pragma once

// Sizes and durations as the Pro model screens show them.

#include <cstdint>
#include <string>

namespace orvane {

struct ByteCountText {
    ByteCountText() = delete;

    // Decimal multiples, as file sizes are shown: "612 bytes", "15 KB", "884.6 MB", "1.97 GB".
    static std::string file(std::int64_t bytes);
    // Multiples of 1,024, as memory sizes are shown: "1.14 GB" for 1,228,000,000 bytes.
    static std::string memory(std::int64_t bytes);
    // Abbreviated, in seconds below a minute ("59s") and in whole minutes from then on ("5m").
    static std::string duration(double seconds);
};

} // namespace orvane
