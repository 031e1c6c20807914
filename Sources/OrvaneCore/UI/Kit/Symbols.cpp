/*
 * Draws named symbols as vector shapes scaled from one size. paintSymbol tries three sets in an
 * order that depends on the weight; a set compares the name, draws and returns true, or returns
 * false so that the next one is tried. The regular and sheet sets work around the centre, while
 * the light set moves the origin to the corner of a square and shares its names among three
 * helpers. Sets may change pen, brush and transform freely because paintSymbol saves and restores
 * the painter around each try. SymbolView is the widget that calls paintSymbol with the current
 * scheme's colour.
 */
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::kit {

namespace {

QPen roundPen(const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The kit's marks, drawn inside the regular set, whose painter state the dispatcher keeps.
void xmark(QPainter& painter, const QPointF& c, double size, const QColor& color)
{
    // The stroke grows with the size but stays at least 1.2 wide: size 10 gives 1.6, and below 7.5
    // the minimum takes over.
    painter.setPen(roundPen(color, std::max(1.2, size * 0.16)));
    // Half the cross's extent: at size 10 it is 3.6, so both strokes span 7.2 across and down.
    const double h = size * 0.36;
    painter.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
    painter.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
}

void arrowRight(QPainter& painter, const QPointF& c, double size, const QColor& color)
{
    painter.setPen(roundPen(color, std::max(1.2, size * 0.15)));
    // Half the shaft's length. At size 10 it is 4.5: the shaft is 9 long, and the head's two ends
    // lie 0.45 right of the centre and 3.825 above and below it.
    const double h = size * 0.45;
    painter.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
    painter.drawPolyline(QPolygonF({QPointF(c.x() + h * 0.1, c.y() - h * 0.85), QPointF(c.x() + h, c.y()),
                                    QPointF(c.x() + h * 0.1, c.y() + h * 0.85)}));
}

void micFill(QPainter& painter, const QPointF& c, double size, const QColor& color)
{
    // The capsule of the microphone's head, its cradle, the stem and the foot.
    const double headW = size * 0.42, headH = size * 0.62;
    // The head hangs from the symbol's top edge, not from its centre: at size 100 it runs from 50
    // above the centre to 12 below it.
    const QRectF head(c.x() - headW / 2, c.y() - size * 0.5, headW, headH);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(capsule(head));
    const double stroke = std::max(1.4, size * 0.1);
    painter.setPen(roundPen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    const double cradleW = size * 0.66;
    // Placed from the head's top so that the two keep their distance at any size. At size 100 it
    // starts 17.36 below the head's top and ends 20.68 below the centre.
    const QRectF cradle(c.x() - cradleW / 2, head.top() + headH * 0.28, cradleW, headH * 0.86);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so this
    // is the lower half of the ellipse. Its lowest point is the rectangle's bottom, where the stem
    // begins.
    painter.drawArc(cradle, 180 * 16, 180 * 16);
    const double stemTop = cradle.bottom();
    const double foot = c.y() + size * 0.5;
    painter.drawLine(QPointF(c.x(), stemTop), QPointF(c.x(), foot));
    painter.drawLine(QPointF(c.x() - size * 0.2, foot), QPointF(c.x() + size * 0.2, foot));
}

// The setup's symbols, around a centre at the font size they stand in for.
bool paintRegular(QPainter& p, std::string_view name, const QPointF& c, double size, const QColor& color)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The default outline for the branches below; filled marks switch it off, and the helpers
    // shared with this set put their own pen in its place.
    QPen pen(color, std::max(1.2, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == "checkmark.circle.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, s * 0.5, s * 0.5);
        // The tick is white whatever colour was asked for, since it has to stand out from the disc
        // filled with that colour.
        p.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{c.x() - s * 0.22, c.y()}, {c.x() - s * 0.05, c.y() + s * 0.17}, {c.x() + s * 0.24, c.y() - s * 0.16}});
    } else if (name == "checkmark") {
        p.drawPolyline(QPolygonF{{c.x() - s * 0.35, c.y()}, {c.x() - s * 0.1, c.y() + s * 0.28}, {c.x() + s * 0.38, c.y() - s * 0.3}});
    } else if (name == "folder.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QRectF body(c.x() - s * 0.55, c.y() - s * 0.32, s * 1.1, s * 0.72);
        p.drawPath(kit::continuousRect(body, s * 0.08));
        // The folder's tab reaches from 0.1 of the size above the body's top to 0.1 below it, so
        // its lower half merges with the body and leaves no gap.
        p.drawPath(kit::continuousRect(QRectF(body.left(), body.top() - s * 0.1, s * 0.42, s * 0.2), s * 0.06));
    } else if (name == "arrow.right") {
        arrowRight(p, c, s, color);
    } else if (name == "mic.fill") {
        micFill(p, c, s, color);
    } else if (name == "waveform") {
        const double heights[] = {0.35, 0.7, 1.0, 0.6, 0.3};
        p.setPen(QPen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
            // Bars stand 0.2 of the size apart with the third on the centre: at size 10 the
            // offsets are -4, -2, 0, 2 and 4. The height is used as a half, so the middle bar is 9
            // tall.
            const double x = c.x() + (i - 2) * s * 0.2;
            const double h = heights[i] * s * 0.45;
            p.drawLine(QPointF(x, c.y() - h), QPointF(x, c.y() + h));
        }
    } else if (name == "chevron.right") {
        p.drawPolyline(QPolygonF{{c.x() - s * 0.15, c.y() - s * 0.3}, {c.x() + s * 0.15, c.y()}, {c.x() - s * 0.15, c.y() + s * 0.3}});
    } else if (name == "hand.point.up.left.fill") {
        // Moving the origin before turning makes the hand tilt about the symbol's centre; in the
        // other order it would swing about the painter's origin. The shapes below are therefore
        // given relative to zero, and paintSymbol's restore undoes both steps.
        p.translate(c);
        p.rotate(-12);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(kit::continuousRect(QRectF(-s * 0.12, -s * 0.5, s * 0.24, s * 0.55), s * 0.12));
        p.drawPath(kit::continuousRect(QRectF(-s * 0.3, -s * 0.05, s * 0.62, s * 0.5), s * 0.16));
    } else if (name == "pencil") {
        p.drawLine(QPointF(c.x() - s * 0.3, c.y() + s * 0.3), QPointF(c.x() + s * 0.28, c.y() - s * 0.28));
        p.drawLine(QPointF(c.x() - s * 0.38, c.y() + s * 0.38), QPointF(c.x() - s * 0.3, c.y() + s * 0.3));
    } else if (name == "envelope") {
        const QRectF r(c.x() - s * 0.45, c.y() - s * 0.3, s * 0.9, s * 0.6);
        p.drawPath(kit::continuousRect(r, s * 0.06));
        p.drawPolyline(QPolygonF{r.topLeft(), {c.x(), c.y() + s * 0.05}, r.topRight()});
    } else if (name == "note.text") {
        const QRectF r(c.x() - s * 0.38, c.y() - s * 0.45, s * 0.76, s * 0.9);
        p.drawPath(kit::continuousRect(r, s * 0.1));
        // The lines lie 0.28, 0.46 and 0.64 of the size below the sheet's top, within its height
        // of 0.9.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(r.left() + s * 0.16, r.top() + s * (0.28 + 0.18 * i)),
                       QPointF(r.right() - s * 0.16, r.top() + s * (0.28 + 0.18 * i)));
    } else if (name == "chevron.left.forwardslash.chevron.right") {
        p.drawPolyline(QPolygonF{{c.x() - s * 0.25, c.y() - s * 0.25}, {c.x() - s * 0.5, c.y()}, {c.x() - s * 0.25, c.y() + s * 0.25}});
        p.drawPolyline(QPolygonF{{c.x() + s * 0.25, c.y() - s * 0.25}, {c.x() + s * 0.5, c.y()}, {c.x() + s * 0.25, c.y() + s * 0.25}});
        p.drawLine(QPointF(c.x() + s * 0.1, c.y() - s * 0.35), QPointF(c.x() - s * 0.1, c.y() + s * 0.35));
    } else if (name == "xmark") {
        xmark(p, c, s, color);
    } else {
        // Nothing has been drawn yet, just pen, brush and render hint set, so the next set can
        // start on an unmarked surface.
        return false;
    }
    return true;
}

// A light symbol's painter, already moved to the symbol's square, with the points of that square.
struct LightPen {
    // Held by reference, so a LightPen must not outlive its painter, and helpers that take a const
    // LightPen can still draw and change its state.
    QPainter& p;
    double s;
    QColor colour;
    QPen pen;

    // Turns fractions of the square into painter coordinates: with a side of 20, at(0.5, 0.25) is
    // (10, 5), y counting downwards from the top left corner.
    QPointF at(double x, double y) const { return QPointF(x * s, y * s); }
    // A four-pointed sparkle, filled.
    void star(QPointF c, double r) const
    {
        QPainterPath path;
        path.moveTo(c.x(), c.y() - r);
        // Each curve joins two neighbouring tips with the centre as its control point, which pulls
        // the sides inwards and leaves the tips sharp.
        path.quadTo(c, QPointF(c.x() + r, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() + r));
        path.quadTo(c, QPointF(c.x() - r, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() - r));
        // The fill is kept to the star, so that closed shapes drawn afterwards stay outlines. The
        // current pen still strokes its edge, which makes it about half a stroke larger than r.
        p.save();
        p.setBrush(colour);
        p.drawPath(path);
        p.restore();
    }
};

// The sections' and the pages' symbols.
bool paintLightSections(const LightPen& l, std::string_view name)
{
    const auto& [p, s, colour, pen] = l;
    if (name == "mic") {
        p.drawRoundedRect(QRectF(l.at(0.36, 0.08), l.at(0.64, 0.6)), s * 0.14, s * 0.14);
        // The lower half of the ellipse; it reaches down to 0.76, exactly where the stem on the
        // next line starts.
        p.drawArc(QRectF(l.at(0.22, 0.3), l.at(0.78, 0.76)), 180 * 16, 180 * 16);
        p.drawLine(l.at(0.5, 0.76), l.at(0.5, 0.92));
    } else if (name == "chart.bar") {
        p.drawLine(l.at(0.22, 0.88), l.at(0.22, 0.55));
        p.drawLine(l.at(0.5, 0.88), l.at(0.5, 0.18));
        p.drawLine(l.at(0.78, 0.88), l.at(0.78, 0.4));
    } else if (name == "waveform") {
        const double heights[] = {0.2, 0.5, 0.8, 0.45, 0.25};
        for (int i = 0; i < 5; ++i)
            p.drawLine(l.at(0.14 + i * 0.18, 0.5 - heights[i] / 2), l.at(0.14 + i * 0.18, 0.5 + heights[i] / 2));
    } else if (name == "character.book.closed") {
        p.drawRoundedRect(QRectF(l.at(0.2, 0.1), l.at(0.8, 0.9)), s * 0.08, s * 0.08);
        p.drawLine(l.at(0.32, 0.1), l.at(0.32, 0.9));
        p.drawLine(l.at(0.45, 0.32), l.at(0.68, 0.32));
    } else if (name == "scissors") {
        p.drawEllipse(QRectF(l.at(0.1, 0.62), l.at(0.36, 0.88)));
        p.drawEllipse(QRectF(l.at(0.64, 0.62), l.at(0.9, 0.88)));
        p.drawLine(l.at(0.32, 0.66), l.at(0.78, 0.1));
        p.drawLine(l.at(0.68, 0.66), l.at(0.22, 0.1));
    } else if (name == "textformat") {
        QFont font = kit::font({s * 0.78, FontWeight::semibold});
        // Sets the letters' height in pixels, so that they scale with the painted square like the
        // lines do. The cast drops the fraction: a side of 16 gives 12.48, hence 12.
        font.setPixelSize(static_cast<int>(s * 0.78));
        p.setFont(font);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("Aa"));
    } else if (name == "wand.and.sparkles") {
        p.drawLine(l.at(0.14, 0.88), l.at(0.62, 0.4));
        l.star(l.at(0.74, 0.26), s * 0.16);
        l.star(l.at(0.3, 0.22), s * 0.1);
    } else if (name == "note.text") {
        p.drawRoundedRect(QRectF(l.at(0.16, 0.1), l.at(0.84, 0.9)), s * 0.1, s * 0.1);
        for (double y : {0.34, 0.5, 0.66})
            p.drawLine(l.at(0.32, y), l.at(0.68, y));
    } else if (name == "sparkles") {
        l.star(l.at(0.42, 0.55), s * 0.34);
        l.star(l.at(0.78, 0.2), s * 0.14);
    } else if (name == "gearshape") {
        p.drawEllipse(QRectF(l.at(0.26, 0.26), l.at(0.74, 0.74)));
        p.drawEllipse(QRectF(l.at(0.42, 0.42), l.at(0.58, 0.58)));
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart. They start at radius 0.26, just outside the body's
            // 0.24, and the stroke's width closes that small gap.
            const double a = i * M_PI / 4;
            p.drawLine(l.at(0.5 + 0.26 * std::cos(a), 0.5 + 0.26 * std::sin(a)),
                       l.at(0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)));
        }
    } else {
        return false;
    }
    return true;
}

