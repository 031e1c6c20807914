#include "OrvaneCore/UI/Kit/Buttons.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvane {

KitButton::KitButton(Style style, const QString& title, QWidget* parent) : QAbstractButton(parent), style_(style)
{
    setText(title);
    setFont(kit::font(look().font));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
}

ButtonLook KitButton::look() const
{
    return style_ == Style::solid ? solidButtonLook(isEnabled(), isDown(), Appearance::current())
                                  : lightButtonLook(isDown());
}

QSize KitButton::sizeHint() const
{
    const auto l = look();
    const QFontMetricsF metrics(font());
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
        painter.drawPath(kit::continuousRect(QRectF(rect()).adjusted(1, 1, -1, -1), l.cornerRadius - 1));
    }
}

} // namespace orvane
