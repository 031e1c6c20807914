#pragma once

#include "OrvaneCore/Presentation/ContinuousCorners.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace orvane::kit {

QColor color(const Rgba& rgba);
QFont font(const FontSpec& spec);

// A rounded rectangle with the kit's continuous corners.
QPainterPath continuousRect(const QRectF& rect, double radius);
QPainterPath capsule(const QRectF& rect);

// Fills the shape, then strokes a hairline inside its edge (the stroke never spills outside the fill).
void fillContinuousRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                        const QColor& stroke = Qt::transparent, double strokeWidth = 0);

// A soft shadow of the shape, blurred by `radius` and offset by (dx, dy), drawn under where the shape goes.
void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, double dx = 0,
                 double dy = 0);

} // namespace orvane::kit