// The symbols of actions and states.
bool paintLightActions(const LightPen& l, std::string_view name)
{
    const auto& [p, s, colour, pen] = l;
    if (name == "questionmark.circle" || name == "info.circle") {
        // Both names share the circle and the font; the letter inside is the one difference.
        p.drawEllipse(QRectF(l.at(0.08, 0.08), l.at(0.92, 0.92)));
        QFont font = kit::font({s * 0.6, FontWeight::semibold});
        font.setPixelSize(static_cast<int>(s * 0.6));
        p.setFont(font);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, name == "info.circle" ? QStringLiteral("i") : QStringLiteral("?"));
    } else if (name == "trash") {
        p.drawLine(l.at(0.14, 0.24), l.at(0.86, 0.24));
        p.drawLine(l.at(0.38, 0.24), l.at(0.42, 0.1));
        p.drawLine(l.at(0.42, 0.1), l.at(0.58, 0.1));
        p.drawLine(l.at(0.58, 0.1), l.at(0.62, 0.24));
        p.drawPolyline(QPolygonF{l.at(0.24, 0.24), l.at(0.3, 0.9), l.at(0.7, 0.9), l.at(0.76, 0.24)});
    } else if (name == "doc.on.doc") {
        p.drawRoundedRect(QRectF(l.at(0.12, 0.28), l.at(0.66, 0.9)), s * 0.08, s * 0.08);
        // The rear sheet is an open line from the front sheet's top edge to its right edge. The
        // covered part is left out because the front sheet is not filled and would let it show
        // through.
        p.drawPolyline(QPolygonF{l.at(0.34, 0.28), l.at(0.34, 0.1), l.at(0.88, 0.1), l.at(0.88, 0.7), l.at(0.66, 0.7)});
    } else if (name == "checkmark") {
        p.drawPolyline(QPolygonF{l.at(0.14, 0.52), l.at(0.4, 0.78), l.at(0.88, 0.2)});
    } else if (name == "square.and.pencil") {
        // The square's outline stops short on both sides of its upper right corner, which leaves
        // room for the pencil stroke that crosses there.
        p.drawPolyline(QPolygonF{l.at(0.52, 0.16), l.at(0.14, 0.16), l.at(0.14, 0.86), l.at(0.84, 0.86), l.at(0.84, 0.48)});
        p.drawLine(l.at(0.42, 0.58), l.at(0.86, 0.14));
    } else if (name == "slider.horizontal.3") {
        const double knobs[] = {0.66, 0.34, 0.56};
        for (int i = 0; i < 3; ++i) {
            // The three tracks lie at 0.22, 0.5 and 0.78. Each knob is 0.18 across, centred on its
            // track at the fraction listed above.
            const double y = 0.22 + 0.28 * i;
            p.drawLine(l.at(0.1, y), l.at(0.9, y));
            p.save();
            p.setBrush(colour);
            p.drawEllipse(QRectF(l.at(knobs[i] - 0.09, y - 0.09), l.at(knobs[i] + 0.09, y + 0.09)));
            p.restore();
        }
    } else if (name == "clock.arrow.circlepath" || name == "arrow.counterclockwise") {
        const bool clock = name == "clock.arrow.circlepath";
        const QRectF ring(l.at(0.14, 0.14), l.at(0.86, 0.86));
        // Three quarters and more of a circle, its open end turned back by an arrowhead.
        p.drawArc(ring, 150 * 16, -300 * 16);
        // The point where the arc starts, at 150 degrees. Arc angles run counterclockwise while y
        // grows downwards, so the sine is subtracted: the result is about (0.19, 0.32), on the
        // upper left. The sweep of -300 degrees then goes clockwise round to 210, leaving a gap of
        // 60 degrees on the left.
        const QPointF end = l.at(0.5 + 0.36 * std::cos(150 * M_PI / 180), 0.5 - 0.36 * std::sin(150 * M_PI / 180));
        p.drawPolyline(QPolygonF{QPointF(end.x() - s * 0.16, end.y() - s * 0.02), end, QPointF(end.x() + s * 0.02, end.y() - s * 0.17)});
        if (clock)
            p.drawPolyline(QPolygonF{l.at(0.5, 0.3), l.at(0.5, 0.52), l.at(0.64, 0.6)});
    } else if (name == "circle.dashed") {
        // A copy, so the shared pen stays solid. Dash lengths count in pen widths: a side of 22
        // gives a pen 2 wide, hence dashes of 3.2 and gaps of 3.6, and the round caps lengthen
        // each dash by one width at the cost of the gaps.
        QPen dashed = pen;
        dashed.setDashPattern({1.6, 1.8});
        p.setPen(dashed);
        p.drawEllipse(QRectF(l.at(0.12, 0.12), l.at(0.88, 0.88)));
    } else {
        return false;
    }
    return true;
}

