#include "CaptureKit/CaptureAuthorization.hpp"

namespace orvane {

using Status = CaptureAuthorization::Status;

Status CaptureAuthorization::microphoneStatus(long raw)
{
    switch (raw) {
    case 1: return Status::restricted;
    case 2: return Status::denied;
    case 3: return Status::granted;
    default: return Status::undetermined;
    }
}

Status CaptureAuthorization::speechStatus(long raw)
{
    switch (raw) {
    case 1: return Status::denied;
    case 2: return Status::restricted;
    case 3: return Status::granted;
    default: return Status::undetermined;
    }
}

std::string refusalText::microphoneUnrecorded()
{
    return "macOS did not record an answer for the microphone. If you have more than one copy of Orvane "
           "installed, remove the old one and try again.";
}

std::string refusalText::microphoneOff()
{
    return std::string("Microphone access is off \u2014 turn it on in ") + settingsPath + " Microphone";
}

std::string refusalText::speechOff()
{
    return std::string("Speech recognition access is off \u2014 turn it on in ") + settingsPath +
           " Speech Recognition";
}

std::optional<std::string> captureRefusal(const CaptureAuthorization& authorization)
{
    switch (authorization.microphone) {
    case Status::undetermined: return refusalText::microphoneUnrecorded();
    case Status::denied:
    case Status::restricted: return refusalText::microphoneOff();
    case Status::granted: break;
    }
    if (authorization.speech == Status::granted) return std::nullopt;
    return refusalText::speechOff();
}

} // namespace orvane
