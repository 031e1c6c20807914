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

PermissionAdvisory::Step PermissionAdvisory::Step::capture(SettingsPane pane, CaptureAuthorization::Status status,
                                                           const std::string& permissionName,
                                                           const std::string& headline)
{
    using Status = CaptureAuthorization::Status;
    const bool microphone = pane == SettingsPane::microphone;
    switch (status) {
    case Status::undetermined:
        return {pane, permissionName + " access hasn\u2019t been asked for yet",
                headline + " until you allow it. Nothing has answered yet \u2014 allowing it checks again that it "
                           "works on this computer.",
                "Allow " + permissionName, Remedy::request};
    case Status::denied:
        return {pane, permissionName + " access is off",
                headline + " until you turn it back on. It has to be changed in your desktop\u2019s settings.",
                "Open " + permissionName + " Settings", Remedy::openSettings};
    case Status::restricted:
        return {pane, permissionName + " access is blocked on this computer",
                headline + (microphone ? ", because no sound server is running \u2014 start PulseAudio or PipeWire."
                                       : ", because the speech model is not installed \u2014 install the package "
                                         "pocketsphinx-en-us."),
                "Open " + permissionName + " Settings", Remedy::blocked};
    case Status::granted: return {pane, permissionName + " access is on", "", "", Remedy::openSettings};
    }
    return {pane, permissionName, "", "", Remedy::openSettings};
}

std::vector<PermissionAdvisory::Step> PermissionAdvisory::steps(const PermissionsSnapshot& snapshot)
{
    using Status = CaptureAuthorization::Status;
    std::vector<Step> steps;
    if (snapshot.capture.microphone != Status::granted)
        steps.push_back(Step::capture(SettingsPane::microphone, snapshot.capture.microphone, "Microphone",
                                      "Orvane can\u2019t hear you"));
    else if (snapshot.capture.speech != Status::granted)
        steps.push_back(Step::capture(SettingsPane::speechRecognition, snapshot.capture.speech, "Speech Recognition",
                                      "Orvane can\u2019t turn your voice into text"));
    if (!snapshot.accessibilityTrusted)
        steps.push_back({SettingsPane::accessibility, "Accessibility access is off",
                         "The global hotkey and auto-typing need it: an X11 session with the XTest extension, and "
                         "accessibility turned on in your desktop\u2019s settings. Dictation still works from the "
                         "menu meanwhile \u2014 it just copies the text for you to paste.",
                         "Open Accessibility Settings", Remedy::openSettings});
    return steps;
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
