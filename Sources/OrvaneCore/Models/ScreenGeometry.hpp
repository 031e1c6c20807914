#pragma once

// Screen geometry in the product's own space and its one conversion to the desktop's.
//
// The product places floating windows in bottom-left, y-up coordinates whose origin is the
// bottom-left corner of the primary screen (stored placements use them). X11 and Qt measure from
// the top-left corner of the primary screen, y down. Every conversion between the two goes through
// `ScreenGeometry`, so the overlay, the dictate button and the hint agree on where things are.

#include <algorithm>
#include <cmath>

namespace orvane {

struct Point {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr double minX() const { return origin.x; }
    constexpr double minY() const { return origin.y; }
    constexpr double maxX() const { return origin.x + size.width; }
    constexpr double maxY() const { return origin.y + size.height; }
    constexpr double midX() const { return origin.x + size.width * 0.5; }
    constexpr double midY() const { return origin.y + size.height * 0.5; }
    constexpr bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }

    // Overlap with a positive area; touching edges do not count.
    constexpr bool intersects(const Rect& other) const
    {
        return !isEmpty() && !other.isEmpty() && minX() < other.maxX() && other.minX() < maxX() &&
               minY() < other.maxY() && other.minY() < maxY();
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct ScreenGeometry {
    ScreenGeometry() = delete;

    // The same rectangle in the other space; the conversion is its own inverse. primaryHeight is the
    // height of the primary screen, whose bottom edge is y = 0 in product space.
    static constexpr Rect flipped(const Rect& rect, double primaryHeight)
    {
        return {{rect.origin.x, primaryHeight - rect.origin.y - rect.size.height}, rect.size};
    }
    static constexpr Rect toDesktop(const Rect& productRect, double primaryHeight)
    {
        return flipped(productRect, primaryHeight);
    }
    static constexpr Rect toProduct(const Rect& desktopRect, double primaryHeight)
    {
        return flipped(desktopRect, primaryHeight);
    }

    // The desktop top-left corner of a window whose product bottom-left corner is `origin`.
    static constexpr Point desktopTopLeft(Point origin, Size size, double primaryHeight)
    {
        return toDesktop({origin, size}, primaryHeight).origin;
    }
    // The product bottom-left corner of a window whose desktop top-left corner is `topLeft`.
    static constexpr Point productOrigin(Point topLeft, Size size, double primaryHeight)
    {
        return toProduct({topLeft, size}, primaryHeight).origin;
    }
};

} // namespace orvane
