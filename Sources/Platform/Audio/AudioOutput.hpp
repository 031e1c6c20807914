#pragma once

// The speakers: one playback stream for short sounds, rebuilt when it or the server went away.

#include <memory>
#include <vector>

namespace orvane {

struct AudioOutputFormat {
    double sampleRate = 0;
    int channels = 0;

    bool isUsable() const { return sampleRate > 0 && channels > 0; }
    bool operator==(const AudioOutputFormat&) const = default;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Makes sure a live stream is ready, building a new one when the last died, and answers the
    // format that samples must have; not usable when no output can be reached.
    virtual AudioOutputFormat prepare() = 0;
    // Starts the interleaved frames at once, cutting off what still plays; false when the stream is
    // not running (prepare first). Never waits for the sound to end.
    virtual bool play(const std::vector<float>& interleaved) = 0;
};

// The system's default output (PulseAudio, also on PipeWire desktops).
std::shared_ptr<AudioOutput> makeSystemAudioOutput();

} // namespace orvane
