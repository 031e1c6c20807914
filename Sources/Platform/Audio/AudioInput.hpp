#pragma once

// The microphone: input devices, the format of the chosen one, and a running capture that hands
// mono float samples to a tap on the audio thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/AudioInputDevice.hpp"

namespace orvane {

struct AudioInputFormat {
    double sampleRate = 0;
    int channels = 0;

    bool isUsable() const { return sampleRate > 0 && channels > 0; }
};

// Runs on the audio thread, once per buffer of mono samples in [-1, 1]. It must not allocate,
// log, block or take a lock: it may only copy into memory prepared beforehand and hand data
// over through atomics or a lock-free ring.
using AudioTap = std::function<void(const float* samples, std::size_t frames, double sampleRate)>;

// What the layer can say about reaching the microphone. Linux asks no consent: access is whether
// the sound server answers and lets this app in.
enum class MicrophoneAccess {
    unknown,        // not checked
    noSoundServer,  // no PulseAudio (or PipeWire pulse) server answered
    refused,        // the server answered and refused this app
    granted,
};

class AudioInput {
public:
    virtual ~AudioInput() = default;

    // Devices with input in the server's order; sources that monitor an output are left out.
    virtual std::vector<AudioInputDevice> inputDevices() = 0;
    virtual MicrophoneAccess access() = 0;
    // Points later captures at the device with this uid; false (and no change) when none has it.
    virtual bool selectDevice(const std::string& uid) = 0;
    // The format captures will have: the chosen device's, else the default input's. Not usable when
    // there is no microphone.
    virtual AudioInputFormat inputFormat() = 0;
    // Starts delivering audio to the tap; an error description when it cannot.
    virtual std::optional<std::string> start(AudioTap tap) = 0;
    // Stops delivery; when it returns, the tap is not running and will not run again.
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
    // Drops the server connection and with it the hold on the device and the device choice, unless
    // a capture is running. The next use connects anew and follows the default input.
    virtual void releaseIfIdle() = 0;
};

// The system's microphone (PulseAudio, also on PipeWire desktops).
std::shared_ptr<AudioInput> makeSystemAudioInput();

} // namespace orvane
