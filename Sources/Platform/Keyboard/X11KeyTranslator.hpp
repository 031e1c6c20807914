#pragma once

#include "Platform/Keyboard/Keyboard.hpp"

#include <cstdint>
#include <optional>

namespace orvane {

// The portable virtual key code of an X key code (an evdev code plus 8), by key position and not by
// layout, so right Alt stays right Alt when the layout makes it AltGr. Nothing for keys a PC
// keyboard's portable layout has no code for.
std::optional<std::uint16_t> virtualKeyCode(unsigned xKeyCode);

// Turns raw key presses and releases, which carry no modifier state, into portable key events,
// tracking which modifier keys are down. Not thread-safe: one per tap thread.
class X11KeyTranslator {
public:
    std::optional<KeyboardEvent> translate(unsigned xKeyCode, bool press);
    // Marks a key as already down, for keys held when the tap is installed.
    void seed(unsigned xKeyCode);
    void reset();
    std::uint64_t flags() const;

private:
    std::uint8_t downModifiers_ = 0; // one bit per modifier key, see modifierIndex
    bool capsLock_ = false;
};

} // namespace orvane
