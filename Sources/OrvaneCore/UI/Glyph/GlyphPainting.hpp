#pragma once

// Draws the glyph and the tray icon from their presenters.

#include "OrvaneCore/Presentation/MenuBarMenu.hpp"
#include "OrvaneCore/Models/Rgba.hpp"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>

class QPainter;

namespace orvane {

QColor toQColor(const Rgba& colour);

// Fills the glyph's bars in `rect` (y down; the glyph is symmetric about its middle line).
void paintGlyph(QPainter& painter, const QRectF& rect, double amplitude, const QColor& colour);

// The tray icon of a status at `pixels` square, in `tint` on transparent: the template image drawn
// in black and then tinted, so the badge's cut-outs stay transparent.
QImage statusIconImage(MenuBarMenu::Status status, int pixels, const QColor& tint);
// The same in `fill`, ringed by `outline` so it reads on a panel of any colour.
QImage statusIconImage(MenuBarMenu::Status status, int pixels, const QColor& fill, const QColor& outline);
// Every size a panel may ask for, in one colour.
QIcon statusIcon(MenuBarMenu::Status status, const QColor& tint);
// Every size a panel may ask for, outlined in the tray's ink (MenuBarMenu::iconInk).
QIcon trayIcon(MenuBarMenu::Status status);

} // namespace orvane
