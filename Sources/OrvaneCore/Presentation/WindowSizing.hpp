#pragma once

// The main window's first size, from the visible part of the screen it opens on.

#include "OrvaneCore/Models/ScreenGeometry.hpp"

#include <optional>

namespace orvane {

struct WindowSizing {
    WindowSizing() = delete;

    static constexpr Size minimumSize{1040, 680};
    static constexpr double widthFraction = 0.72;
    static constexpr double heightFraction = 0.8;

    // 72 % by 80 % of the visible size, rounded, at least the minimum, at most the visible size;
    // the minimum itself when a side is not a finite number above 1.
    static Size size(Size visible);
    // The size for the primary screen's visible frame, or the minimum when there is no screen.
    static Size mainWindowSize(std::optional<Size> primaryVisible);
};

} // namespace orvane
