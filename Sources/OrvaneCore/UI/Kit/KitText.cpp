/*
 * Draws a run of plain text as a fixed single line, a single line cut with an ellipsis, or wrapped
 * text. The mode sets the size policy in the constructor; the size hints, heightForWidth and
 * painting then branch on it and allow for the contents margins. Setters ask for a repaint, and
 * also for a new layout when the size may change. The label helpers convert UTF-8 and end in one
 * overload, which also sets the accessible name.
 */
#include "OrvaneCore/UI/Kit/KitText.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvane {

KitText::KitText(QString text, FontSpec font, ColorRole color, Mode mode, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), spec_(font), color_(std::move(color)), mode_(mode)
{
    // The qualified call is needed because KitText::setFont, which takes a FontSpec, hides the
    // base class's version.
    QWidget::setFont(kit::font(spec_));
    // Wrapped text takes the height its width needs, so its vertical size cannot be fixed to one line.
    QSizePolicy policy(mode_ == Mode::oneLine ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                       mode_ == Mode::wrapped ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(mode_ == Mode::wrapped);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KitText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void KitText::setFont(const FontSpec& font)
{
    spec_ = font;
    QWidget::setFont(kit::font(spec_));
    updateGeometry();
    update();
}

void KitText::setAlignment(Qt::Alignment horizontal)
{
    // Vertical bits are dropped because paintEvent adds the vertical alignment that suits each
    // mode.
    horizontal_ = horizontal & Qt::AlignHorizontal_Mask;
    update();
}

QSize KitText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    // The advance is what the layout needs; a pixel more keeps the last glyph's overhang inside.
    const QSizeF one(std::ceil(metrics.horizontalAdvance(text_)) + 1, std::ceil(metrics.height()));
    if (mode_ != Mode::wrapped)
        return one.toSize().grownBy(m);
    // As wide as the text on one line, up to a measure and the widget's own limit, and as high as that needs.
    const int width = std::min(static_cast<int>(std::min(one.width(), 560.0)) + m.left() + m.right(), maximumWidth());
    // With no margins, an advance of 800 measures 801 and is cut to 560; margins of 10 on each
    // side make it 580, unless maximumWidth is lower.
    return {width, heightForWidth(width)};
}

QSize KitText::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    if (mode_ == Mode::oneLine)
        return sizeHint();
    // Elided and wrapped text may be squeezed to the width of two ellipses and one line of height.
    const int w = static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")) * 2));
    return QSize(w, static_cast<int>(std::ceil(metrics.height()))).grownBy(contentsMargins());
}

int KitText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    if (mode_ != Mode::wrapped)
        return static_cast<int>(std::ceil(metrics.height())) + m.top() + m.bottom();
    // The width stays at least 1 even when the margins exceed it, and the great height leaves room
    // for every line.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1, width - m.left() - m.right()), 100000),
                                               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
    // Empty text still takes the height of one line.
    return static_cast<int>(std::ceil(std::max(bounds.height(), metrics.height()))) + m.top() + m.bottom();
}

void KitText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(kit::color(color_(Appearance::current())));
    const QRectF area = contentsRect();
    switch (mode_) {
    case Mode::oneLine: painter.drawText(area, horizontal_ | Qt::AlignVCenter | Qt::TextSingleLine, text_); break;
    case Mode::elided: {
        const QString shown = QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, area.width());
        painter.drawText(area, horizontal_ | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        break;
    }
    case Mode::wrapped: painter.drawText(area, horizontal_ | Qt::AlignTop | Qt::TextWordWrap, text_); break;
    }
}

namespace kit {

QString qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

KitText* label(const QString& text, FontSpec font, KitText::ColorRole color, KitText::Mode mode)
{
    // Created without a parent: the caller must put it in a layout or otherwise own it.
    auto* shown = new KitText(text, font, std::move(color), mode);
    shown->setAccessibleName(text);
    return shown;
}

KitText* label(std::string_view utf8, FontSpec font, KitText::ColorRole color, KitText::Mode mode)
{
    return label(qs(utf8), font, std::move(color), mode);
}

// Without this overload a string literal could convert to either QString or std::string_view,
// leaving the call ambiguous.
KitText* label(const char* utf8, FontSpec font, KitText::ColorRole color, KitText::Mode mode)
{
    return label(QString::fromUtf8(utf8), font, std::move(color), mode);
}

} // namespace kit

} // namespace orvane
