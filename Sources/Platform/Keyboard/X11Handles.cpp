/*
 * Wraps Xlib connections, error handling and event data in owners that clean up when they go.
 * Xlib's two error handlers are process-wide, so the state they consult sits in globals here: one
 * trap at a time names the display it watches, and a set names the connections whose loss must not
 * end the process. Errors on other displays are passed on to the handler installed before, if
 * there was one.
 */
#include "Platform/Keyboard/X11Handles.hpp"

#include <mutex>
#include <set>
#include <utility>

namespace orvane {
namespace {

std::mutex trapMutex;
Display* trappedDisplay = nullptr;
bool trappedError = false;
XErrorHandler previousHandler = nullptr;

int recordError(Display* display, XErrorEvent* event)
{
    if (display == trappedDisplay) {
        trappedError = true;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void markLost(Display*, void* flag)
{
    *static_cast<bool*>(flag) = true;
}

std::mutex survivorsMutex;
std::set<Display*> survivors;
XIOErrorHandler previousIOHandler = nullptr;

// Xlib's default handler ends the process; for our own connections returning is enough, since
// their exit hook then only marks them lost.
int keepSurvivors(Display* display)
{
    {
        std::lock_guard lock(survivorsMutex);
        if (survivors.count(display))
            return 0;
    }
    return previousIOHandler ? previousIOHandler(display) : 0;
}

} // namespace

XDisplay XDisplay::open(const std::optional<std::string>& name)
{
    XDisplay out;
    out.display_ = XOpenDisplay(name ? name->c_str() : nullptr);
    return out;
}

XDisplay::~XDisplay()
{
    close();
}

// The flag moves along with the connection, because Xlib may hold its address; the source gets a
// fresh one so that its lost() still has something to read.
XDisplay::XDisplay(XDisplay&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)), lost_(std::exchange(other.lost_, std::make_unique<bool>(false)))
{
}

XDisplay& XDisplay::operator=(XDisplay&& other) noexcept
{
    if (this != &other) {
        close();
        display_ = std::exchange(other.display_, nullptr);
        lost_ = std::exchange(other.lost_, std::make_unique<bool>(false));
    }
    return *this;
}

void XDisplay::close()
{
    if (!display_)
        return;
    // A lost connection is left as it is: Xlib may still hold its lock, and closing it would hang.
    if (!*lost_)
        XCloseDisplay(display_);
    std::lock_guard lock(survivorsMutex);
    survivors.erase(display_);
    display_ = nullptr;
}

void XDisplay::surviveConnectionLoss()
{
    if (!display_)
        return;
    static std::once_flag once;
    // Done once per process: a second call would save keepSurvivors as its own predecessor, and it
    // would then call itself without end.
    std::call_once(once, [] { previousIOHandler = XSetIOErrorHandler(keepSurvivors); });
    XSetIOErrorExitHandler(display_, markLost, lost_.get());
    std::lock_guard lock(survivorsMutex);
    survivors.insert(display_);
}

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    // Held until the destructor, so a second trap on the same thread while this one lives would
    // deadlock.
    trapMutex.lock();
    trappedDisplay = display;
    trappedError = false;
    previousHandler = XSetErrorHandler(recordError);
}

XErrorTrap::~XErrorTrap()
{
    // Errors of requests sent inside the trap may still be on their way; the sync brings them in
    // while recordError is installed.
    XSync(display_, False);
    // Someone who installed a handler of their own meanwhile keeps it.
    XErrorHandler current = XSetErrorHandler(previousHandler);
    if (current != recordError)
        XSetErrorHandler(current);
    trappedDisplay = nullptr;
    previousHandler = nullptr;
    trapMutex.unlock();
}

bool XErrorTrap::failed()
{
    XSync(display_, False);
    return trappedError;
}

XEventData::XEventData(Display* display, XGenericEventCookie* cookie)
    : display_(display), cookie_(cookie), loaded_(XGetEventData(display, cookie))
{
}

XEventData::~XEventData()
{
    if (loaded_)
        XFreeEventData(display_, cookie_);
}

} // namespace orvane
