/*
 * Checks the formulas that move the waveform bars and sweep a band of light across text. Time is
 * passed in as a plain number, so the results depend on no clock. The waveform is first held to
 * its bounds over many moments and bar counts, then compared with heights worked out from its
 * constants.
 */
#include "OrvaneCore/Presentation/LiveMotion.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

TEST(LiveWaveform, StaysBetweenTheStillAndThePeakHeight)
{
    for (std::size_t count : {1u, 2u, 5u, 9u}) {
        for (double t = 0; t < 6; t += 0.0137) {
            for (std::size_t i = 0; i < count; ++i) {
                const double h = LiveWaveform::barHeight(i, count, true, t);
                ASSERT_GE(h, 4.0);
                ASSERT_LE(h, 24.0);
            }
        }
    }
}

TEST(LiveWaveform, FollowsTheEnvelopeAndTheTwoWaves)
{
    struct Case {
        std::size_t index;
        std::size_t count;
        bool active;
        double time;
        double expected;
    };
    const double pi = std::acos(-1.0);
    // At a time where both waves peak for bar 0, the height is envelope × 20 + 4.
    const double peak = pi / 2 / 7.2; // fast at its top; slow close to it
    const double slow0 = (std::sin(2.1 * peak) + 1) * 0.5;
    // With five bars the outer one is 2 away from the middle and the divisor is 3, so its envelope
    // is 1 - 0.55 × 2 / 3, about 0.63. Each index shifts the fast wave by 0.9 and the slow one by
    // 0.45, hence sin(1.8) and sin(0.9) for bar 2.
    const Case cases[] = {
        {0, 5, false, 12.3, 4},
        {3, 0, true, 1.0, 4},
        {0, 1, true, peak, (0.65 + 0.35 * slow0) * 20 + 4}, // one bar: envelope 1
        {0, 5, true, peak, (1 - 0.55 * 2 / 3) * (0.65 + 0.35 * slow0) * 20 + 4},
        {2, 5, true, 0, (0.65 * 0.5 + 0.35 * 0.5) * 20 + 4 + 0.65 * 20 * 0.5 * std::sin(1.8) + 0.35 * 20 * 0.5 * std::sin(0.9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.count << " at " << c.time);
        EXPECT_NEAR(LiveWaveform::barHeight(c.index, c.count, c.active, c.time), c.expected, 1e-9);
    }
}

TEST(LiveWaveform, RowWidthCountsBarsAndGaps)
{
    EXPECT_EQ(LiveWaveform::rowWidth(0), 0);
    EXPECT_EQ(LiveWaveform::rowWidth(1), 3);
    // Five 3-point bars and four 3-point gaps: 15 + 12 = 27.
    EXPECT_EQ(LiveWaveform::rowWidth(5), 27);
}

TEST(ShimmeringText, SweepsFromBeforeTheTextToItsEndEveryPeriod)
{
    struct Case {
        double time;
        double width;
        double offset;
        double bandWidth;
    };
    // The offset is progress × (width + 120) - 120, so 0.7 s, half of the 1.4 s period, gives 0.5
    // × 420 - 120 = 90. The band is 0.35 of the width. A negative time wraps forwards: -0.35 s is
    // progress 0.75.
    const Case cases[] = {
        {0, 300, -120, 105},
        {0.7, 300, 90, 105},
        {1.4 * 1000 + 0.35, 300, 0.25 * 420 - 120, 105},
        {0.7, 100, 0.5 * 220 - 120, 60}, // narrow text keeps a 60-point band
        {-0.35, 300, 0.75 * 420 - 120, 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const auto band = ShimmeringText::band(c.time, c.width);
        EXPECT_NEAR(band.offset, c.offset, 1e-6);
        EXPECT_NEAR(band.width, c.bandWidth, 1e-9);
    }
    EXPECT_LT(ShimmeringText::progress(1.3999), 1.0);
    EXPECT_NEAR(ShimmeringText::progress(1.4), 0.0, 1e-9);
}

} // namespace
} // namespace orvane
