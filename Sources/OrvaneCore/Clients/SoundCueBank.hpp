#pragma once

// Plays the three chimes through one output stream. Each chime is rendered once for the output's
// format and kept; a stream that died is rebuilt before the next chime, and a new output format
// renders the chimes anew. Not thread-safe: the live client serialises calls on its own thread.

#include "OrvaneCore/Clients/SoundCueClient.hpp"
#include "Platform/Audio/AudioOutput.hpp"

#include <map>
#include <memory>
#include <vector>

namespace orvane {

class SoundCueBank {
public:
    explicit SoundCueBank(std::shared_ptr<AudioOutput> output);

    // Never fails into the caller: without an output the chime is skipped.
    void play(SoundCue cue);
    // The chime as interleaved frames for the output's current format; nothing when no output is
    // reachable. The same buffer object while the format stays.
    const std::vector<float>* buffer(SoundCue cue);

private:
    const std::vector<float>* bufferFor(SoundCue cue, const AudioOutputFormat& format);

    std::shared_ptr<AudioOutput> output_;
    AudioOutputFormat format_;
    std::map<SoundCue, std::vector<float>> buffers_;
};

} // namespace orvane
