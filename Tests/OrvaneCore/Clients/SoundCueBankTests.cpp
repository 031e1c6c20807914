/*
 * Checks how a sound cue becomes audio frames and when the rendered chime and the output stream
 * are reused or built again. Each test gets its own fake output, which counts streams and keeps
 * the played frames, and a bank that plays into it. Tests change the fake's format or kill its
 * stream between two cues and then compare the frames with freshly computed tones.
 */
#include "OrvaneCore/Clients/SoundCueBank.hpp"
#include "OrvaneCore/Clients/DictationTones.hpp"
#include "Platform/Audio/FakeAudioOutput.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct SoundCueBankTest : testing::Test {
    std::shared_ptr<FakeAudioOutput> output = std::make_shared<FakeAudioOutput>();
    SoundCueBank bank{output};
};

TEST_F(SoundCueBankTest, CopiesTheChimeIntoEveryChannelAtTheOutputRate)
{
    bank.play(SoundCue::needsAttention);
    const auto mono = DictationTones::samples(false, 48000, 880.0, 440.0);
    ASSERT_EQ(output->played().size(), 1u);
    const auto frames = output->played()[0];
    // Two channels are interleaved, so mono sample i lands at 2i and 2i + 1.
    ASSERT_EQ(frames.size(), mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        ASSERT_EQ(frames[2 * i], mono[i]);
        ASSERT_EQ(frames[2 * i + 1], mono[i]);
    }
}

TEST_F(SoundCueBankTest, RendersEachChimeOnceAndBuildsOneStream)
{
    // The address is compared again after three plays: an equal pointer means the chime was not
    // rendered anew.
    const auto* first = bank.buffer(SoundCue::listeningBegan);
    bank.play(SoundCue::listeningBegan);
    bank.play(SoundCue::listeningEnded);
    bank.play(SoundCue::listeningBegan);
    EXPECT_EQ(bank.buffer(SoundCue::listeningBegan), first);
    EXPECT_EQ(output->streamsBuilt(), 1);
    EXPECT_EQ(output->played().size(), 3u);
    EXPECT_NE(output->played()[0], output->played()[1]);
}

TEST_F(SoundCueBankTest, RebuildsADeadStreamBeforeTheNextChime)
{
    bank.play(SoundCue::listeningBegan);
    output->killStream();
    bank.play(SoundCue::listeningEnded);
    EXPECT_EQ(output->streamsBuilt(), 2);
    EXPECT_EQ(output->played().size(), 2u);
}

TEST_F(SoundCueBankTest, SkipsChimesWithoutAnOutputAndTriesAgainLater)
{
    // An empty format stands for having no output; the cue is dropped, not queued, so only the
    // later one is played.
    output->setFormat({});
    bank.play(SoundCue::listeningBegan);
    EXPECT_EQ(bank.buffer(SoundCue::listeningBegan), nullptr);
    EXPECT_TRUE(output->played().empty());

    output->setFormat({44100, 1});
    bank.play(SoundCue::listeningBegan);
    ASSERT_EQ(output->played().size(), 1u);
    EXPECT_EQ(output->played()[0], DictationTones::samples(true, 44100));
}

TEST_F(SoundCueBankTest, RendersAgainForANewOutputFormat)
{
    bank.play(SoundCue::listeningBegan);
    output->killStream();
    output->setFormat({44100, 1});
    bank.play(SoundCue::listeningBegan);
    ASSERT_EQ(output->played().size(), 2u);
    // The first chime was rendered for two channels, the second for one, hence the factor of two
    // here only.
    EXPECT_EQ(output->played()[0].size(), DictationTones::samples(true, 48000).size() * 2);
    EXPECT_EQ(output->played()[1], DictationTones::samples(true, 44100));
}

} // namespace
} // namespace orvane
