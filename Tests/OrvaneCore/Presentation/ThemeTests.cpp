/*
 * Checks the numbers behind the app's look without drawing anything: colours, sizes, spring timing
 * and path elements are computed and compared. The look functions take a size, a state or a colour
 * scheme and return plain values, so the tests call them and read the fields of the result. Where
 * a measure scales or is clamped, a table of cases runs through ordinary and extreme inputs. The
 * corner tests treat the outline as geometry and examine bounds, closure and tangents through the
 * points stored in its elements. The tests share no mutable state here, so they need no particular
 * order.
 */
#include "OrvaneCore/Presentation/ContinuousCorners.hpp"
#include "OrvaneCore/Presentation/HalvickMarkGeometry.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

// Lengths are fixed fractions of the size: 0.5 for the horizontal padding, 0.22 for the vertical,
// 0.35 for the corner radius and 0.7 for the glow. Size 30 thus gives 15, 6.6, 10.5 and 21.
// Products such as 13 × 0.22 are not exact in binary, so the comparisons tolerate a few units in
// the last place.
TEST(KeyChipLook, ProportionsFollowTheSize)
{
    struct Case {
        double size, padX, padY, radius, glow;
    } cases[] = {{20, 10, 4.4, 7, 14}, {13, 6.5, 2.86, 4.55, 9.1}, {30, 15, 6.6, 10.5, 21}};
    for (const auto& c : cases) {
        const auto look = keyChipLook(c.size, 1);
        EXPECT_DOUBLE_EQ(look.horizontalPadding, c.padX) << c.size;
        EXPECT_DOUBLE_EQ(look.verticalPadding, c.padY) << c.size;
        EXPECT_DOUBLE_EQ(look.cornerRadius, c.radius) << c.size;
        EXPECT_DOUBLE_EQ(look.glowRadius, c.glow) << c.size;
        EXPECT_EQ(look.font, (FontSpec{c.size, FontWeight::medium, FontDesign::rounded}));
    }
}

TEST(KeyChipLook, LitAndUnlitStatesAndTheWayBetween)
{
    const Rgba accent = OrvaneBrand::accent;
    const auto lit = keyChipLook(20, 1);
    EXPECT_EQ(lit.fill, accent);
    EXPECT_EQ(lit.border, accent);
    EXPECT_EQ(lit.borderWidth, 2);
    EXPECT_EQ(lit.text, OrvaneTheme::white);
    EXPECT_DOUBLE_EQ(lit.glow.alpha, 0.7);

    const auto unlit = keyChipLook(20, 0);
    EXPECT_EQ(unlit.fill, accent.withAlpha(0.18));
    EXPECT_EQ(unlit.border, accent.withAlpha(0.35));
    EXPECT_EQ(unlit.borderWidth, 1);
    EXPECT_EQ(unlit.text, accent);
    EXPECT_EQ(unlit.glow.alpha, 0);

    // Halfway, the values are linear mixes of the two ends: border (1 + 2) / 2 = 1.5, glow alpha
    // (0 + 0.7) / 2 = 0.35. Unclamped, the progress of 1.08 below would give a border of 2.08.
    const auto half = keyChipLook(20, 0.5);
    EXPECT_DOUBLE_EQ(half.borderWidth, 1.5);
    EXPECT_DOUBLE_EQ(half.glow.alpha, 0.35);
    // A spring overshoots; the look never leaves the range between the two states.
    EXPECT_EQ(keyChipLook(20, 1.08).borderWidth, 2);
}

TEST(KeyChipSpring, SettlesQuicklyWithoutLargeOvershoot)
{
    const double settle = springSettleTime(0.1, 0.85);
    EXPECT_GT(settle, 0.05);
    EXPECT_LT(settle, 0.3);
    EXPECT_EQ(springProgress(0, 0.1, 0.85), 0);
    EXPECT_NEAR(springProgress(settle, 0.1, 0.85), 1, 0.001);
    // Sampled every 0.001 up to the settle time, the curve has to pass 1 yet stay under 1.01, an
    // overshoot of less than one per cent.
    double peak = 0;
    for (double t = 0; t < settle; t += 0.001)
        peak = std::max(peak, springProgress(t, 0.1, 0.85));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.01);
}

TEST(Palette, CardsAndPanelsFollowTheSchemeAndTheHeroDoesNot)
{
    // These literals repeat the palette, so a deliberate change of a colour there has to be made
    // here as well.
    EXPECT_EQ(OrvaneTheme::cardFill(ColorScheme::dark), (Rgba{0.078, 0.094, 0.149, 1}));
    EXPECT_EQ(OrvaneTheme::cardStroke(ColorScheme::dark), (Rgba{1, 1, 1, 0.08}));
    EXPECT_EQ(OrvaneTheme::cardFill(ColorScheme::light), (Rgba{1, 1, 1, 1}));
    EXPECT_EQ(OrvaneTheme::cardStroke(ColorScheme::light), (Rgba{0, 0, 0, 0.07}));
    EXPECT_EQ(OrvaneTheme::insetFill(ColorScheme::light), (Rgba{0.957, 0.961, 0.969, 1}));
    EXPECT_EQ(OrvaneTheme::insetFill(ColorScheme::dark), (Rgba{0.106, 0.125, 0.188, 1}));
}

