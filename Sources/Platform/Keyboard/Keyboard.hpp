#pragma once

// The desktop's keyboard as the hotkey needs it: a listen-only tap that reports every key event
// in portable virtual key codes, and the questions whether listening and synthetic input work.
// Business logic includes only this header.

#include <cstdint>
#include <functional>
#include <memory>

namespace orvane {

// Device-independent modifier flags as the portable key events carry them.
struct KeyboardFlags {
    KeyboardFlags() = delete;
    static constexpr std::uint64_t capsLock = 1ull << 16;
    static constexpr std::uint64_t shift = 1ull << 17;
    static constexpr std::uint64_t control = 1ull << 18;
    static constexpr std::uint64_t option = 1ull << 19;
    static constexpr std::uint64_t command = 1ull << 20;
    static constexpr std::uint64_t secondaryFn = 1ull << 23;
};

struct KeyboardEvent {
    enum class Type {
        keyDown,      // an ordinary key went down (or repeated)
        keyUp,        // an ordinary key went up
        flagsChanged, // a modifier key (or Caps Lock) went down or up; `flags` tells which
        tapDisabled,  // the event stream was interrupted; keys may have been missed
    };

    Type type = Type::keyDown;
    std::uint16_t keyCode = 0; // portable virtual key code
    std::uint64_t flags = 0;   // KeyboardFlags held after the event

    bool operator==(const KeyboardEvent&) const = default;
};

// One installed tap. Destroying it removes it: once the destructor returns no callback runs any
// more. Never destroy it from inside its own callback.
class KeyboardTap {
public:
    virtual ~KeyboardTap() = default;
};

class Keyboard {
public:
    // Runs on the tap's own thread for every key event of the desktop; must return quickly.
    using Callback = std::function<void(const KeyboardEvent&)>;

    virtual ~Keyboard() = default;

    // A listen-only tap: it never grabs, so every key still reaches the focused app. Nothing when
    // the desktop refuses (no display, no input extension).
    virtual std::unique_ptr<KeyboardTap> installTap(Callback callback) = 0;
    // The desktop lets this process listen to every key and post synthetic ones.
    virtual bool isTrusted() = 0;
    // The desktop accepts synthetic key events from this process.
    virtual bool canPostEvents() = 0;
    // Presses and releases Control once. An Alt key pressed and released on its own opens the menu
    // bar of many apps, which takes the focus from the field being dictated into; a Control tap in
    // between makes it a chord. False when no synthetic event could be posted.
    virtual bool tapControlKey() = 0;
};

} // namespace orvane
