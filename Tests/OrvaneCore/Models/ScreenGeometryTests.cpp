#include "OrvaneCore/Models/ScreenGeometry.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ScreenGeometry, FlipsRectanglesAgainstThePrimaryScreenHeight)
{
    struct Case {
        Rect product;
        double primaryHeight;
        Rect desktop;
    };
    const Case cases[] = {
        // A window touching the bottom of an 800 pt screen sits at the desktop's bottom edge.
        {{{100, 0}, {200, 50}}, 800, {{100, 750}, {200, 50}}},
        // The overlay's rule: 96 pt above the bottom of the visible frame.
        {{{540, 96}, {200, 60}}, 800, {{540, 644}, {200, 60}}},
        // A screen stacked above the primary one has negative desktop y.
        {{{0, 800}, {1280, 1024}}, 800, {{0, -1024}, {1280, 1024}}},
        {{{-1920, 0}, {1920, 1080}}, 1080, {{-1920, 0}, {1920, 1080}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenGeometry::toDesktop(c.product, c.primaryHeight), c.desktop);
        EXPECT_EQ(ScreenGeometry::toProduct(c.desktop, c.primaryHeight), c.product);
    }
}

TEST(ScreenGeometry, ConvertsWindowCornersBothWays)
{
    const Size button{56, 56};
    const Point topLeft = ScreenGeometry::desktopTopLeft({1200, 24}, button, 800);
    EXPECT_EQ(topLeft, (Point{1200, 720}));
    EXPECT_EQ(ScreenGeometry::productOrigin(topLeft, button, 800), (Point{1200, 24}));
}

TEST(ScreenGeometry, IntersectionNeedsAPositiveArea)
{
    const Rect screen{{0, 0}, {100, 100}};
    EXPECT_TRUE(screen.intersects({{90, 90}, {56, 56}}));
    EXPECT_FALSE(screen.intersects({{100, 0}, {56, 56}}));
    EXPECT_FALSE(screen.intersects({{10, 10}, {0, 5}}));
}

} // namespace
} // namespace orvane
