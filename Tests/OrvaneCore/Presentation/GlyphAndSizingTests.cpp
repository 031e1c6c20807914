/*
 * Checks two pure calculations that need no desktop: the layout of a five-bar glyph and the size
 * of the main window. The glyph tests fix one layout in an 18-point square, then vary the
 * amplitude and the rectangle. The sizing table covers the proportional result, its lower and
 * upper limits and the fallback for unusable frames.
 */
#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"
#include "OrvaneCore/Presentation/WindowSizing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

TEST(OrvaneGlyph, LaysOutTheFiveBarsOfTheDesign)
{
    const auto bars = OrvaneGlyph{1.0}.bars({{0, 0}, {18, 18}});
    const double lefts[] = {0.35, 4.15, 7.75, 11.35, 15.15};
    // Each top follows from centring its height on y = 9, such as 9 - 16.5 / 2 = 0.75, so both
    // arrays must change together.
    const double tops[] = {5.5, 3, 0.75, 3, 5.5};
    const double heights[] = {7, 12, 16.5, 12, 7};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bars[i].rect.minX(), lefts[i], 1e-9);
        EXPECT_NEAR(bars[i].rect.minY(), tops[i], 1e-9);
        EXPECT_NEAR(bars[i].rect.size.height, heights[i], 1e-9);
        EXPECT_DOUBLE_EQ(bars[i].rect.size.width, 2.5);
        EXPECT_DOUBLE_EQ(bars[i].cornerRadius, 1.25);
    }
}

TEST(OrvaneGlyph, ScalesHeightsButNeverBelowTheBarWidth)
{
    struct Case {
        double amplitude;
        double heights[5];
    };
    // Heights are the full ones times the amplitude, with the 2.5 bar width as the floor: at 0.3
    // the outer bar would be 7 × 0.3 = 2.1 and becomes 2.5.
    const Case cases[] = {
        {0.62, {4.34, 7.44, 10.23, 7.44, 4.34}},
        {0.0, {2.5, 2.5, 2.5, 2.5, 2.5}},
        {0.3, {2.5, 3.6, 4.95, 3.6, 2.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        const auto bars = OrvaneGlyph{c.amplitude}.bars({{0, 0}, {18, 18}});
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(bars[i].rect.size.height, c.heights[i], 1e-9);
            EXPECT_NEAR(bars[i].rect.midY(), 9, 1e-9); // centred on the middle line
        }
    }
}

TEST(OrvaneGlyph, SitsAtTheLeftOfAWideRectangle)
{
    const auto bars = OrvaneGlyph{1.0}.bars({{10, 20}, {36, 18}});
    EXPECT_NEAR(bars.front().rect.minX(), 10.35, 1e-9);
    EXPECT_NEAR(bars.back().rect.maxX(), 27.65, 1e-9);
    EXPECT_NEAR(bars[2].rect.midY(), 29, 1e-9);
}

TEST(WindowSizing, FitsTheVisibleFrame)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Size visible;
        Size expected;
    };
    // The proportional size is raised to at least 1040 × 680, then capped at the visible frame:
    // 1000 × 600 gives 720 × 480, which is raised and then cut back to 1000 × 600. A non-finite,
    // negative or 1-point side drops the whole frame and gives 1040 × 680.
    const Case cases[] = {
        {{1440, 875}, {1040, 700}},
        {{2560, 1415}, {1843, 1132}},
        {{1000, 600}, {1000, 600}},
        {{1, 900}, {1040, 680}},
        {{nan, 900}, {1040, 680}},
        {{1920, inf}, {1040, 680}},
        {{-5, -5}, {1040, 680}},
        // 0.72 × 1625 = 1170 exactly; 0.8 × 1001.875 = 801.5 rounds away from zero.
        {{1625, 1001.875}, {1170, 802}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible.width << " x " << c.visible.height);
        EXPECT_EQ(WindowSizing::size(c.visible), c.expected);
    }
    EXPECT_EQ(WindowSizing::mainWindowSize(std::nullopt), (Size{1040, 680}));
    EXPECT_EQ(WindowSizing::mainWindowSize(Size{2560, 1415}), (Size{1843, 1132}));
}

} // namespace
} // namespace orvane
