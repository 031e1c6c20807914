#pragma once

#include "Platform/Audio/AudioOutput.hpp"

#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace orvane {

// A float playback stream on the default sink, in the sink's own rate and channel count so the
// server need not convert. The stream is checked before every sound: one that the server killed,
// or whose server restarted, is replaced first.
class PulseAudioOutput final : public AudioOutput {
public:
    PulseAudioOutput() = default;
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    AudioOutputFormat prepare() override;
    bool play(const std::vector<float>& interleaved) override;

private:
    static void onStateChange(pa_context*, void* self);
    static void onStreamState(pa_stream*, void* self);
    static void onSuccess(pa_stream*, int, void* self);
    bool connectLocked();
    bool openStreamLocked();
    void dropStreamLocked();
    void dropContextLocked();

    std::mutex mutex_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    AudioOutputFormat format_;
};

} // namespace orvane
