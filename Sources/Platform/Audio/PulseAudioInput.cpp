/*
 * Captures the microphone through PulseAudio's threaded main loop. Public methods take the
 * object's mutex, then the main loop lock through connect(), which sets up the loop and the server
 * context on first use and replaces a context that has failed. Libpulse callbacks run on the
 * loop's thread with the loop lock held; they signal the waiting methods or pass samples to the
 * tap. The mutex always comes before the loop lock, and the callbacks never take the mutex, so a
 * method that waits for one cannot block it.
 */
#include "Platform/Audio/PulseAudioInput.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include <pulse/pulseaudio.h>

namespace orvane {

namespace {

// Most frames handed to the tap in one call, and the fragment size asked of the server: 1024
// floats are 4096 bytes, about 21 ms at 48000 Hz.
constexpr std::size_t tapFrames = 1024;
// Allocated once in the constructor, so that the read callback needs no allocation; it holds up to
// 64 tap calls' worth of frames.
constexpr std::size_t scratchFrames = 65536;

// Runs a Pulse operation to its end with the main loop locked.
void await(pa_threaded_mainloop* loop, pa_operation* operation)
{
    // Null means the request could not be issued, so there is nothing to wait for. The wait below
    // gives up the loop lock while it sleeps, which lets the callbacks run and signal.
    if (!operation) return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
    pa_operation_unref(operation);
}

} // namespace

PulseAudioInput::MainLoopLock::MainLoopLock(pa_threaded_mainloop* loop) : loop_(loop)
{
    if (loop_) pa_threaded_mainloop_lock(loop_);
}

void PulseAudioInput::MainLoopLock::unlock()
{
    // Clears the pointer as it unlocks, so a second call does nothing and the lock is not released
    // twice.
    if (loop_) pa_threaded_mainloop_unlock(std::exchange(loop_, nullptr));
}

std::shared_ptr<AudioInput> makeSystemAudioInput() { return std::make_shared<PulseAudioInput>(); }

PulseAudioInput::PulseAudioInput() : scratch_(scratchFrames) {}

// The stream goes before the context, and the context before the loop that drives both.
PulseAudioInput::~PulseAudioInput()
{
    std::lock_guard guard(mutex_);
    if (!loop_) return;
    MainLoopLock locked(loop_);
    stopLocked();
    disconnect(locked);
}

void PulseAudioInput::onContextState(pa_context*, void* self)
{
    // Wakes connect(), which then reads the state again itself; it also wakes await() when the
    // connection drops during a request.
    pa_threaded_mainloop_signal(static_cast<PulseAudioInput*>(self)->loop_, 0);
}

void PulseAudioInput::onStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioInput*>(self)->loop_, 0);
}

// Runs on the loop's thread and drains what the server has buffered. Samples are copied to the
// scratch buffer and cut into pieces: a fragment of 2500 frames reaches the tap as 1024, 1024 and
// 452.
void PulseAudioInput::onRead(pa_stream* stream, std::size_t, void* context)
{
    auto* self = static_cast<PulseAudioInput*>(context);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        // Zero bytes means the buffer is empty, and then there is no fragment to drop.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        // Null data with a nonzero size is a hole in the recording: the tap gets nothing for it,
        // but it must still be dropped for reading to advance.
        if (data) {
            std::size_t frames = std::min(bytes / sizeof(float), self->scratch_.size());
            std::memcpy(self->scratch_.data(), data, frames * sizeof(float));
            if (self->tap_) {
                for (std::size_t offset = 0; offset < frames; offset += tapFrames) {
                    self->tap_(self->scratch_.data() + offset, std::min(tapFrames, frames - offset), self->streamRate_);
                }
            }
        }
        pa_stream_drop(stream);
    }
}

