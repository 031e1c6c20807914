#pragma once

// The two clock-driven motions that show work in progress: the travelling waveform and the band
// that sweeps across shimmering text. Both depend on the time alone, so views shown at the same
// moment move in step; the time is seconds since the reference date (2001-01-01 UTC).

#include <cstddef>

namespace orvane {

struct LiveWaveform {
    LiveWaveform() = delete;

    static constexpr double barWidth = 3;
    static constexpr double barSpacing = 3;
    static constexpr double stillHeight = 4;
    // At most this many frames a second.
    static constexpr double framesPerSecond = 30;

    // Between 4 and 24 points; 4 when inactive.
    static double barHeight(std::size_t index, std::size_t count, bool active, double time);
    // Width of a row of `count` bars with their gaps.
    static double rowWidth(std::size_t count);
};

struct ShimmeringText {
    ShimmeringText() = delete;

    static constexpr double period = 1.4;
    static constexpr double lead = 120;
    static constexpr double highlightOpacity = 0.95;

    // Where the bright band lies, measured from the text's leading edge.
    struct Band {
        double offset = 0;
        double width = 0;
    };
    // Fraction of the sweep in [0, 1), restarting every 1.4 s.
    static double progress(double time);
    static Band band(double time, double textWidth);
};

} // namespace orvane