TEST(ButtonLooks, SolidAndLightInEveryState)
{
    const Rgba accent = OrvaneBrand::accent;
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        EXPECT_EQ(solidButtonLook(true, false, scheme).fill, accent);
        EXPECT_EQ(solidButtonLook(true, true, scheme).fill, accent.withAlpha(0.82));
        EXPECT_EQ(solidButtonLook(true, true, scheme).label, OrvaneTheme::white);
        const auto disabled = solidButtonLook(false, false, scheme);
        EXPECT_EQ(disabled.label, OrvaneTheme::secondary(scheme));
        // The fill scales the secondary colour's own alpha instead of replacing it: a secondary at
        // alpha 0.5 would give 0.09, not 0.18.
        EXPECT_DOUBLE_EQ(disabled.fill.alpha, OrvaneTheme::secondary(scheme).alpha * 0.18);
    }
    EXPECT_EQ(solidButtonLook(true, false, ColorScheme::light).horizontalPadding, 18);
    EXPECT_EQ(solidButtonLook(true, false, ColorScheme::light).verticalPadding, 9);
    EXPECT_EQ(lightButtonLook(false).fill, OrvaneTheme::white.withAlpha(0.94));
    EXPECT_EQ(lightButtonLook(true).fill, OrvaneTheme::white.withAlpha(0.82));
    EXPECT_EQ(lightButtonLook(true).label, OrvaneTheme::heroStart);
    EXPECT_EQ(lightButtonLook(true).horizontalPadding, 16);
}

TEST(SectionTabLook, OnlyTheSelectedTabIsPrimaryAndUnderlined)
{
    const auto selected = sectionTabLook(true, ColorScheme::dark);
    EXPECT_EQ(selected.font.weight, FontWeight::medium);
    EXPECT_EQ(selected.title, OrvaneTheme::primary(ColorScheme::dark));
    EXPECT_EQ(selected.underline, OrvaneTheme::primary(ColorScheme::dark));
    const auto other = sectionTabLook(false, ColorScheme::dark);
    EXPECT_EQ(other.font.weight, FontWeight::regular);
    EXPECT_EQ(other.title, OrvaneTheme::secondary(ColorScheme::dark));
    // The unselected underline is pinned by its alpha alone; its other channels are free to
    // change.
    EXPECT_EQ(other.underline.alpha, 0);
}

// The content is the column less 64, never below 0: a page of 1200 caps at 900 and leaves 836,
// while 50 − 64 = −14 becomes 0.
TEST(SectionPageMetrics, ColumnIsAtMost900WideWithItsPaddingInside)
{
    struct Case {
        double page, column, content;
    } cases[] = {{1200, 900, 836}, {900, 900, 836}, {640, 640, 576}, {50, 50, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SectionPageMetrics::columnWidth(c.page), c.column) << c.page;
        EXPECT_EQ(SectionPageMetrics::contentWidth(c.page), c.content) << c.page;
    }
}

TEST(HalvickMark, LaidOutInTheCentredDesignSquare)
{
    const auto g = HalvickMarkGeometry::in({200, 100}, ColorScheme::light);
    EXPECT_EQ(g.center, (Point{100, 50}));
    EXPECT_DOUBLE_EQ(g.ringRadius, 25.78125);
    EXPECT_DOUBLE_EQ(g.ringWidth, 6.25);
    EXPECT_DOUBLE_EQ(g.discRadius, 18.75);
    EXPECT_DOUBLE_EQ(g.dotRadius, 6.640625);
    // The dot is centred one ring radius to the right of the middle, 100 + 25.78125. The disc's
    // gradient starts one disc radius back on both axes, at 100 − 18.75 and 50 − 18.75.
    EXPECT_EQ(g.dotCenter, (Point{125.78125, 50}));
    EXPECT_EQ(g.discGradientStart, (Point{81.25, 31.25}));
    EXPECT_EQ(g.ringColor, (Rgba{0.039, 0.055, 0.102, 1}));

    const auto dark = HalvickMarkGeometry::in({200, 100}, ColorScheme::dark);
    EXPECT_EQ(dark.ringColor, (Rgba{0.957, 0.961, 0.969, 1}));
    // The scheme recolours the ring, while the disc's start colour and the dot keep theirs.
    EXPECT_EQ(dark.discStartColor, g.discStartColor);
    EXPECT_EQ(dark.dotColor, g.dotColor);
}

// The outline's points, ends and control points alike.
std::vector<Point> pointsOf(const std::vector<PathElement>& path)
{
    std::vector<Point> points;
    for (const auto& e : path) {
        if (e.kind == PathElement::Kind::cubic) {
            points.push_back(e.c1);
            points.push_back(e.c2);
        }
        // A close element adds no point of its own, so its end is left out.
        if (e.kind != PathElement::Kind::close)
            points.push_back(e.to);
    }
    return points;
}

