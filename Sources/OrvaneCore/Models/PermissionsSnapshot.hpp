#pragma once

// What the app may do right now: capture (microphone and speech) and accessibility, taken together, and the
// steps that fix what is missing.

#include "CaptureKit/CaptureAuthorization.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct CaptureClient;
struct HotkeyClient;

struct PermissionsSnapshot {
    CaptureAuthorization capture;
    // An X display with the input and test extensions, the desktop's accessibility bus (for typing into
    // apps), a key tap that has not failed, and synthetic key events accepted.
    bool accessibilityTrusted = false;

    // Nothing asked yet and accessibility not trusted: the state before the first reading.
    static PermissionsSnapshot unknown() { return {}; }
    bool allGranted() const { return capture.allGranted() && accessibilityTrusted; }
    // Capture granted, accessibility not: dictation works but can only copy the result.
    bool onlyAccessibilityMissing() const { return capture.allGranted() && !accessibilityTrusted; }

    // Asks the hotkey whether it is trusted, its tap state and, only when trusted with a tap that has
    // not failed, whether it may post events; then the capture statuses. Nothing is cached.
    static PermissionsSnapshot read(const CaptureClient& capture, const HotkeyClient& hotkey);

    bool operator==(const PermissionsSnapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PermissionsSnapshot& snapshot);

struct PermissionAdvisory {
    PermissionAdvisory() = delete;

    // The settings page where a permission is set up.
    enum class SettingsPane { accessibility, microphone, speechRecognition };
    static constexpr SettingsPane allPanes[] = {SettingsPane::accessibility, SettingsPane::microphone,
                                                SettingsPane::speechRecognition};

    // What a step's button can do.
    enum class Remedy {
        request,      // not checked yet: the button checks it
        openSettings, // only the desktop's settings can change it
        blocked,      // something outside the desktop's settings must change (a package, the session); no button
    };

    struct Step {
        SettingsPane pane = SettingsPane::microphone;
        std::string title;
        std::string detail;
        std::string actionTitle;
        Remedy remedy = Remedy::request;

        // The step of one capture permission from its status.
        static Step capture(SettingsPane pane, CaptureAuthorization::Status status, std::string_view permissionName,
                            std::string_view headline);
        const SettingsPane& id() const { return pane; }
        bool operator==(const Step&) const = default;
    };

    // At most one capture step (the microphone's first), then the accessibility step.
    static std::vector<Step> steps(const PermissionsSnapshot& snapshot);
};

std::string_view rawValue(PermissionAdvisory::SettingsPane pane);
std::optional<PermissionAdvisory::SettingsPane> settingsPane(std::string_view raw);
std::ostream& operator<<(std::ostream& out, const PermissionAdvisory::Step& step);

} // namespace orvane
