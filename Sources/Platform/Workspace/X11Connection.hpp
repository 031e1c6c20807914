#pragma once

// One X connection owned by one object, and the trap that keeps an X error from ending the
// process. Only the Linux layer includes this header.

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::x11 {

// Owns one Display. Not thread-safe: the owner serialises its use.
class Connection {
public:
    // Nothing when no display is reachable (DISPLAY unset, server gone).
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    Window root() const;
    Atom atom(const char* name) const;

private:
    explicit Connection(Display* display) : display_(display) {}
    Display* display_;
};

// While one exists on a thread, X errors raised by that thread's requests are recorded here
// instead of going to Xlib's default handler (which would exit). `failed()` syncs first, so it
// answers for every request made since the trap was set.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed();
    void record(unsigned char errorCode) { error_ = errorCode; }

private:
    Display* display_;
    ErrorTrap* previous_;
    unsigned char error_ = 0;
};

// Property reads; nothing when the property is missing, of another type or the window is gone.
std::optional<Window> windowProperty(const Connection& x, Window window, const char* name);
std::optional<std::uint32_t> cardinalProperty(const Connection& x, Window window, const char* name);
std::vector<Window> windowListProperty(const Connection& x, Window window, const char* name);
// UTF8_STRING or STRING.
std::optional<std::string> textProperty(const Connection& x, Window window, const char* name);

struct ClassHint {
    std::string instance;
    std::string className;
};
std::optional<ClassHint> classHint(const Connection& x, Window window);

} // namespace orvane::x11
