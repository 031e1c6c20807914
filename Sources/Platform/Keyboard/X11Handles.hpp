#pragma once

// One owner for each X resource the keyboard layer holds, and a scoped trap for X errors.

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>

namespace orvane {

// An X connection; closed when the owner goes.
class XDisplay {
public:
    XDisplay() = default;
    ~XDisplay();
    XDisplay(XDisplay&& other) noexcept;
    XDisplay& operator=(XDisplay&& other) noexcept;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Nothing when the display cannot be opened (no $DISPLAY, as under native Wayland, or no server).
    static XDisplay open(const std::optional<std::string>& name);

    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }

    // Keeps a lost connection from ending the process; lost() then reads true.
    void surviveConnectionLoss();
    bool lost() const { return *lost_; }
    // For a connection to a server known to be gone: it is left unclosed, as a lost one is.
    void abandon() { *lost_ = true; }

private:
    void close();

    Display* display_ = nullptr;
    // Shared with Xlib's exit hook, so it stays put when the owner moves.
    std::unique_ptr<bool> lost_ = std::make_unique<bool>(false);
};

// While it exists, X errors on its display are recorded instead of reaching the process's handler
// (whose default ends the process). Errors on other displays go to the previous handler. Traps
// serialise with each other because Xlib's handler is process-wide.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far; true when any request failed.
    bool failed();

private:
    Display* display_;
};

// The extension data of one generic event, freed when the owner goes.
class XEventData {
public:
    XEventData(Display* display, XGenericEventCookie* cookie);
    ~XEventData();
    XEventData(const XEventData&) = delete;
    XEventData& operator=(const XEventData&) = delete;

    explicit operator bool() const { return loaded_; }

private:
    Display* display_;
    XGenericEventCookie* cookie_;
    bool loaded_;
};

} // namespace orvane
