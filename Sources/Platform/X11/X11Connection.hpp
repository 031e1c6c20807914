#pragma once

// The one place that sets Xlib's process-wide policy, shared by every X connection we open:
// an X error outside a trap is dropped, and a lost server never ends the process; the owner of
// that connection sees lost() and stops using it. Only the Linux layer includes this header.

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::x11 {

// Held around opening and closing every connection and around every call into the extension
// libraries (XInput, XTest, Record), reading their events included. Those libraries keep one list of
// displays per extension for the whole process, make it on first use and read its cache without a
// lock of their own: a connection closed on one thread frees the entry that another thread, probing
// the permissions or reading key events on its own connection, is reading. Recursive, so a holder
// may open a connection. Never held while calling out of the layer.
std::recursive_mutex& extensionLock();

// Owns one Display. Not thread-safe: the owner serialises its use.
class Connection {
public:
    // Nothing when no display is reachable ($DISPLAY unset, as under native Wayland, or no server).
    // The default name is $DISPLAY.
    static std::unique_ptr<Connection> open(const std::optional<std::string>& name = std::nullopt);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    Window root() const;
    Atom atom(const char* name) const;

    // True once the server has gone; every later request on this connection is a no-op.
    bool lost() const { return lost_.load(); }
    // For a connection to a server known to be gone: it is left unclosed, as a lost one is.
    void abandon() { lost_ = true; }

private:
    explicit Connection(Display* display) : display_(display) {}
    static void markLost(Display*, void* self);

    Display* display_;
    std::atomic<bool> lost_{false};
};

// While one exists, X errors on its display are recorded here; with several on one display, the
// newest records. Traps on different displays, on any threads, never see each other's errors.
// Construction and failed() sync, so failed() answers for the requests made since the trap was set.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed();

    Display* display() const { return display_; }
    // Called by the process's error handler, under the traps' lock.
    void record(unsigned char errorCode) { error_ = errorCode; }

private:
    Display* display_;
    unsigned char error_ = 0;
};

// The extension data of one generic event, freed when the owner goes.
class EventData {
public:
    EventData(Display* display, XGenericEventCookie* cookie);
    ~EventData();
    EventData(const EventData&) = delete;
    EventData& operator=(const EventData&) = delete;

    explicit operator bool() const { return loaded_; }

private:
    Display* display_;
    XGenericEventCookie* cookie_;
    bool loaded_;
};

} // namespace orvane::x11
