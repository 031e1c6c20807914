#pragma once

#include "Platform/Keyboard/Keyboard.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orvane {

namespace x11 {
class Connection;
}

// The X11 keyboard: the tap listens to raw key events of the input extension on a thread with its
// own connection (the record extension where the input extension is missing) and never grabs.
class X11Keyboard final : public Keyboard {
public:
    enum class Listener { automatic, inputExtension, record };

    struct Options {
        std::optional<std::string> displayName; // nothing: $DISPLAY
        Listener listener = Listener::automatic;
    };

    X11Keyboard();
    explicit X11Keyboard(Options options);
    ~X11Keyboard() override;

    std::unique_ptr<KeyboardTap> installTap(Callback callback) override;
    bool isTrusted() override;
    bool canPostEvents() override;
    bool tapControlKey() override;

private:
    // What the display offers, asked once per connection: a server keeps its extensions for life.
    struct Probe {
        std::unique_ptr<x11::Connection> connection;
        bool listens = false;
        bool hasXTest = false;
    };
    // The probe's connection, opened on first use and again after its server went away. Probing on
    // one long-lived connection, rather than a new one each time, leaves the extension libraries'
    // display lists alone while other threads read them. Called with mutex_ held.
    Probe* probe();

    Options options_;
    std::mutex mutex_;
    std::unique_ptr<Probe> probe_;
};

} // namespace orvane
