#pragma once

#include "HotkeyKit/HotkeyEngine.hpp"
#include "HotkeyKit/HotkeyIntent.hpp"
#include "HotkeyKit/HotkeyMachine.hpp"
#include "HotkeyKit/HotkeyTapState.hpp"
#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"

#include <functional>
#include <memory>

namespace orvane {

// The global hotkey as the rest of the app reaches it. Every operation may be called from any
// thread; start and stop block until done, so callers run them from an effect.
struct HotkeyClient {
    std::function<bool()> isTrusted;            // the desktop lets us listen to keys and post them (live: and
                                                // its accessibility bus answers, for typing into apps)
    std::function<HotkeyTapState()> tapState;
    std::function<bool()> canPostEvents;        // synthetic key events are accepted
    std::function<bool()> requestTrust;         // turns accessibility on where it is off; the trust now
    std::function<void(HotkeyMachine::Configuration)> start;
    std::function<void()> stop;
    std::function<ChannelConsumer<HotkeyIntent>()> intents; // replaces the previous subscriber

    // Operations forwarded to one engine.
    static HotkeyClient of(std::shared_ptr<HotkeyEngine> engine);
    // Untrusted, never started, no intents; reports nothing.
    static HotkeyClient inert();
    // Reports "Unimplemented: 'HotkeyClient.<operation>'" and then answers as inert does.
    static HotkeyClient unimplemented();
};

template <>
struct DependencyKey<HotkeyClient> {
    // The app's live value comes from its LivePlatform; without one every call is reported.
    static HotkeyClient liveValue() { return HotkeyClient::unimplemented(); }
    static HotkeyClient previewValue() { return HotkeyClient::inert(); }
    static HotkeyClient testValue() { return HotkeyClient::unimplemented(); }
};

} // namespace orvane