TEST(ContinuousCorners, OutlineStaysInsideAndClosesOnItself)
{
    struct Case {
        Rect rect;
        // The edge run is the smaller of (1 + smoothing) × radius and half the shorter side. The
        // card gets 1.6 × 18 = 28.8, under its limit of 50; the capsule's 1.6 × 14 = 22.4 is cut
        // to 28 / 2 = 14.
        double radius, smoothing, edgeRun;
    } cases[] = {
        {{{10, 20}, {200, 100}}, 18, 0.6, 28.8}, // a card: the corner takes 1.6 × radius of each edge
        {{{0, 0}, {100, 28}}, 14, 0.6, 14},      // a capsule: the smoothing gives way to the radius
        {{{0, 0}, {60, 60}}, 12, 0, 12},         // circular corners take exactly the radius
        {{{0, 0}, {30, 30}}, 100, 0.6, 15},      // a radius larger than the box shrinks to fit
    };
    for (const auto& c : cases) {
        const auto path = continuousRoundedRect(c.rect, c.radius, c.smoothing);
        ASSERT_EQ(path.front().kind, PathElement::Kind::move);
        EXPECT_NEAR(path.front().to.x, c.rect.minX() + c.edgeRun, 1e-9);
        EXPECT_EQ(path.back().kind, PathElement::Kind::close);
        // A cubic Bézier curve stays within the convex hull of its ends and control points, so
        // finding all of them inside the rectangle proves it for the whole curve without sampling.
        for (const Point& p : pointsOf(path)) {
            EXPECT_GE(p.x, c.rect.minX() - 1e-9);
            EXPECT_LE(p.x, c.rect.maxX() + 1e-9);
            EXPECT_GE(p.y, c.rect.minY() - 1e-9);
            EXPECT_LE(p.y, c.rect.maxY() + 1e-9);
        }
        // The last corner ends where the outline began.
        const Point end = path[path.size() - 2].to;
        EXPECT_NEAR(end.x, path.front().to.x, 1e-9);
        EXPECT_NEAR(end.y, path.front().to.y, 1e-9);
    }
}

TEST(ContinuousCorners, ArcMeetsTheEasingCurvesWithoutAJump)
{
    const Rect rect{{0, 0}, {200, 100}};
    const auto path = continuousRoundedRect(rect, 20);
    // move, then per corner: line, ease in, arc, ease out.
    ASSERT_EQ(path.size(), 1u + 4 * 4 + 1);
    // Element 0 is the move and element 1 the first edge, so 2 to 4 are the three curves of the
    // first corner.
    const auto& easeIn = path[2];
    const auto& arc = path[3];
    const auto& easeOut = path[4];
    // The arc's handles continue the tangents of the curves it joins.
    const auto cross = [](Point a, Point b, Point c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    // The cross product is twice the signed area of the triangle of its three points. Zero puts
    // the handle, the joint and the next handle on one line, so the outline has no kink there.
    EXPECT_NEAR(cross(easeIn.c2, easeIn.to, arc.c1), 0, 1e-6);
    EXPECT_NEAR(cross(arc.c2, arc.to, easeOut.c1), 0, 1e-6);
    // The corner ends 1.6 × 20 = 32 along the right-hand edge, which also pins the default
    // smoothing at 0.6.
    EXPECT_NEAR(easeOut.to.x, 200, 1e-9);
    EXPECT_NEAR(easeOut.to.y, 32, 1e-9);
    // Circular corners are a quarter circle: the arc's midpoint lies on the circle.
    const auto circular = continuousRoundedRect(rect, 20, 0);
    const auto& quarter = circular[3];
    // The arc starts where the element before it ends, so its first point is read from there.
    const Point from = circular[2].to;
    // A cubic at its halfway parameter weighs its four points 1/8, 3/8, 3/8 and 1/8. The circle it
    // is held against has its centre at (180, 20), one radius in from both edges.
    const double mx = 0.125 * (from.x + 3 * quarter.c1.x + 3 * quarter.c2.x + quarter.to.x);
    const double my = 0.125 * (from.y + 3 * quarter.c1.y + 3 * quarter.c2.y + quarter.to.y);
    EXPECT_NEAR(std::hypot(mx - 180, my - 20), 20, 0.01);
    EXPECT_NEAR(from.x, 180, 1e-9);
    EXPECT_NEAR(from.y, 0, 1e-9);
    EXPECT_NEAR(quarter.to.x, 200, 1e-9);
    EXPECT_NEAR(quarter.to.y, 20, 1e-9);
}

TEST(ContinuousCorners, DegenerateBoxes)
{
    // A box without width yields no elements at all, so a caller has to test for an empty path
    // before reading its first element.
    EXPECT_TRUE(continuousRoundedRect({{0, 0}, {0, 10}}, 4).empty());
    const auto square = continuousRoundedRect({{0, 0}, {10, 10}}, 0);
    // A zero radius drops the corner curves: five elements, against eighteen for the rounded box
    // above.
    EXPECT_EQ(square.size(), 5u);
}

} // namespace
} // namespace orvane
