#include "OrvaneCore/Presentation/ContinuousCorners.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {
namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

struct Corner {
    Point at; // the rectangle's corner
    Point u;  // direction of the edge arriving at it
    Point v;  // direction of the edge leaving it
    Point map(double alongU, double alongV) const
    {
        return {at.x + alongU * u.x + alongV * v.x, at.y + alongU * u.y + alongV * v.y};
    }
};

// Lengths of one corner, in the corner's own frame: the edge is left p before the corner, eased in by a
// cubic, followed by an arc of the circle of radius r, and eased out symmetrically.
struct CornerShape {
    double r = 0, p = 0, a = 0, b = 0, c = 0, d = 0, arcDegrees = 90;
};

CornerShape cornerShape(double radius, double smoothing, double budget)
{
    CornerShape s;
    s.r = std::min(radius, budget);
    double xi = std::clamp(smoothing, 0.0, 1.0);
    if ((1 + xi) * s.r > budget)
        xi = std::max(0.0, budget / s.r - 1);
    s.p = std::min((1 + xi) * s.r, budget);
    s.arcDegrees = 90 * (1 - xi);
    const double arcChord = std::sin(radians(s.arcDegrees / 2)) * s.r * std::numbers::sqrt2;
    const double alpha = (90 - s.arcDegrees) / 2;
    const double tangentRun = s.r * std::tan(radians(alpha / 2));
    const double beta = 45 * xi;
    s.c = tangentRun * std::cos(radians(beta));
    s.d = s.c * std::tan(radians(beta));
    s.b = (s.p - arcChord - s.c - s.d) / 3;
    s.a = 2 * s.b;
    return s;
}

void appendCorner(std::vector<PathElement>& path, const Corner& k, const CornerShape& s)
{
    using K = PathElement::Kind;
    // Local frame: x along u measured from the corner (negative before it), y along v.
    const double x1 = -s.p + s.a + s.b + s.c;
    path.push_back({K::cubic, k.map(-s.p + s.a, 0), k.map(-s.p + s.a + s.b, 0), k.map(x1, s.d)});

    // The arc around the centre (−r, r), symmetric about the corner's diagonal, as one cubic.
    const double cx = -s.r, cy = s.r;
    const double start = std::atan2(s.d - cy, x1 - cx);
    const double sweep = radians(s.arcDegrees);
    const double end = start + sweep;
    const double handle = 4.0 / 3.0 * std::tan(sweep / 4) * s.r;
    const double ex = cx + s.r * std::cos(end), ey = cy + s.r * std::sin(end);
    path.push_back({K::cubic, k.map(x1 - handle * std::sin(start), s.d + handle * std::cos(start)),
                    k.map(ex + handle * std::sin(end), ey - handle * std::cos(end)), k.map(ex, ey)});

    path.push_back({K::cubic, k.map(0, s.p - s.a - s.b), k.map(0, s.p - s.a), k.map(0, s.p)});
}

} // namespace

std::vector<PathElement> continuousRoundedRect(const Rect& rect, double radius, double smoothing)
{
    using K = PathElement::Kind;
    std::vector<PathElement> path;
    const double w = rect.size.width, h = rect.size.height;
    if (!(w > 0) || !(h > 0))
        return path;
    const double budget = std::min(w, h) / 2;
    if (!(radius > 0)) {
        path.push_back({K::move, {}, {}, {rect.minX(), rect.minY()}});
        path.push_back({K::line, {}, {}, {rect.maxX(), rect.minY()}});
        path.push_back({K::line, {}, {}, {rect.maxX(), rect.maxY()}});
        path.push_back({K::line, {}, {}, {rect.minX(), rect.maxY()}});
        path.push_back({K::close, {}, {}, {}});
        return path;
    }
    const CornerShape s = cornerShape(radius, smoothing, budget);
    const Corner corners[] = {
        {{rect.maxX(), rect.minY()}, {1, 0}, {0, 1}},
        {{rect.maxX(), rect.maxY()}, {0, 1}, {-1, 0}},
        {{rect.minX(), rect.maxY()}, {-1, 0}, {0, -1}},
        {{rect.minX(), rect.minY()}, {0, -1}, {1, 0}},
    };
    path.push_back({K::move, {}, {}, {rect.minX() + s.p, rect.minY()}});
    for (const Corner& k : corners) {
        path.push_back({K::line, {}, {}, k.map(-s.p, 0)});
        appendCorner(path, k, s);
    }
    path.push_back({K::close, {}, {}, {}});
    return path;
}

} // namespace orvane
