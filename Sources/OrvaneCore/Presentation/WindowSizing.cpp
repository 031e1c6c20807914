/*
 * Derives the window's size from the screen's visible area, falling back to a fixed minimum.
 */
#include "OrvaneCore/Presentation/WindowSizing.hpp"

#include <algorithm>
#include <cmath>

namespace orvane {

Size WindowSizing::size(Size visible)
{
    const auto usable = [](double side) { return std::isfinite(side) && side > 1; };
    if (!usable(visible.width) || !usable(visible.height)) {
        return minimumSize;
    }
    // std::round rounds halves away from zero.
    double width = std::round(widthFraction * visible.width);
    double height = std::round(heightFraction * visible.height);
    // The visible size is applied last, so it wins over the minimum: 1024 wide gives 737, raised
    // to 1040, then cut to 1024.
    width = std::min(std::max(width, minimumSize.width), visible.width);
    height = std::min(std::max(height, minimumSize.height), visible.height);
    return {width, height};
}

Size WindowSizing::mainWindowSize(std::optional<Size> primaryVisible)
{
    return primaryVisible ? size(*primaryVisible) : minimumSize;
}

} // namespace orvane
