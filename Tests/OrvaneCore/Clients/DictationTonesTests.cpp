#include "OrvaneCore/Clients/DictationTones.hpp"
#include "OrvaneCore/Features/HandsFreeStop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace orvane {
namespace {

// The chime written out sample by sample: each note's contribution where it sounds.
float referenceSample(std::int64_t k, double rate, double f1, double f2)
{
    const auto n = static_cast<std::int64_t>(0.075 * rate);
    const auto s = static_cast<std::int64_t>((0.075 - 0.025) * rate);
    auto note = [&](double f, std::int64_t i) -> float {
        if (i < 0 || i >= n)
            return 0.0f;
        const double p = double(i) / double(n);
        const double t = double(i) / rate;
        double env = 0;
        if (p > 0 && p < 1)
            env = p < 0.08 ? p / 0.08 : (1 - (p - 0.08) / 0.92) * std::exp(-4.5 * ((p - 0.08) / 0.92));
        const double w = f * 6.283185307179586;
        return static_cast<float>((std::sin(t * (w * 2)) * 0.18 + std::sin(w * t)) * env) * 0.16f;
    };
    float value = 0.0f;
    value += note(f1, k);
    value += note(f2, k - s);
    return value;
}

struct ToneCase {
    double rate;
    std::size_t frames;
    std::int64_t noteLength;
    std::int64_t secondOffset;
};

class DictationTonesAtRate : public ::testing::TestWithParam<ToneCase> {};

TEST_P(DictationTonesAtRate, everyCueMatchesTheArithmeticSampleBySample)
{
    const auto c = GetParam();
    ASSERT_EQ(static_cast<std::int64_t>(0.075 * c.rate), c.noteLength);
    ASSERT_EQ(static_cast<std::int64_t>((0.075 - 0.025) * c.rate), c.secondOffset);
    struct Cue {
        SoundCue cue;
        double first;
        double second;
    };
    for (auto [cue, first, second] : {Cue{SoundCue::listeningBegan, 880.0, 1318.51},
                                      Cue{SoundCue::listeningEnded, 1318.51, 880.0},
                                      Cue{SoundCue::needsAttention, 880.0, 440.0}}) {
        SCOPED_TRACE(std::string(rawValue(cue)));
        const auto samples = DictationTones::samples(cue, c.rate);
        ASSERT_EQ(samples.size(), c.frames);
        EXPECT_EQ(samples[0], 0.0f);
        for (std::size_t k = 0; k < samples.size(); ++k)
            ASSERT_EQ(samples[k], referenceSample(std::int64_t(k), c.rate, first, second)) << "sample " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DictationTonesAtRate,
                         ::testing::Values(ToneCase{16000, 2000, 1200, 799}, ToneCase{44100, 5512, 3307, 2205},
                                           ToneCase{48000, 6000, 3600, 2400}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.rate)) + "Hz"; });

TEST(DictationTones, peakOfTheFirstNoteAt48kHz)
{
    const auto rising = DictationTones::samples(true, 48000);
    EXPECT_NEAR(rising[288], 0.146564, 1e-6);
    // Both notes sound between the offset and the end of the first.
    for (std::size_t k : {2401u, 3000u, 3599u})
        EXPECT_NE(rising[k], referenceSample(std::int64_t(k), 48000, 880.0, 0.0)) << k;
}

TEST(DictationTones, tooLowARateGivesOneSilentSample)
{
    EXPECT_EQ(DictationTones::samples(true, 10), std::vector<float>{0.0f});
}

TEST(DictationTones, givenNotesReplaceTheDefaults)
{
    EXPECT_EQ(DictationTones::samples(false, 16000), DictationTones::samples(true, 16000, 1318.51, 880.0));
    EXPECT_EQ(DictationTones::samples(SoundCue::needsAttention, 16000),
              DictationTones::samples(false, 16000, 880.0, 440.0));
}

TEST(HandsFreeStop, handsFreeUnlessNeitherLockedNorClicked)
{
    EXPECT_FALSE(HandsFreeStop::isHandsFree(false, false));
    EXPECT_TRUE(HandsFreeStop::isHandsFree(true, false));
    EXPECT_TRUE(HandsFreeStop::isHandsFree(false, true));
    EXPECT_TRUE(HandsFreeStop::isHandsFree(true, true));
}

} // namespace
} // namespace orvane
