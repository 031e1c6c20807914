#pragma once

// What the app may do right now: capture (microphone and speech) and accessibility, taken together.

#include "CaptureKit/CaptureAuthorization.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace orvane {

struct CaptureClient;
struct HotkeyClient;

struct PermissionsSnapshot {
    CaptureAuthorization capture;
    // Trusted, the key tap has not failed, and synthetic key events are accepted.
    bool accessibilityTrusted = false;

    // Nothing asked yet and accessibility not trusted: the state before the first probe.
    static PermissionsSnapshot unknown() { return {}; }
    bool isFullyGranted() const { return capture.allGranted() && accessibilityTrusted; }
    bool allGranted() const { return isFullyGranted(); }
    // Capture granted, accessibility not: dictation works but can only copy the result.
    bool onlyAccessibilityMissing() const { return capture.allGranted() && !accessibilityTrusted; }

    // Asks the hotkey whether it is trusted, its tap state and, only when trusted with a tap that
    // has not failed, whether it may post events; then the capture statuses.
    static PermissionsSnapshot probe(const CaptureClient& capture, const HotkeyClient& hotkey);

    bool operator==(const PermissionsSnapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PermissionsSnapshot& snapshot);

struct PermissionAdvisory {
    PermissionAdvisory() = delete;

    // The settings page where a permission is granted.
    enum class SettingsPane { accessibility, microphone, speechRecognition };

    // What a step's button can do: ask again, open the desktop's settings, or nothing the app can
    // fix (the settings view still offers to open the settings).
    enum class Remedy { request, openSettings, blocked };

    struct Step {
        SettingsPane pane = SettingsPane::microphone;
        std::string title;
        std::string detail;
        std::string actionTitle;
        Remedy remedy = Remedy::request;

        // The step of one capture permission in the given status.
        static Step capture(SettingsPane pane, CaptureAuthorization::Status status, const std::string& permissionName,
                            const std::string& headline);
        bool operator==(const Step&) const = default;
    };

    // At most one capture step (the microphone first, else speech), then the accessibility step.
    static std::vector<Step> steps(const PermissionsSnapshot& snapshot);
};

std::string_view rawValue(PermissionAdvisory::SettingsPane pane);

} // namespace orvane
