#pragma once

// What the app asks of the X desktop itself.

#include "HotkeyKit/HotkeyBinding.hpp"

namespace orvane {

struct DesktopSession {
    DesktopSession() = delete;

    // A compositing manager owns the screen's _NET_WM_CM selection, so see-through windows blend.
    static bool hasCompositor();

    // Whether a dictation held on this binding must mask its key. An Alt key pressed and released on
    // its own opens the menu bar of the app in front (Qt, Firefox), which then takes the keyboard
    // focus, and the paste that follows misses the field.
    static bool masksMenuKey(const HotkeyBinding& binding);
    // A Control tap while the Alt key is still down: the app in front sees Alt combined with
    // another key, not Alt on its own, and leaves its menu closed.
    static void maskMenuKey();
};

} // namespace orvane
