#include "OrvaneCore/Models/PermissionsSnapshot.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"

namespace orvane {

PermissionsSnapshot PermissionsSnapshot::probe(const CaptureClient& capture, const HotkeyClient& hotkey)
{
    PermissionsSnapshot snapshot;
    const bool trusted = hotkey.isTrusted();
    const bool tapUsable = hotkey.tapState() != HotkeyTapState::failed;
    snapshot.accessibilityTrusted = trusted && tapUsable && hotkey.canPostEvents();
    snapshot.capture = capture.authorizationStatus();
    return snapshot;
}

namespace {

const char* statusName(CaptureAuthorization::Status status)
{
    switch (status) {
    case CaptureAuthorization::Status::undetermined: return "undetermined";
    case CaptureAuthorization::Status::granted: return "granted";
    case CaptureAuthorization::Status::denied: return "denied";
    case CaptureAuthorization::Status::restricted: return "restricted";
    }
    return "?";
}

} // namespace

std::ostream& operator<<(std::ostream& out, const PermissionsSnapshot& snapshot)
{
    return out << "Permissions(mic " << statusName(snapshot.capture.microphone) << ", speech "
               << statusName(snapshot.capture.speech) << ", accessibility "
               << (snapshot.accessibilityTrusted ? "trusted" : "untrusted") << ")";
}

std::string_view rawValue(PermissionAdvisory::SettingsPane pane)
{
    switch (pane) {
    case PermissionAdvisory::SettingsPane::accessibility: return "accessibility";
    case PermissionAdvisory::SettingsPane::microphone: return "microphone";
    case PermissionAdvisory::SettingsPane::speechRecognition: return "speechRecognition";
    }
    return "accessibility";
}

} // namespace orvane
