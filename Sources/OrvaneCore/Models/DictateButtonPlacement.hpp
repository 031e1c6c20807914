#pragma once

#include "Base/JsonFwd.hpp"
#include "OrvaneCore/Models/ScreenGeometry.hpp"

#include <optional>
#include <vector>

namespace orvane {

// Where the user left the floating dictate button; no origin until it was moved. Points are the product's
// screen coordinates: origin at the lower left of the primary screen, y up; the origin is the button's
// lower-left corner.
struct DictateButtonPlacement {
    using Point = orvane::Point;

    std::optional<Point> origin;

    bool operator==(const DictateButtonPlacement&) const = default;

    static constexpr double defaultInset = 24;

    // 24 points in from the lower-right corner of the frame.
    static Point defaultOrigin(const Rect& frame, double buttonWidth);
    // The least move that keeps the button inside the frame; where it is larger, the frame's low edge wins.
    static Point clamp(Point point, Size size, const Rect& frame);
    // The stored origin clamped into the first frame its button overlaps, else the default place on the fallback.
    Point resolvedOrigin(Size buttonSize, const std::vector<Rect>& visibleFrames, const Rect& fallback) const;
};

// {"origin":[x,y]}, the key left out without an origin (or with one that is not finite); a missing or null
// origin reads as none, and an origin that is not two finite numbers does not decode.
Json toJson(const DictateButtonPlacement& placement);
bool decodeValue(const Json& value, DictateButtonPlacement& out);

} // namespace orvane
