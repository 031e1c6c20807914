#include "Platform/X11/X11Connection.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace orvane::x11 {

namespace {

// Every live trap, oldest first. Guarded by trapsMutex, which is never held across an Xlib call:
// Xlib may call recordError with the display's own lock held.
std::mutex trapsMutex;
std::vector<ErrorTrap*> traps;

int recordError(Display* display, XErrorEvent* event)
{
    std::lock_guard lock(trapsMutex);
    auto trap = std::find_if(traps.rbegin(), traps.rend(), [&](ErrorTrap* t) { return t->display() == display; });
    if (trap != traps.rend())
        (*trap)->record(event->error_code);
    // Errors outside a trap are dropped: a window vanishing under us is no reason to exit.
    return 0;
}

// Xlib calls the connection's exit handler after this; ours marks the connection lost instead of
// exiting. A connection opened elsewhere keeps Xlib's exit handler.
int connectionLost(Display*)
{
    return 0;
}

// Lost connections are never freed, since freeing one needs the lock that Xlib hands to the thread
// that saw the loss; they are kept here rather than leaked.
std::mutex abandonedMutex;
auto* const abandoned = new std::vector<Display*>;

void prepareXlib()
{
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(recordError);
        XSetIOErrorHandler(connectionLost);
    });
}

} // namespace

std::recursive_mutex& extensionLock()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::unique_ptr<Connection> Connection::open(const std::optional<std::string>& name)
{
    prepareXlib();
    std::lock_guard lock(extensionLock());
    Display* display = XOpenDisplay(name ? name->c_str() : nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<Connection> connection(new Connection(display));
    XSetIOErrorExitHandler(display, markLost, connection.get());
    return connection;
}

void Connection::markLost(Display*, void* self)
{
    static_cast<Connection*>(self)->lost_ = true;
}

Connection::~Connection()
{
    // A lost connection is left open: Xlib may still hold its lock, and closing it would hang.
    if (!lost_) {
        // Closing runs every extension's close hook, which edits that extension's display list.
        std::lock_guard lock(extensionLock());
        XCloseDisplay(display_);
        return;
    }
    std::lock_guard lock(abandonedMutex);
    abandoned->push_back(display_);
}

Window Connection::root() const
{
    return DefaultRootWindow(display_);
}

Atom Connection::atom(const char* name) const
{
    return XInternAtom(display_, name, False);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display)
{
    // Earlier requests' errors belong to whoever made them.
    XSync(display_, False);
    std::lock_guard lock(trapsMutex);
    traps.push_back(this);
}

ErrorTrap::~ErrorTrap()
{
    XSync(display_, False);
    std::lock_guard lock(trapsMutex);
    traps.erase(std::find(traps.begin(), traps.end(), this));
}

bool ErrorTrap::failed()
{
    XSync(display_, False);
    std::lock_guard lock(trapsMutex);
    return error_ != 0;
}

EventData::EventData(Display* display, XGenericEventCookie* cookie)
    : display_(display), cookie_(cookie), loaded_(XGetEventData(display, cookie))
{
}

EventData::~EventData()
{
    if (loaded_)
        XFreeEventData(display_, cookie_);
}

} // namespace orvane::x11
