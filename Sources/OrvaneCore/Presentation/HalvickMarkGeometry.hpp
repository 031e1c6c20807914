#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Models/ScreenGeometry.hpp"

namespace orvane {

// The maker's mark, laid out in a canvas: a ring with a gap on the right, a blue disc and an orange dot
// in the gap. Canvas coordinates, y down; angles in degrees from the positive x axis, growing clockwise.
struct HalvickMarkGeometry {
    Point center;
    double unit = 0; // one 512th of the design square
    double ringRadius = 0;
    double ringWidth = 0;
    double ringStartDegrees = 19;
    double ringSweepDegrees = 322;
    Rgba ringColor;
    double discRadius = 0;
    Point discGradientStart; // the disc's bounding square, top-left to bottom-right
    Point discGradientEnd;
    Rgba discStartColor{0.145, 0.388, 0.922, 1};
    Rgba discEndColor{0.431, 0.659, 1.0, 1};
    Point dotCenter;
    double dotRadius = 0;
    Rgba dotColor{0.878, 0.545, 0.4, 1};

    static HalvickMarkGeometry in(Size canvas, ColorScheme scheme);
};

} // namespace orvane
