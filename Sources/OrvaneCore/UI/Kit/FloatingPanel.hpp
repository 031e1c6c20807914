#pragma once

#include "OrvaneCore/Models/ScreenGeometry.hpp"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <optional>
#include <vector>

class QWidget;

// Floating panels (the dictate button, the menu-bar hint): frameless windows above the others, on every
// desktop, that never take the keyboard focus, so the app in front keeps it. Also the desktop's screens in
// the product's coordinates.
namespace orvane::floating {

// Window flags and attributes; call before the window is first shown.
void configure(QWidget* window);
// EWMH hints to stay on every desktop and out of the taskbar and pager; call before the window is shown and
// again after.
void keepOnEveryDesktop(QWidget* window);
// Whether a compositing manager runs, so translucent pixels show what lies beneath.
bool hasCompositor();
// Only this region of the window takes the pointer; the rest lets clicks through to what is beneath.
void setInputRegion(QWidget* window, const QRegion& region);

// The desktop's rectangles converted to the product's (bottom-left origin, y up) and back.
Rect toProduct(const QRect& desktop);
// The top-left corner, in desktop coordinates, of a window whose content rectangle `origin`/`size` (product
// coordinates) sits inside it with `margins` around it.
QPoint windowTopLeft(Point origin, Size size, const QMargins& margins);
// The product origin of that content rectangle for a window at `topLeft`.
Point contentOrigin(QPoint topLeft, Size size, const QMargins& margins);

struct Screen {
    Rect frame;
    Rect visibleFrame;
};
// Every screen in the desktop's order; the main screen is the primary one.
std::vector<Screen> screens();
std::optional<Screen> mainScreen();

} // namespace orvane::floating
