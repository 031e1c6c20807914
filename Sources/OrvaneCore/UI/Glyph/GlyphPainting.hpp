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
// Every size a panel may ask for.
QIcon statusIcon(MenuBarMenu::Status status, const QColor& tint);

} // namespace orvane
