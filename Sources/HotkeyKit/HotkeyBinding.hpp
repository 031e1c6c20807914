#pragma once

#include "Base/JsonFwd.hpp"
#include "HotkeyKit/HotkeyActivation.hpp"
#include "HotkeyKit/HotkeyModifiers.hpp"

#include <cstdint>
#include <string>

namespace orvane {

// The dictation key: a key code, the modifiers that must be held when it goes down, and how it
// starts and stops dictation.
struct HotkeyBinding {
    std::uint16_t keyCode = 0;
    HotkeyModifiers modifiers;
    HotkeyActivation activation = HotkeyActivation::hold;

    static const HotkeyBinding fnHold;
    static const HotkeyBinding rightOptionHold; // the settings' default
    static const HotkeyBinding optionSpaceToggle;

    // The modifiers, then the key's name: "right Alt", "Alt+Space", "Ctrl+Alt+key 2".
    std::string displayName() const;
    std::string instruction() const;
    // The key itself is one of the nine modifier keys (Caps Lock is not one).
    bool isModifierOnly() const;
    bool isHold() const { return activation == HotkeyActivation::hold; }
    // Whether a dictation held on this binding must mask its key. An Alt key pressed and released on
    // its own opens the menu bar of the app in front (Qt, Firefox), which then takes the keyboard
    // focus, and the paste that follows misses the field. The mask is a Control tap while the Alt key
    // is still down (`MenuKeyClient`): the app sees Alt combined with another key.
    bool masksMenuKey() const;

    bool operator==(const HotkeyBinding&) const = default;
};

inline constexpr HotkeyBinding HotkeyBinding::fnHold{63, HotkeyModifiers::none, HotkeyActivation::hold};
inline constexpr HotkeyBinding HotkeyBinding::rightOptionHold{61, HotkeyModifiers::none, HotkeyActivation::hold};
inline constexpr HotkeyBinding HotkeyBinding::optionSpaceToggle{49, HotkeyModifiers::option, HotkeyActivation::toggle};

// JSON form: {"keyCode": 0…65535, "modifiers": raw value, "activation": "hold"|"toggle"}. All three
// keys are required; other keys are ignored. A failed decode leaves `out` unchanged.
Json toJson(const HotkeyBinding& binding);
bool decodeValue(const Json& value, HotkeyBinding& out);

} // namespace orvane
