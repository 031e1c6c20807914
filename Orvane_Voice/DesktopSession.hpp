#pragma once

// What the app asks of the X desktop itself.

#include "HotkeyKit/HotkeyBinding.hpp"

namespace orvane {

struct DesktopSession {
    DesktopSession() = delete;

    // Whether a dictation held on this binding must mask its key. An Alt key pressed and released on
    // its own opens the menu bar of the app in front (Qt, Firefox), which then takes the keyboard
    // focus, and the paste that follows misses the field. The mask is a Control tap while the Alt key
    // is still down (`Keyboard::tapControlKey`): the app sees Alt combined with another key.
    static bool masksMenuKey(const HotkeyBinding& binding);
};

} // namespace orvane
