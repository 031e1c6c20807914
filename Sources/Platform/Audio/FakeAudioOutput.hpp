#pragma once

// A scripted output for tests: the test sets the format and whether the stream is alive; every
// prepare and play is recorded.

#include "Platform/Audio/AudioOutput.hpp"

#include <mutex>

namespace orvane {

class FakeAudioOutput : public AudioOutput {
public:
    AudioOutputFormat prepare() override;
    bool play(const std::vector<float>& interleaved) override;

    // The format a rebuilt stream gets; not usable means no output is reachable.
    void setFormat(AudioOutputFormat format);
    // The stream dies, as when the server kills it; the next prepare builds a new one.
    void killStream();

    int prepareCount() const;
    int streamsBuilt() const;
    std::vector<std::vector<float>> played() const;

private:
    mutable std::mutex mutex_;
    AudioOutputFormat format_{48000, 2};
    bool alive_ = false;
    int prepares_ = 0;
    int streams_ = 0;
    std::vector<std::vector<float>> played_;
};

} // namespace orvane
