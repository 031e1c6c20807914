/*
 * Takes a reading of the app's permissions and turns it into the steps shown to the user. read()
 * gathers the state from the capture and hotkey clients, steps() picks what is missing, and
 * Step::capture words each capture step by its status. The remaining functions give statuses,
 * panes and steps as text, and settingsPane turns a pane's text back into its value. A snapshot
 * does not follow later changes, so fresh steps need a new read.
 */
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"

namespace orvane {

using Status = CaptureAuthorization::Status;
using Pane = PermissionAdvisory::SettingsPane;
using Remedy = PermissionAdvisory::Remedy;

PermissionsSnapshot PermissionsSnapshot::read(const CaptureClient& capture, const HotkeyClient& hotkey)
{
    PermissionsSnapshot snapshot;
    const bool trusted = hotkey.isTrusted();
    // Every tap state except failed counts as usable.
    const bool tapUsable = hotkey.tapState() != HotkeyTapState::failed;
    // The order matters: && stops at the first false, so canPostEvents is not called for an
    // untrusted app or a failed tap.
    snapshot.accessibilityTrusted = trusted && tapUsable && hotkey.canPostEvents();
    snapshot.capture = capture.authorizationStatus();
    return snapshot;
}

namespace {

const char* statusName(Status status)
{
    switch (status) {
    case Status::undetermined: return "undetermined";
    case Status::granted: return "granted";
    case Status::denied: return "denied";
    case Status::restricted: return "restricted";
    }
    // Reached only by a value outside the four enumerators. Without a default case, a compiler can
    // warn when a new status is not handled.
    return "?";
}

// What stands in the way when nothing in the desktop's settings can help: the sound server or the model.
std::string blockedEnding(Pane pane)
{
    // Any pane other than the microphone gets the speech model text; steps() asks only for the
    // microphone and speech recognition.
    if (pane == Pane::microphone)
        return ", because no sound server is running \u2014 start PulseAudio or PipeWire (the pulseaudio or "
               "pipewire-pulse package) and this goes away.";
    return ", because no speech model is installed \u2014 install the pocketsphinx-en-us package and this goes away.";
}

std::string checkEnding(Pane pane)
{
    if (pane == Pane::microphone)
        return " until you allow it. Allowing checks that your sound server (PulseAudio or PipeWire) answers and has "
               "a microphone.";
    return " until you allow it. Allowing checks that the speech model is installed.";
}

// A sound server refuses an app that runs as another user or outside the session, which nothing in
// the desktop's settings changes. The capture refusal gives the same remedy.
std::string refusedEnding()
{
    return " until the sound server lets it in. It refused this app \u2014 run Orvane in your own desktop session, "
           "not as another user.";
}

} // namespace

PermissionAdvisory::Step PermissionAdvisory::Step::capture(SettingsPane pane, Status status,
                                                           std::string_view permissionName, std::string_view headline)
{
    const std::string name(permissionName);
    // Nothing here turns recognition off but a missing model, so a refusal reads as that.
    if (pane == Pane::speechRecognition && status == Status::denied)
        status = Status::restricted;
    // A refused or blocked step offers no button: no settings page of the desktop fixes it.
    switch (status) {
    // The endings start with their own space or comma, so a headline must come without closing
    // punctuation: "Orvane can’t hear you" becomes "Orvane can’t hear you until you allow it." and
    // so on.
    case Status::undetermined:
        return {pane, name + " access hasn\u2019t been asked for yet", std::string(headline) + checkEnding(pane),
                "Allow " + name, Remedy::request};
    // Speech recognition never gets here, since its refusal was changed to restricted above. That
    // is why refusedEnding can speak of the sound server alone.
    case Status::denied:
        return {pane, name + " access is off", std::string(headline) + refusedEnding(), "", Remedy::blocked};
    case Status::restricted:
        return {pane, name + " access is blocked on this computer", std::string(headline) + blockedEnding(pane), "",
                Remedy::blocked};
    // Leaves the switch for the return below it. steps() never asks for this one, as it builds
    // capture steps only for statuses other than granted.
    case Status::granted: break;
    }
    return {pane, name + " access is on", "", "", Remedy::openSettings};
}

// Speech is looked at only once the microphone is granted. With the microphone undetermined,
// speech restricted and accessibility untrusted, the list holds the microphone step and then the
// accessibility step. It is empty when both statuses are granted and accessibility is trusted.
std::vector<PermissionAdvisory::Step> PermissionAdvisory::steps(const PermissionsSnapshot& snapshot)
{
    std::vector<Step> steps;
    if (snapshot.capture.microphone != Status::granted)
        steps.push_back(Step::capture(Pane::microphone, snapshot.capture.microphone, "Microphone",
                                      "Orvane can\u2019t hear you"));
    else if (snapshot.capture.speech != Status::granted)
        steps.push_back(Step::capture(Pane::speechRecognition, snapshot.capture.speech, "Speech Recognition",
                                      "Orvane can\u2019t turn your voice into text"));
    if (!snapshot.accessibilityTrusted)
        steps.push_back({Pane::accessibility, "Accessibility access is off",
                         "The global hotkey and auto-typing need it: an X11 session with the input and test "
                         "extensions, and the desktop\u2019s accessibility bus (at-spi2-core), which Orvane looks for "
                         "when it starts. On Wayland, log out and choose an X11 session. Dictation still works from "
                         "the menu meanwhile \u2014 it just copies the text for you to paste.",
                         "Open Accessibility Settings", Remedy::openSettings});
    return steps;
}

std::ostream& operator<<(std::ostream& out, const PermissionsSnapshot& snapshot)
{
    return out << "Permissions(mic " << statusName(snapshot.capture.microphone) << ", speech "
               << statusName(snapshot.capture.speech) << ", accessibility "
               << (snapshot.accessibilityTrusted ? "trusted" : "untrusted") << ")";
}

// Prints the pane, title, action and remedy but not the detail text.
std::ostream& operator<<(std::ostream& out, const PermissionAdvisory::Step& step)
{
    // Indexed by the enumerator's value, so the names must stay in the order of Remedy, and a new
    // remedy needs its name here.
    const char* remedies[] = {"request", "openSettings", "blocked"};
    return out << "Step(" << rawValue(step.pane) << ", \"" << step.title << "\", \"" << step.actionTitle << "\", "
               << remedies[static_cast<int>(step.remedy)] << ")";
}

std::string_view rawValue(PermissionAdvisory::SettingsPane pane)
{
    switch (pane) {
    case Pane::accessibility: return "accessibility";
    case Pane::microphone: return "microphone";
    case Pane::speechRecognition: return "speechRecognition";
    }
    return "accessibility";
}

// Searches through rawValue, so each name is spelled in one place. The match is exact, including
// case, and any other text gives nothing. A new pane must also be added to allPanes to be found.
std::optional<PermissionAdvisory::SettingsPane> settingsPane(std::string_view raw)
{
    for (auto pane : PermissionAdvisory::allPanes)
        if (rawValue(pane) == raw) return pane;
    return std::nullopt;
}

} // namespace orvane
