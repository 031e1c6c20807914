#pragma once

// Keeps the dictation key from waking the menu bar of the app's own windows. Qt's menu bar takes the
// keyboard when an Alt key is pressed and released on its own, which is exactly what dictating on a lone
// Alt key does; the next keys then go to the menu instead of the field. Installed on the application, the
// filter swallows that key's own press, release and shortcut check in the app's windows, so the menu
// never sees a lone Alt. Alt held with another key still reaches the menu as a chord: the modifier state
// of the other key's event is the desktop's, not this key's event.

#include "HotkeyKit/HotkeyBinding.hpp"

#include <QObject>

#include <functional>
#include <optional>

class QEvent;

namespace orvane::kit {

class MenuKeyFilter final : public QObject {
public:
    // binding gives the dictation key in effect at each key event.
    explicit MenuKeyFilter(std::function<HotkeyBinding()> binding, QObject* parent = nullptr);

    // The key code a binding holds on its own when that key is a lone Alt, the key the menu bar would
    // take; nothing for any other binding.
    static std::optional<std::uint16_t> loneAltKey(const HotkeyBinding& binding);
    // Whether a key event of this X key code is the binding's lone Alt.
    static bool swallows(const HotkeyBinding& binding, unsigned xKeyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<HotkeyBinding()> binding_;
};

} // namespace orvane::kit
