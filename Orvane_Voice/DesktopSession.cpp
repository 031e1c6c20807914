#include "DesktopSession.hpp"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>

namespace orvane {

namespace {

Display* appDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The left and right Alt keys, by their portable codes.
constexpr std::uint16_t leftAlt = 58;
constexpr std::uint16_t rightAlt = 61;

} // namespace

bool DesktopSession::hasCompositor()
{
    Display* display = appDisplay();
    if (!display) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return XGetSelectionOwner(display, selection) != None;
}

bool DesktopSession::masksMenuKey(const HotkeyBinding& binding)
{
    return binding.isHold() && binding.modifiers == HotkeyModifiers::none &&
           (binding.keyCode == leftAlt || binding.keyCode == rightAlt);
}

void DesktopSession::maskMenuKey()
{
    Display* display = appDisplay();
    if (!display) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return;
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (control == 0) return;
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
}

} // namespace orvane