// The symbols of facts, warnings and devices.
bool paintLightBadges(const LightPen& l, std::string_view name)
{
    const auto& [p, s, colour, pen] = l;
    if (name == "xmark.octagon.fill") {
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // The offset of 22.5 degrees puts flat edges at the top, bottom and sides; starting at
            // 0 would point corners there.
            const double a = (22.5 + 45 * i) * M_PI / 180;
            octagon << l.at(0.5 + 0.44 * std::cos(a), 0.5 + 0.44 * std::sin(a));
        }
        p.setBrush(colour);
        p.drawPolygon(octagon);
        // Replaces the coloured pen only after the octagon is drawn, so its edge keeps the
        // symbol's colour and just the cross is white.
        p.setPen(QPen(Qt::white, std::max(1.3, s / 9), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(l.at(0.36, 0.36), l.at(0.64, 0.64));
        p.drawLine(l.at(0.64, 0.36), l.at(0.36, 0.64));
    } else if (name == "arrow.down.circle") {
        p.drawEllipse(QRectF(l.at(0.08, 0.08), l.at(0.92, 0.92)));
        p.drawLine(l.at(0.5, 0.28), l.at(0.5, 0.7));
        p.drawPolyline(QPolygonF{l.at(0.33, 0.54), l.at(0.5, 0.71), l.at(0.67, 0.54)});
    } else if (name == "character.bubble") {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(l.at(0.08, 0.12), l.at(0.92, 0.74)), s * 0.18, s * 0.18);
        p.drawPath(bubble);
        p.drawPolyline(QPolygonF{l.at(0.3, 0.74), l.at(0.24, 0.92), l.at(0.46, 0.74)});
        QFont font = kit::font({s * 0.46, FontWeight::semibold});
        // Qt accepts no pixel size of zero or less, so a very small symbol still asks for one
        // pixel.
        font.setPixelSize(std::max(1, static_cast<int>(s * 0.46)));
        p.setFont(font);
        p.drawText(QRectF(l.at(0.08, 0.12), l.at(0.92, 0.74)), Qt::AlignCenter, QStringLiteral("A"));
    } else if (name == "checkmark.seal") {
        QPolygonF seal;
        for (int i = 0; i < 24; ++i) {
            const double a = i * M_PI / 12;
            // Points 15 degrees apart alternate between two radii, which gives the edge twelve
            // teeth; even steps are the tips, odd ones the notches.
            const double r = i % 2 ? 0.36 : 0.42;
            seal << l.at(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
        }
        p.drawPolygon(seal);
        p.drawPolyline(QPolygonF{l.at(0.34, 0.52), l.at(0.46, 0.63), l.at(0.67, 0.39)});
    } else if (name == "bolt") {
        p.drawPolygon(QPolygonF{l.at(0.58, 0.06), l.at(0.2, 0.56), l.at(0.48, 0.56), l.at(0.4, 0.94), l.at(0.8, 0.42),
                                l.at(0.52, 0.42)});
    } else if (name == "gift") {
        p.drawRect(QRectF(l.at(0.18, 0.44), l.at(0.82, 0.9)));
        p.drawRect(QRectF(l.at(0.1, 0.3), l.at(0.9, 0.44)));
        p.drawLine(l.at(0.5, 0.3), l.at(0.5, 0.9));
        p.drawArc(QRectF(l.at(0.28, 0.1), l.at(0.5, 0.32)), 0, 180 * 16);
        p.drawArc(QRectF(l.at(0.5, 0.1), l.at(0.72, 0.32)), 0, 180 * 16);
    } else if (name == "memorychip") {
        p.drawRoundedRect(QRectF(l.at(0.2, 0.24), l.at(0.8, 0.76)), s * 0.06, s * 0.06);
        for (double x : {0.34, 0.5, 0.66}) {
            p.drawLine(l.at(x, 0.1), l.at(x, 0.24));
            p.drawLine(l.at(x, 0.76), l.at(x, 0.9));
        }
    } else if (name == "lock.trianglebadge.exclamationmark.fill" || name == "lock.fill") {
        // The shackle's arch is the upper half of an ellipse centred at 0.32, where the two
        // straight sides take over. They run down to 0.46, a little into the body that starts at
        // 0.44, so no gap shows. It has to be stroked before the pen is switched off for the body.
        p.drawArc(QRectF(l.at(0.3, 0.08), l.at(0.7, 0.56)), 0, 180 * 16);
        p.drawLine(l.at(0.3, 0.32), l.at(0.3, 0.46));
        p.drawLine(l.at(0.7, 0.32), l.at(0.7, 0.46));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(l.at(0.16, 0.44), l.at(0.84, 0.94)), s * 0.1, s * 0.1);
        // Both lock names share the drawing above; only the badge one gets the white exclamation
        // mark. Its dot is a single point, which the round cap turns into a disc as wide as the
        // stroke.
        if (name != "lock.fill") {
            p.setPen(QPen(Qt::white, std::max(1.2, s / 10), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(l.at(0.5, 0.56), l.at(0.5, 0.72));
            p.drawPoint(l.at(0.5, 0.84));
        }
    } else if (name == "bubble.left.and.text.bubble.right") {
        p.drawRoundedRect(QRectF(l.at(0.06, 0.1), l.at(0.62, 0.52)), s * 0.12, s * 0.12);
        p.drawPolyline(QPolygonF{l.at(0.18, 0.52), l.at(0.14, 0.66), l.at(0.3, 0.52)});
        p.drawRoundedRect(QRectF(l.at(0.38, 0.4), l.at(0.94, 0.8)), s * 0.12, s * 0.12);
        p.drawLine(l.at(0.5, 0.56), l.at(0.82, 0.56));
        p.drawLine(l.at(0.5, 0.66), l.at(0.72, 0.66));
    } else if (name == "keyboard") {
        p.drawRoundedRect(QRectF(l.at(0.04, 0.22), l.at(0.96, 0.78)), s * 0.1, s * 0.1);
        // The keys are filled without an outline; restoring afterwards brings the pen back for the
        // space bar, which would otherwise not show.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (int row = 0; row < 2; ++row)
            for (int key = 0; key < 5; ++key)
                p.drawEllipse(QRectF(l.at(0.18 + key * 0.16 - 0.04, 0.36 + row * 0.14 - 0.04), QSizeF(s * 0.08, s * 0.08)));
        p.restore();
        p.drawLine(l.at(0.3, 0.65), l.at(0.7, 0.65));
    } else if (name == "plus") {
        p.drawLine(l.at(0.5, 0.18), l.at(0.5, 0.82));
        p.drawLine(l.at(0.18, 0.5), l.at(0.82, 0.5));
    } else {
        return false;
    }
    return true;
}

// The pages' lighter line symbols, drawn in a square as wide as the size.
bool paintLight(QPainter& p, std::string_view name, const QPointF& centre, double size, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // Makes the square's top left corner the origin that LightPen::at() counts from. With the
    // centre at (50, 50) and a size of 20 the origin is (40, 40), and at(0.5, 0.5) lands on the
    // centre again.
    p.translate(centre.x() - s / 2, centre.y() - s / 2);
    QPen pen(colour, std::max(1.3, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const LightPen light{p, s, colour, pen};
    // Stops at the first helper that draws. A helper that does not know the name leaves the
    // painter untouched, so the next one still finds the pen and brush set above.
    return paintLightSections(light, name) || paintLightActions(light, name) || paintLightBadges(light, name);
}

// The sheets' symbols, drawn in a box a fifth wider than the size, less a pixel on each side.
bool paintSheet(QPainter& painter, std::string_view name, const QPointF& c, double size, const QColor& color)
{
    if (name != "checkmark.circle.fill" && name != "exclamationmark.triangle" && name != "exclamationmark.triangle.fill")
        return false;
    // Rounded up to a whole number: size 16 gives 19.2, so a side of 20 and, less the pixel on
    // each side, a box 18 wide.
    const double side = std::ceil(size * 1.2);
    const QRectF box(c.x() - side / 2 + 1, c.y() - side / 2 + 1, side - 2, side - 2);
    const double stroke = std::max(1.2, size / 9);
    painter.setRenderHint(QPainter::Antialiasing);
    if (name == "checkmark.circle.fill") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box);
        QPainterPath check;
        check.moveTo(box.left() + box.width() * 0.28, box.top() + box.height() * 0.52);
        check.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.67);
        check.lineTo(box.left() + box.width() * 0.72, box.top() + box.height() * 0.36);
        painter.setPen(QPen(Qt::white, box.width() * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else {
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top() + 0.5);
        triangle.lineTo(box.right(), box.bottom() - 0.5);
        triangle.lineTo(box.left(), box.bottom() - 0.5);
        triangle.closeSubpath();
        const bool filled = name == "exclamationmark.triangle.fill";
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
        painter.drawPath(triangle);
        // On a filled triangle the mark has to be white to be seen; on an outlined one it takes
        // the symbol's own colour.
        const QColor mark = filled ? QColor(Qt::white) : color;
        painter.setPen(QPen(mark, stroke, Qt::SolidLine, Qt::RoundCap));
        const double x = box.center().x();
        painter.drawLine(QPointF(x, box.top() + box.height() * 0.38), QPointF(x, box.top() + box.height() * 0.66));
        painter.drawPoint(QPointF(x, box.top() + box.height() * 0.82));
    }
    return true;
}

} // namespace

void paintSymbol(QPainter& painter, std::string_view name, const QPointF& centre, double size, const QColor& color,
                 SymbolWeight weight)
{
    using Set = bool (*)(QPainter&, std::string_view, const QPointF&, double, const QColor&);
    // The order settles names that more than one set knows. "checkmark.circle.fill" comes from the
    // sheet set in light weight and from the regular set otherwise. A name known to one set is
    // found in either order: "mic.fill" in light weight passes two sets before the regular one
    // draws it.
    const std::array<Set, 3> order = weight == SymbolWeight::light ? std::array<Set, 3>{paintLight, paintSheet, paintRegular}
                                                                   : std::array<Set, 3>{paintRegular, paintLight, paintSheet};
    for (const Set set : order) {
        // Each set leaves the painter as it found it, whether or not it knew the name.
        painter.save();
        const bool drawn = set(painter, name, centre, size, color);
        painter.restore();
        if (drawn)
            return;
    }
    // A name no set draws: a small dot keeps the rows aligned.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max(1.3, size / 11)));
    painter.setBrush(Qt::NoBrush);
    // An outlined circle 0.3 of the size across: 6 wide for a size of 20.
    painter.drawEllipse(QRectF(centre.x() - size * 0.15, centre.y() - size * 0.15, size * 0.3, size * 0.3));
    painter.restore();
}

// The side sets the widget's square and the size the symbol's scale, independently of each other,
// so the side must leave enough room or the widget's edge cuts the drawing off.
SymbolView::SymbolView(std::string name, double size, ColorRole color, SymbolWeight weight, int side, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(std::move(color)), weight_(weight)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The conversion to QRectF gives the true middle: for a square of 16 it is 8, where QRect's
    // whole-number centre would be 7. The colour role is called on each paint, so it must hold a
    // function.
    paintSymbol(painter, name_, QRectF(rect()).center(), size_, kit::color(color_(Appearance::current())), weight_);
}

} // namespace orvane::kit
