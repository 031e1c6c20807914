#pragma once

// What the app asks of the X desktop itself.

namespace orvane {

struct DesktopSession {
    DesktopSession() = delete;

    // A compositing manager owns the screen's _NET_WM_CM selection, so see-through windows blend.
    static bool hasCompositor();
};

} // namespace orvane
