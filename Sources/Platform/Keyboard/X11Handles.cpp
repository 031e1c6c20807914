#include "Platform/Keyboard/X11Handles.hpp"

#include <mutex>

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

} // namespace

XDisplay XDisplay::open(const std::optional<std::string>& name)
{
    XDisplay out;
    out.display_.reset(XOpenDisplay(name ? name->c_str() : nullptr));
    return out;
}

void XDisplay::surviveConnectionLoss()
{
    if (display_)
        XSetIOErrorExitHandler(display_.get(), markLost, lost_.get());
}

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    trapMutex.lock();
    trappedDisplay = display;
    trappedError = false;
    previousHandler = XSetErrorHandler(recordError);
}

XErrorTrap::~XErrorTrap()
{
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
