/*
 * Sets up floating windows through Qt flags and direct X11 requests, and converts between desktop
 * and product coordinates. The X11 functions first ask for the display and do without it on other
 * platforms. The conversions share the primary screen's height as the reference for turning the y
 * axis, so values worked out before that height changes no longer match later ones.
 */
#include "OrvaneCore/UI/Kit/FloatingPanel.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <cmath>

namespace orvane::floating {
namespace {

// Null before the application object exists and on platforms other than X11; callers must check.
Display* x11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

double primaryHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

// Sends to the root window with the substructure masks, which is where a window manager listens
// for such requests. The event starts zeroed, so the data slots not set here stay 0.
void sendToWindowManager(Display* display, Window window, const char* message, long first, long second = 0)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    event.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

void configure(QWidget* window)
{
    // This replaces the window's flags as a whole, and Qt hides a window that is already showing
    // when they change.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    window->setFocusPolicy(Qt::NoFocus);
}

void keepOnEveryDesktop(QWidget* window)
{
    Display* display = x11Display();
    if (!display)
        return;
    // `winId()` creates the native window if there is none yet, so the property can be set before
    // the first show.
    const Window id = static_cast<Window>(window->winId());
    // Has to be a `long`: Xlib reads 32-bit property data as an array of longs, even where a long
    // has 64 bits.
    const long allDesktops = 0xFFFFFFFF;
    if (!window->isVisible()) {
        // Before the window is mapped the window manager reads the property itself.
        XChangeProperty(display, id, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    } else {
        // Once it is mapped, only a request to the window manager changes it.
        sendToWindowManager(display, id, "_NET_WM_DESKTOP", allDesktops);
        // The 1 asks for the state to be added; each message carries one state.
        for (const char* state : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            sendToWindowManager(display, id, "_NET_WM_STATE", 1, static_cast<long>(XInternAtom(display, state, False)));
    }
    // Xlib buffers requests, so without a flush they could wait until something else sends them.
    XFlush(display);
}

// A compositor announces itself by owning a selection named after its screen, `_NET_WM_CM_S0` for
// screen 0.
bool hasCompositor()
{
    Display* display = x11Display();
    if (!display)
        return true; // offscreen rendering keeps its transparency
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

// Does nothing until the window has a native handle, so a call made too early must be repeated. An
// empty region lets every click through. Only the input shape changes; what is drawn stays whole.
void setInputRegion(QWidget* window, const QRegion& region)
{
    Display* display = x11Display();
    if (!display || !window->windowHandle())
        return;
    std::vector<XRectangle> rects;
    for (const QRect& r : region)
        rects.push_back({static_cast<short>(r.x()), static_cast<short>(r.y()), static_cast<unsigned short>(r.width()),
                         static_cast<unsigned short>(r.height())});
    const XserverRegion shape = XFixesCreateRegion(display, rects.data(), static_cast<int>(rects.size()));
    XFixesSetWindowShapeRegion(display, static_cast<Window>(window->winId()), ShapeInput, 0, 0, shape);
    // The server has copied the region into the window's shape, so the handle can be released.
    XFixesDestroyRegion(display, shape);
    XFlush(display);
}

Rect toProduct(const QRect& desktop)
{
    return ScreenGeometry::toProduct({{static_cast<double>(desktop.x()), static_cast<double>(desktop.y())},
                                      {static_cast<double>(desktop.width()), static_cast<double>(desktop.height())}},
                                     primaryHeight());
}

// Rounds first and then takes off the margins: a content corner at x = 100.6 with a left margin of
// 12 puts the window at 101 - 12 = 89.
QPoint windowTopLeft(Point origin, Size size, const QMargins& margins)
{
    const Point topLeft = ScreenGeometry::desktopTopLeft(origin, size, primaryHeight());
    return {static_cast<int>(std::lround(topLeft.x)) - margins.left(),
            static_cast<int>(std::lround(topLeft.y)) - margins.top()};
}

// Adds the margins back before converting. Fractions lost to rounding stay lost: 89 + 12 gives
// 101, not 100.6.
Point contentOrigin(QPoint topLeft, Size size, const QMargins& margins)
{
    return ScreenGeometry::productOrigin(
        {static_cast<double>(topLeft.x() + margins.left()), static_cast<double>(topLeft.y() + margins.top())}, size,
        primaryHeight());
}

// The second rectangle is the available area, which leaves out space reserved by desktop panels.
std::vector<Screen> screens()
{
    std::vector<Screen> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.push_back({toProduct(screen->geometry()), toProduct(screen->availableGeometry())});
    return result;
}

std::optional<Screen> mainScreen()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    return Screen{toProduct(primary->geometry()), toProduct(primary->availableGeometry())};
}

} // namespace orvane::floating
