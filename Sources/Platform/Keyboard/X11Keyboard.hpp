#pragma once

#include "Platform/Keyboard/Keyboard.hpp"

#include <memory>
#include <optional>
#include <string>

namespace orvane {

// The X11 keyboard: the tap listens to raw key events of the input extension on a thread with its
// own connection (the record extension where the input extension is missing) and never grabs.
class X11Keyboard final : public Keyboard {
public:
    enum class Listener { automatic, inputExtension, record };

    struct Options {
        std::optional<std::string> displayName; // nothing: $DISPLAY
        Listener listener = Listener::automatic;
    };

    X11Keyboard() = default;
    explicit X11Keyboard(Options options) : options_(std::move(options)) {}

    std::unique_ptr<KeyboardTap> installTap(Callback callback) override;
    bool isTrusted() override;
    bool canPostEvents() override;

private:
    Options options_;
};

} // namespace orvane
