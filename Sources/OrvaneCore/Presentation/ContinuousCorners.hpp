#pragma once

#include "OrvaneCore/Models/ScreenGeometry.hpp"

#include <vector>

namespace orvane {

// One step of an outline: move, line, cubic curve (two control points, then the end) or close.
struct PathElement {
    enum class Kind { move, line, cubic, close };
    Kind kind = Kind::move;
    Point c1, c2, to;
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

// The outline of a rounded rectangle with continuous ("squircle") corners: each corner eases out of the
// straight edge over 1.6 × radius instead of meeting a quarter circle head on. `smoothing` 0 gives
// circular corners. Rectangles in y-down view coordinates; the radius shrinks to fit half the shorter side,
// and the smoothing yields first, so a capsule stays a capsule. Clockwise, starting on the top edge.
std::vector<PathElement> continuousRoundedRect(const Rect& rect, double radius, double smoothing = 0.6);

} // namespace orvane
