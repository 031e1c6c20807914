#pragma once

// The product's glyph: five rounded bars of a sound level, highest in the middle, whose heights
// follow one amplitude. Views fill these bars; the tray icon, the hint and the launcher icon draw them.

#include "OrvaneCore/Models/ScreenGeometry.hpp"

#include <array>

namespace orvane {

struct OrvaneGlyph {
    // A bar to fill: a rounded rectangle with corners of `cornerRadius`.
    struct Bar {
        Rect rect = {};
        double cornerRadius = 0;
        friend bool operator==(const Bar&, const Bar&) = default;
    };

    // 1 is full height; 0 leaves dots as wide as the bars.
    double amplitude = 1.0;

    static constexpr double idleAmplitude = 0.62;
    static constexpr double listeningAmplitude = 1.0;
    static constexpr double hintAmplitude = 0.82;

    // The bars laid out from the left edge of `rect` over 18 units of min(width, height) / 18,
    // centred vertically. Symmetric about the middle line, so it holds for y-up and y-down alike.
    std::array<Bar, 5> bars(const Rect& rect) const;
};

} // namespace orvane
