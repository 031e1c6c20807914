#pragma once

// The microphone through PulseAudio's asynchronous API on a threaded main loop. The record
// stream's read callback is the audio thread: it copies into a buffer sized at start and calls
// the tap, nothing else.

#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Audio/AudioInput.hpp"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace orvane {

class PulseAudioInput : public AudioInput {
public:
    PulseAudioInput();
    ~PulseAudioInput() override;

    std::vector<AudioInputDevice> inputDevices() override;
    MicrophoneAccess access() override;
    bool selectDevice(const std::string& uid) override;
    AudioInputFormat inputFormat() override;
    std::optional<std::string> start(AudioTap tap) override;
    void stop() override;
    bool isRunning() override;
    void releaseIfIdle() override;

private:
    struct Source {
        std::string name;
        std::string description;
        unsigned rate = 0;
        bool isMonitor = false;
    };
    struct Listing {
        std::vector<Source> sources;
        std::string defaultSource;
        bool ok = false;
    };

    // Holds the main loop's lock for a scope; Pulse state is touched only while one is held.
    class MainLoopLock {
    public:
        MainLoopLock() = default;
        explicit MainLoopLock(pa_threaded_mainloop* loop);
        ~MainLoopLock() { unlock(); }
        MainLoopLock(MainLoopLock&& other) noexcept : loop_(std::exchange(other.loop_, nullptr)) {}
        MainLoopLock& operator=(MainLoopLock&& other) noexcept
        {
            if (this != &other) {
                unlock();
                loop_ = std::exchange(other.loop_, nullptr);
            }
            return *this;
        }
        void unlock();

    private:
        pa_threaded_mainloop* loop_ = nullptr;
    };

    // Connects when needed; `locked` holds the main loop on success. Returns the failing raw access code.
    int connect(MainLoopLock& locked);
    // Ends the connection and the loop; the loop's lock is given up first.
    void disconnect(MainLoopLock& locked);
    Listing listLocked();
    std::optional<Source> targetSourceLocked();
    void stopLocked();

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    std::mutex mutex_;      // serialises the public calls; the main loop's own lock guards Pulse state
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    int contextFailure_ = 0;
    std::string chosenSource_;

    // Touched by the read callback only while a stream exists.
    AudioTap tap_;
    std::vector<float> scratch_;
    double streamRate_ = 0;
};

} // namespace orvane
