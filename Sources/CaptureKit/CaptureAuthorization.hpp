#pragma once

// Microphone and speech-recognition permission as the product sees it. Linux asks no consent:
// the layer reports a raw code for what works (a reachable sound server, an installed model)
// and these tables turn the codes into statuses.

#include <optional>
#include <string>

namespace orvane {

struct CaptureAuthorization {
    enum class Status { undetermined, granted, denied, restricted };

    Status microphone = Status::undetermined;
    Status speech = Status::undetermined;

    bool allGranted() const { return microphone == Status::granted && speech == Status::granted; }
    bool operator==(const CaptureAuthorization&) const = default;

    // Raw microphone codes: 0 not determined, 1 restricted, 2 denied, 3 authorized.
    static Status microphoneStatus(long raw);
    // Raw speech codes: 0 not determined, 1 denied, 2 restricted, 3 authorized.
    static Status speechStatus(long raw);
};

namespace refusalText {
inline constexpr const char* settingsPath = "System Settings \u203a Privacy & Security \u203a";
std::string microphoneUnrecorded();
std::string microphoneOff();
std::string speechOff();
} // namespace refusalText

// The refusal that stops a capture before it starts, or nothing when both are granted.
std::optional<std::string> captureRefusal(const CaptureAuthorization& authorization);

} // namespace orvane