// Answers 0 when the context is ready, 2 when the server refused access and 1 for other failures.
// On 0 the caller holds the loop lock through the argument; on failure it does not. A ready
// context is reused, so repeated calls are cheap.
int PulseAudioInput::connect(MainLoopLock& locked)
{
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return 1;
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return 1;
        }
    }
    locked = MainLoopLock(loop_);
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return 0;
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Orvane Dazav");
    if (!context_) {
        locked.unlock();
        return 1;
    }
    pa_context_set_state_callback(context_, &PulseAudioInput::onContextState, this);
    // With this flag libpulse does not launch a server when none is running; the attempt fails
    // instead.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        contextFailure_ = pa_context_errno(context_);
    } else {
        for (;;) {
            pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) return 0;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                // Read now, because the context that holds the error is released below.
                contextFailure_ = pa_context_errno(context_);
                break;
            }
            pa_threaded_mainloop_wait(loop_);
        }
    }
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    locked.unlock();
    return contextFailure_ == PA_ERR_ACCESS ? 2 : 1;
}

// Needs an existing loop, its lock held, and a stream that has already been stopped. Afterwards
// the next connect() starts from nothing.
void PulseAudioInput::disconnect(MainLoopLock& locked)
{
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // The loop's thread cannot be stopped while its lock is held.
    locked.unlock();
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

// Asks for the default source's name and then for the sources, waiting for each reply. The lock
// must be held and the context ready. The collecting struct lives on this stack frame, so the
// function must not return before both operations have ended.
PulseAudioInput::Listing PulseAudioInput::listLocked()
{
    struct Collect {
        PulseAudioInput* self;
        Listing listing;
    } collect{this, {}};

    auto onServer = [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* c = static_cast<Collect*>(userdata);
        if (info && info->default_source_name) c->listing.defaultSource = info->default_source_name;
        pa_threaded_mainloop_signal(c->self->loop_, 0);
    };
    await(loop_, pa_context_get_server_info(context_, onServer, &collect));

    auto onSource = [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
        auto* c = static_cast<Collect*>(userdata);
        // The callback comes once per source with eol 0, then once more with a positive eol at the
        // end of the list, or a negative one on error.
        if (eol < 0) {
            c->listing.ok = false;
        } else if (eol == 0 && info) {
            // The info and its strings last only for the callback, hence the copies.
            Source source;
            source.name = info->name ? info->name : "";
            source.description = info->description ? info->description : "";
            source.rate = info->sample_spec.rate;
            // A source that records what a sink plays names that sink here; a real input has the
            // invalid index.
            source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
            if (!source.name.empty()) c->listing.sources.push_back(std::move(source));
        } else {
            c->listing.ok = true;
        }
        pa_threaded_mainloop_signal(c->self->loop_, 0);
    };
    await(loop_, pa_context_get_source_info_list(context_, onSource, &collect));
    return collect.listing;
}

std::vector<AudioInputDevice> PulseAudioInput::inputDevices()
{
    std::lock_guard guard(mutex_);
    MainLoopLock locked;
    if (connect(locked) != 0) return {};
    Listing listing = listLocked();
    // The listing is a plain copy, so the loop can go on while the result is built.
    locked.unlock();
    std::vector<AudioInputDevice> devices;
    for (const auto& source : listing.sources) {
        if (source.isMonitor) continue;
        devices.push_back({source.name, source.description.empty() ? source.name : source.description,
                           source.name == listing.defaultSource});
    }
    return devices;
}

MicrophoneAccess PulseAudioInput::access()
{
    std::lock_guard guard(mutex_);
    // Access is tested by connecting, so this call may open a connection that stays until it is
    // released.
    MainLoopLock locked;
    switch (connect(locked)) {
    case 0: return MicrophoneAccess::granted;
    case 2: return MicrophoneAccess::refused;
    default: return MicrophoneAccess::noSoundServer;
    }
}

bool PulseAudioInput::selectDevice(const std::string& uid)
{
    std::lock_guard guard(mutex_);
    MainLoopLock locked;
    if (connect(locked) != 0) return false;
    Listing listing = listLocked();
    locked.unlock();
    for (const auto& source : listing.sources) {
        if (!source.isMonitor && source.name == uid) {
            // Takes effect at the next start(); a capture in progress stays on its source.
            chosenSource_ = uid;
            return true;
        }
    }
    return false;
}

// Picks the source in order: the chosen one, the server's default, then the first that is no
// monitor. A chosen device that is unplugged is passed over but not forgotten, so it is used again
// once it is back.
std::optional<PulseAudioInput::Source> PulseAudioInput::targetSourceLocked()
{
    Listing listing = listLocked();
    auto named = [&](const std::string& name) -> std::optional<Source> {
        for (const auto& source : listing.sources) {
            if (!source.isMonitor && source.name == name) return source;
        }
        return std::nullopt;
    };
    if (!chosenSource_.empty()) {
        if (auto source = named(chosenSource_)) return source;
    }
    if (auto source = named(listing.defaultSource)) return source;
    // A default that is the monitor of an output is no microphone: take the first real one.
    for (const auto& source : listing.sources) {
        if (!source.isMonitor) return source;
    }
    return std::nullopt;
}

AudioInputFormat PulseAudioInput::inputFormat()
{
    std::lock_guard guard(mutex_);
    MainLoopLock locked;
    if (connect(locked) != 0) return {};
    auto source = targetSourceLocked();
    locked.unlock();
    if (!source || source->rate == 0) return {};
    // One channel, whatever the hardware has, because start() asks the server for mono.
    return {static_cast<double>(source->rate), 1};
}

std::optional<std::string> PulseAudioInput::start(AudioTap tap)
{
    std::lock_guard guard(mutex_);
    MainLoopLock locked;
    if (connect(locked) != 0) return std::string("the sound server is not reachable");
    // A second start replaces the capture in progress; if the new one then fails, nothing is
    // running.
    stopLocked();
    auto source = targetSourceLocked();
    if (!source || source->rate == 0) return std::string("no microphone is connected");
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    // Recording at the source's own rate matches what inputFormat() reports, while the server
    // converts the samples to mono floats.
    spec.rate = source->rate;
    spec.channels = 1;
    stream_ = pa_stream_new(context_, "Dictation", &spec, nullptr);
    if (!stream_) return std::string(pa_strerror(pa_context_errno(context_)));
    // Tap and rate must be in place before the stream connects, since the read callback can fire
    // as soon as the wait below gives up the lock.
    tap_ = std::move(tap);
    streamRate_ = source->rate;
    pa_stream_set_state_callback(stream_, &PulseAudioInput::onStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseAudioInput::onRead, this);
    pa_buffer_attr attr{};
    // The largest value leaves the maximum buffer length to the server.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(tapFrames * sizeof(float));
    std::optional<std::string> error;
    if (pa_stream_connect_record(stream_, source->name.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        error = pa_strerror(pa_context_errno(context_));
    } else {
        for (;;) {
            pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY) break;
            if (!PA_STREAM_IS_GOOD(state)) {
                error = pa_strerror(pa_context_errno(context_));
                break;
            }
            pa_threaded_mainloop_wait(loop_);
        }
    }
    // The error text was copied above, before the stream is torn down here.
    if (error) stopLocked();
    return error;
}

// Needs the loop lock. As callbacks run under that lock, none is inside the tap now, and detaching
// them first means none will reach it later, even if libpulse still holds the stream for a while.
// Does nothing without a stream.
void PulseAudioInput::stopLocked()
{
    if (!stream_) return;
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    tap_ = nullptr;
}

void PulseAudioInput::stop()
{
    std::lock_guard guard(mutex_);
    if (!loop_) return;
    MainLoopLock locked(loop_);
    stopLocked();
}

bool PulseAudioInput::isRunning()
{
    std::lock_guard guard(mutex_);
    if (!loop_) return false;
    MainLoopLock locked(loop_);
    return stream_ != nullptr;
}

void PulseAudioInput::releaseIfIdle()
{
    std::lock_guard guard(mutex_);
    if (!loop_) {
        // Without a loop there is no connection to drop, but a device choice must still be
        // forgotten.
        chosenSource_.clear();
        return;
    }
    MainLoopLock locked(loop_);
    // A capture in progress keeps both its connection and the device choice.
    if (stream_) return;
    chosenSource_.clear();
    disconnect(locked);
}

} // namespace orvane
