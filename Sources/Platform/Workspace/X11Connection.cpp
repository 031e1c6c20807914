/*
 * Wraps an Xlib display and lets window reads survive errors, which matters because other
 * programs' windows can vanish between two requests. open installs the process-wide handlers
 * before it connects. A property read sets an ErrorTrap, sends its request and syncs, so an error
 * the server reports lands in the trap and the read answers with nothing.
 */
#include "Platform/Workspace/X11Connection.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <mutex>

namespace orvane::x11 {

namespace {

// The innermost trap on this thread. Each trap keeps the one before it in previous_, so traps nest
// as a stack and must end in reverse order.
thread_local ErrorTrap* currentTrap = nullptr;

int recordError(Display*, XErrorEvent* event)
{
    if (currentTrap)
        currentTrap->record(event->error_code);
    // Errors outside a trap are dropped: a window vanishing under us is no reason to exit.
    return 0;
}

int connectionLost(Display*)
{
    // Xlib exits the process after this returns; nothing better can be done once the server is gone.
    return 0;
}

void prepareXlib()
{
    static std::once_flag once;
    // XInitThreads has to run ahead of the other Xlib calls, and the handlers are shared by the
    // whole process, so this is done once, before a display is opened.
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(recordError);
        XSetIOErrorHandler(connectionLost);
    });
}

struct PropertyData {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;

    ~PropertyData()
    {
        if (data)
            XFree(data);
    }
};

bool readProperty(const Connection& x, Window window, const char* name, Atom requested, PropertyData& out)
{
    ErrorTrap trap(x.display());
    unsigned long remaining = 0;
    // The length counts 32-bit units, so 1 << 16 allows 262144 bytes. A property of another type
    // than requested comes back with a count of 0, which the callers must treat as nothing.
    int status = XGetWindowProperty(x.display(), window, x.atom(name), 0, 1 << 16, False, requested, &out.type,
                                    &out.format, &out.count, &remaining, &out.data);
    return !trap.failed() && status == Success && out.data && out.type != None;
}

} // namespace

std::unique_ptr<Connection> Connection::open()
{
    prepareXlib();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::~Connection()
{
    XCloseDisplay(display_);
}

Window Connection::root() const
{
    return DefaultRootWindow(display_);
}

Atom Connection::atom(const char* name) const
{
    return XInternAtom(display_, name, False);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), previous_(currentTrap)
{
    // Errors of requests sent earlier are delivered before this trap takes over, so it does not
    // record them as its own.
    XSync(display_, False);
    currentTrap = this;
}

ErrorTrap::~ErrorTrap()
{
    // Errors still under way are collected while this trap is current; otherwise they would reach
    // the outer one.
    XSync(display_, False);
    currentTrap = previous_;
}

bool ErrorTrap::failed()
{
    XSync(display_, False);
    return error_ != 0;
}

std::optional<Window> windowProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    if (!readProperty(x, window, name, XA_WINDOW, p) || p.format != 32 || p.count < 1)
        return std::nullopt;
    // Xlib delivers format 32 items as unsigned long, eight bytes each on 64-bit Linux, so they
    // must not be read as 32-bit integers.
    Window value = reinterpret_cast<unsigned long*>(p.data)[0];
    if (value == None)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> cardinalProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    if (!readProperty(x, window, name, XA_CARDINAL, p) || p.format != 32 || p.count < 1)
        return std::nullopt;
    return static_cast<std::uint32_t>(reinterpret_cast<unsigned long*>(p.data)[0]);
}

std::vector<Window> windowListProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    if (!readProperty(x, window, name, XA_WINDOW, p) || p.format != 32)
        return {};
    auto* items = reinterpret_cast<unsigned long*>(p.data);
    return std::vector<Window>(items, items + p.count);
}

std::optional<std::string> textProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    if (!readProperty(x, window, name, AnyPropertyType, p) || p.format != 8)
        return std::nullopt;
    if (p.type != x.atom("UTF8_STRING") && p.type != XA_STRING)
        return std::nullopt;
    std::string value(reinterpret_cast<const char*>(p.data), p.count);
    // Trailing NULs would spoil later comparisons and lookups; a value made only of NULs counts as
    // missing.
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<ClassHint> classHint(const Connection& x, Window window)
{
    ErrorTrap trap(x.display());
    XClassHint hint{};
    Status status = XGetClassHint(x.display(), window, &hint);
    bool failed = trap.failed();
    std::optional<ClassHint> result;
    if (status && !failed)
        result = ClassHint{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    // The names are freed on failure too; hint starts zeroed, so a name that was not set is
    // skipped.
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return result;
}

} // namespace orvane::x11
