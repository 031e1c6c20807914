#pragma once

// What the app may do right now: capture (microphone and speech) and accessibility, taken together.

#include "CaptureKit/CaptureAuthorization.hpp"

#include <ostream>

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
};

std::string_view rawValue(PermissionAdvisory::SettingsPane pane);

} // namespace orvane
