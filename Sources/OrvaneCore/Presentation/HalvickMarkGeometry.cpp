/*
 * Scales a mark designed on a 512-unit square to the canvas, centred and sized by the shorter
 * side.
 */
#include "OrvaneCore/Presentation/HalvickMarkGeometry.hpp"

#include <algorithm>

namespace orvane {

HalvickMarkGeometry HalvickMarkGeometry::in(Size canvas, ColorScheme scheme)
{
    HalvickMarkGeometry g;
    const double side = std::max(0.0, std::min(canvas.width, canvas.height));
    g.unit = side / 512;
    g.center = {canvas.width / 2, canvas.height / 2};
    g.ringRadius = 132 * g.unit;
    g.ringWidth = 32 * g.unit;
    g.ringColor = scheme == ColorScheme::dark ? Rgba{0.957, 0.961, 0.969, 1} : Rgba{0.039, 0.055, 0.102, 1};
    g.discRadius = 96 * g.unit;
    g.discGradientStart = {g.center.x - g.discRadius, g.center.y - g.discRadius};
    g.discGradientEnd = {g.center.x + g.discRadius, g.center.y + g.discRadius};
    // The ring runs from 19 to 341 degrees, so its gap is centred on 0 degrees, where the dot
    // sits.
    g.dotCenter = {g.center.x + g.ringRadius, g.center.y};
    g.dotRadius = 34 * g.unit;
    return g;
}

} // namespace orvane
