#pragma once

// Microphone and speech-recognition permission as the product sees it. Linux asks no consent:
// the layer reports what works (a reachable sound server, an installed model) as named access
// states, and these mappings turn them into statuses.

#include "Platform/Audio/AudioInput.hpp"
#include "Platform/Speech/SpeechRecognizer.hpp"

#include <optional>
#include <string>

namespace orvane {

struct CaptureAuthorization {
    enum class Status { undetermined, granted, denied, restricted };

    Status microphone = Status::undetermined;
    Status speech = Status::undetermined;

    bool allGranted() const { return microphone == Status::granted && speech == Status::granted; }
    bool operator==(const CaptureAuthorization&) const = default;

    // No sound server is restricted, a server that refuses this app is denied.
    static Status microphoneStatus(MicrophoneAccess access);
    // A missing model is restricted.
    static Status speechStatus(SpeechAccess access);
};

namespace refusalText {
inline constexpr const char* speechModelPackage = "pocketsphinx-en-us";
std::string microphoneUnrecorded();
std::string microphoneNoSoundServer();
std::string microphoneRefused();
std::string speechOff();
} // namespace refusalText

// The refusal that stops a capture before it starts, or nothing when both are granted.
std::optional<std::string> captureRefusal(const CaptureAuthorization& authorization);

} // namespace orvane
