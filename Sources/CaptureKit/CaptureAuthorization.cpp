/*
 * Turns the access states reported by the audio and speech layers into statuses, and a pair of
 * statuses into the one sentence shown when a capture can't start. The two mapping functions fill
 * a CaptureAuthorization, which captureRefusal then reads; it picks among the refusalText
 * functions and returns nothing when both statuses are granted.
 */
#include "CaptureKit/CaptureAuthorization.hpp"

namespace orvane {

using Status = CaptureAuthorization::Status;

Status CaptureAuthorization::microphoneStatus(MicrophoneAccess access)
{
    switch (access) {
    case MicrophoneAccess::noSoundServer: return Status::restricted;
    case MicrophoneAccess::refused: return Status::denied;
    case MicrophoneAccess::granted: return Status::granted;
    // `unknown` leaves the switch and shares the final return, so a value outside the listed cases
    // also counts as undetermined.
    case MicrophoneAccess::unknown: break;
    }
    return Status::undetermined;
}

Status CaptureAuthorization::speechStatus(SpeechAccess access)
{
    switch (access) {
    case SpeechAccess::modelMissing: return Status::restricted;
    case SpeechAccess::granted: return Status::granted;
    case SpeechAccess::unknown: break;
    }
    return Status::undetermined;
}

std::string refusalText::microphoneUnrecorded()
{
    return "The sound server gave no answer for the microphone. Make sure it is running (PulseAudio or PipeWire), "
           "then try again.";
}

std::string refusalText::microphoneNoSoundServer()
{
    return "Microphone access is off \u2014 start the sound server (PulseAudio or PipeWire), then choose a microphone "
           "in your desktop's sound settings";
}

std::string refusalText::microphoneRefused()
{
    return "Microphone access is off \u2014 the sound server refused this app; run Orvane in your own desktop session, "
           "not as another user";
}

std::string refusalText::speechOff()
{
    return std::string("Speech recognition is off \u2014 install the speech model package ") + speechModelPackage +
           ", then try again";
}

// The microphone is judged first and only one refusal is returned: with the microphone denied and
// the speech model missing, the user reads about the microphone alone. For speech, any status but
// granted, undetermined included, gives the same text.
std::optional<std::string> captureRefusal(const CaptureAuthorization& authorization)
{
    switch (authorization.microphone) {
    case Status::undetermined: return refusalText::microphoneUnrecorded();
    case Status::restricted: return refusalText::microphoneNoSoundServer();
    case Status::denied: return refusalText::microphoneRefused();
    case Status::granted: break;
    }
    if (authorization.speech == Status::granted) return std::nullopt;
    return refusalText::speechOff();
}

} // namespace orvane
