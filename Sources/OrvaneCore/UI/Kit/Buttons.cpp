/*
 * Paints the kit's push buttons and its closing x by hand on top of QAbstractButton, which
 * supplies the clicking, pressing and focus. Colours are worked out from the button's state and
 * the current scheme at each paint, so no state has to be kept in step. Both kinds draw a ring
 * while they have the keyboard focus.
 */
#include "OrvaneCore/UI/Kit/CloseButton.hpp"
#include "OrvaneCore/UI/Kit/KitButton.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvane {

KitButton::KitButton(Style style, const QString& title, QWidget* parent, ButtonSize size)
    : QAbstractButton(parent), style_(style), size_(size)
{
    setText(title);
    // The font is taken once, from the look of an enabled button that is not pressed. sizeHint
    // measures with this same font, so a style whose font varied by state would not be followed.
    setFont(kit::font(look().font));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
}

ButtonLook KitButton::look() const
{
    return style_ == Style::solid ? solidButtonLook(isEnabled(), isDown(), Appearance::current(), size_)
                                  : lightButtonLook(isDown());
}

QSize KitButton::sizeHint() const
{
    const auto l = look();
    const QFontMetricsF metrics(font());
    // Rounded up so that the label is not cut short: a text 60.3 wide with a padding of 12 on both
    // sides needs 84.3 and gets 85.
    return QSizeF(std::ceil(metrics.horizontalAdvance(text()) + 2 * l.horizontalPadding),
                  std::ceil(metrics.height() + 2 * l.verticalPadding))
        .toSize();
}

void KitButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto l = look();
    kit::fillContinuousRect(painter, rect(), l.cornerRadius, kit::color(l.fill));
    painter.setPen(kit::color(l.label));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        // Keyboard focus shows as a ring in the accent, outside the fill's edge.
        QPen ring(kit::color(OrvaneBrand::accent.withAlpha(0.5)), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 is half the pen's width, so the stroke covers the outermost 2 units and
        // is not clipped by the widget. The radius shrinks by the same 1 to keep the corners
        // parallel.
        painter.drawPath(kit::continuousRect(QRectF(rect()).adjusted(1, 1, -1, -1), l.cornerRadius - 1));
    }
}

// look.mark must hold a function, because painting calls it without a check; disc may be empty.
// The parameter has been moved from by the time the body runs, so the body reads look_.
CloseButton::CloseButton(Look look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look))
{
    setFixedSize(look_.side, look_.side);
    setAccessibleName(QStringLiteral("Close"));
    setCursor(Qt::PointingHandCursor);
}

void CloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    if (look_.disc) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::color(look_.disc(scheme)));
        painter.drawEllipse(QRectF(rect()));
    }
    Rgba mark = look_.mark(scheme);
    // Scales the colour's own alpha instead of setting a fixed one: a mark at 0.5 drops to 0.3
    // while pressed.
    if (look_.dimsWhileDown && isDown())
        mark = mark.withAlpha(mark.alpha * 0.6);
    kit::paintSymbol(painter, "xmark", QRectF(rect()).center(), look_.markSize, kit::color(mark));
    if (hasFocus()) {
        painter.setPen(QPen(kit::color(OrvaneBrand::accent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace orvane
