#pragma once

#include "Store/Dependencies.hpp"

#include <functional>
#include <memory>

namespace orvane {

class Keyboard;

// The mask of a lone Alt key held for dictation (`HotkeyBinding::masksMenuKey`), as the rest of the
// app reaches it. May be called from any thread.
struct MenuKeyClient {
    // Presses and releases Control once while the dictation key is down, so the app in front sees
    // a chord, not a lone Alt that opens its menu bar. False when no synthetic event could be posted.
    std::function<bool()> tapControlKey;

    // Taps on the desktop's keyboard.
    static MenuKeyClient live(std::shared_ptr<Keyboard> keyboard);
    // Taps nothing.
    static MenuKeyClient inert();
    // Reports "Unimplemented: 'MenuKeyClient.tapControlKey'" and then answers as inert does.
    static MenuKeyClient unimplemented();
};

template <>
struct DependencyKey<MenuKeyClient> {
    // The app's live value comes from its LivePlatform; without one every call is reported.
    static MenuKeyClient liveValue() { return MenuKeyClient::unimplemented(); }
    static MenuKeyClient previewValue() { return MenuKeyClient::inert(); }
    static MenuKeyClient testValue() { return MenuKeyClient::unimplemented(); }
};

} // namespace orvane
