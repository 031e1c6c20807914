/*
 * Plays short float sounds through PulseAudio's threaded main loop. prepare() starts the loop,
 * connects a context, opens a playback stream and returns the format the caller must render in;
 * play() then writes samples into that stream. Each public call takes mutex_ first and the loop's
 * lock second, and the Locked methods expect both to be held. PulseAudio answers on the loop's
 * thread, where the callbacks only signal, and the waiting method wakes and looks at the state
 * again.
 */
#include "Platform/Audio/PulseAudioOutput.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace orvane {

namespace {

// Never more than stereo: a chime is one signal copied to every channel.
constexpr std::uint8_t maxChannels = 2;
// Room for the longest chime (0.125 s), so one write never has to wait for space.
constexpr pa_usec_t targetLatencyUsec = 250'000;

class LoopLock {
public:
    // The loop must already exist, since it is locked without a null check; callers test loop_
    // first.
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

} // namespace

std::shared_ptr<AudioOutput> makeSystemAudioOutput() { return std::make_shared<PulseAudioOutput>(); }

// Stream and context are released under the loop's lock, but the inner scope ends before the stop:
// stopping joins the loop's thread, which would deadlock if that thread were still waiting for the
// lock.
PulseAudioOutput::~PulseAudioOutput()
{
    std::lock_guard guard(mutex_);
    if (!loop_) return;
    {
        LoopLock lock(loop_);
        dropStreamLocked();
        dropContextLocked();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

// Runs on the loop's thread with its lock held. The signal wakes the wait in connectLocked(); the
// 0 means the loop does not pause until the waiter has acted.
void PulseAudioOutput::onStateChange(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop_, 0);
}

void PulseAudioOutput::onSuccess(pa_stream*, int, void* self)
{
    if (self) pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop_, 0);
}

void PulseAudioOutput::onStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop_, 0);
}

void PulseAudioOutput::dropStreamLocked()
{
    if (!stream_) return;
    // The callback goes first, so that disconnecting cannot call back into this object.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    // A failed or terminated stream cannot be disconnected, only unreferenced.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    format_ = {};
}

void PulseAudioOutput::dropContextLocked()
{
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

// Reuses a ready context. Otherwise the stream goes before the context it was made on, and a
// failed attempt leaves context_ null so the next call starts afresh.
bool PulseAudioOutput::connectLocked()
{
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    dropStreamLocked();
    dropContextLocked();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Orvane Dazav");
    if (!context_) return false;
    pa_context_set_state_callback(context_, &PulseAudioOutput::onStateChange, this);
    // A null server name means the default one; no daemon is started if none is running.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) return true;
            if (!PA_CONTEXT_IS_GOOD(state)) break;
            // Waiting gives up the loop's lock while asleep, so the state can advance. A wake-up
            // may be for something else, hence the loop around it.
            pa_threaded_mainloop_wait(loop_);
        }
    }
    dropContextLocked();
    return false;
}

bool PulseAudioOutput::openStreamLocked()
{
    struct SinkFormat {
        pa_threaded_mainloop* loop;
        pa_sample_spec spec{};
        bool found = false;
    } sink{loop_};
    pa_operation* op = pa_context_get_sink_info_by_name(
        context_, "@DEFAULT_SINK@",
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* s = static_cast<SinkFormat*>(data);
            // The callback runs once with the sink and again with a nonzero eol to end the list,
            // or only with eol set on an error, which leaves found false.
            if (eol == 0 && info) {
                s->spec = info->sample_spec;
                s->found = true;
            }
            pa_threaded_mainloop_signal(s->loop, 0);
        },
        &sink);
    // `sink` lives on this stack frame, so the method must not return while the operation can
    // still call the lambda.
    if (!op) return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(op);
    if (!sink.found || sink.spec.rate == 0) return false;

    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = sink.spec.rate;
    // A six-channel sink gets a stereo stream, a mono sink stays mono.
    spec.channels = std::clamp<std::uint8_t>(sink.spec.channels, 1, maxChannels);
    stream_ = pa_stream_new(context_, "Sound cues", &spec, nullptr);
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, &PulseAudioOutput::onStreamState, this);
    // No pre-buffering: a chime is far shorter than the default buffer and must start at once.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // At 48000 Hz in stereo this is 12000 frames of 8 bytes, 96000 bytes. The fields set to -1 are
    // left for the server to choose.
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatencyUsec, &spec));
    attr.prebuf = 0;
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        dropStreamLocked();
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) {
            dropStreamLocked();
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    // Set only once the stream is ready, so prepare() never hands out the format of a stream that
    // failed to open.
    format_ = {static_cast<double>(spec.rate), spec.channels};
    return true;
}

// An empty format means no sound can be played now; the next call tries again from whatever state
// is left.
AudioOutputFormat PulseAudioOutput::prepare()
{
    std::lock_guard guard(mutex_);
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return {};
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return {};
        }
    }
    LoopLock lock(loop_);
    if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        // One round trip first, so a kill the server sent before it is seen now and not after a write.
        if (pa_operation* op = pa_stream_update_timing_info(stream_, &PulseAudioOutput::onSuccess, this)) {
            while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
            pa_operation_unref(op);
        }
        if (pa_stream_get_state(stream_) == PA_STREAM_READY && pa_context_get_state(context_) == PA_CONTEXT_READY) {
            return format_;
        }
    }
    // The stream was killed or its server went away: build a new one before any sound starts.
    dropStreamLocked();
    if (!connectLocked() || !openStreamLocked()) return {};
    return format_;
}

// Samples must be in the format prepare() last returned. Nothing is reconnected here, so a dead
// stream just gives false. With no free callback PulseAudio copies the data, and the vector may go
// once this returns.
bool PulseAudioOutput::play(const std::vector<float>& interleaved)
{
    std::lock_guard guard(mutex_);
    if (!loop_) return false;
    LoopLock lock(loop_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
    // Written at the read index, the new sound replaces whatever is still queued, so it cuts off
    // the one playing.
    return pa_stream_write(stream_, interleaved.data(), interleaved.size() * sizeof(float), nullptr, 0,
                           PA_SEEK_RELATIVE_ON_READ) == 0;
}

} // namespace orvane
