#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"

#include <algorithm>

namespace orvane {

namespace {

struct BarDesign {
    double centre;
    double height;
};

// In eighteenths of the drawing square.
constexpr std::array<BarDesign, 5> design{{{1.6, 7.0}, {5.4, 12.0}, {9.0, 16.5}, {12.6, 12.0}, {16.4, 7.0}}};
constexpr double barWidth = 2.5;

} // namespace

std::array<OrvaneGlyph::Bar, 5> OrvaneGlyph::bars(const Rect& rect) const
{
    const double unit = std::min(rect.size.width, rect.size.height) / 18.0;
    const double width = barWidth * unit;
    std::array<Bar, 5> result{};
    for (std::size_t i = 0; i < design.size(); ++i) {
        // A bar never gets shorter than it is wide, so amplitude 0 leaves round dots.
        const double height = std::max(design[i].height * unit * amplitude, width);
        const double x = rect.minX() + design[i].centre * unit - width / 2;
        const double y = rect.midY() - height / 2;
        result[i] = {{{x, y}, {width, height}}, width / 2};
    }
    return result;
}

} // namespace orvane
