/*
 * Draws text buttons, a busy spinner and a segmented picker, and handles the picker's mouse and
 * keyboard input. The picker never changes its own selection on input: it passes the wanted index
 * to `choose_`, and the highlight moves only when `setSelected()` is called. Sizes come from font
 * metrics plus padding, while colours are looked up at each paint.
 */
#include "OrvaneCore/UI/Kit/SegmentedPicker.hpp"
#include "OrvaneCore/UI/Kit/Spinner.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"

#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvane {

namespace {

constexpr FontSpec buttonFont{13, FontWeight::medium};
constexpr FontSpec segmentFont{12, FontWeight::medium};

} // namespace

TextButton::TextButton(Style style, const QString& title, QWidget* parent)
    : QAbstractButton(parent), style_(style),
      // Bordered buttons are as tall as the solid ones beside them.
      padding_(style == Style::bordered ? QSizeF(16, 9) : QSizeF(2, 4))
{
    setText(title);
    setFont(kit::font(style == Style::bordered ? buttonFont : OrvaneTheme::callout));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches the button, but a click doesn't move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    // The accessible name is set once, so a later `setText()` doesn't change what screen readers
    // hear.
    setAccessibleName(title);
    setCursor(style == Style::link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TextButton::setPadding(double horizontal, double vertical)
{
    padding_ = {horizontal, vertical};
    // The size policy is fixed, so the layout must be told to ask for the new hint.
    updateGeometry();
}

// Rounds up so the text never gets less than it measures: 40.2 wide with 16 on each side gives
// 72.2, so 73.
QSize TextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSizeF(std::ceil(metrics.horizontalAdvance(text()) + 2 * padding_.width()),
                  std::ceil(metrics.height() + 2 * padding_.height()))
        .toSize();
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    // Bordered buttons get their pressed look from `ControlLooks`; the other styles only fade
    // their label.
    const double dim = isDown() && style_ != Style::bordered ? 0.7 : 1;
    Rgba label = OrvaneTheme::primary(scheme);
    switch (style_) {
    case Style::bordered: {
        // The same button as the desktop's own push buttons in the kit's style.
        const auto look = ControlLooks::button(ControlLooks::ButtonRole::standard, isEnabled(), isDown(), underMouse(), scheme);
        kit::fillContinuousRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ControlLooks::buttonRadius,
                                kit::color(look.fill), kit::color(look.border), OrvaneTheme::hairline);
        label = look.label;
        break;
    }
    case Style::link: label = OrvaneBrand::accent; break;
    case Style::plain: label = OrvaneTheme::secondary(scheme); break;
    }
    // Runs after the switch so that being disabled overrides the label colour of each style. An
    // alpha of 0.5 becomes 0.3.
    if (!isEnabled())
        label = OrvaneTheme::secondary(scheme).withAlpha(OrvaneTheme::secondary(scheme).alpha * 0.6);
    painter.setPen(kit::color(label.withAlpha(label.alpha * dim)));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    // Qt sets this attribute on the window once the focus has moved by keyboard, so the ring stays
    // away for mouse users. The path lies one pixel in, which keeps its two-pixel stroke within
    // the widget.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(kit::color(OrvaneBrand::accent.withAlpha(0.5)), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(kit::continuousRect(QRectF(rect()).adjusted(1, 1, -1, -1), OrvaneTheme::buttonRadius - 1));
    }
}

Spinner::Spinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in 960 ms.
        step_ = (step_ + 1) % 12;
        update();
    });
}

// The timer runs only while the spinner is shown, so a hidden one causes no repaints. `step_` is
// kept, and the arc goes on from where it stopped.
void Spinner::showEvent(QShowEvent*) { timer_.start(); }
void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    // The two-pixel pen is centred on the ring, so this inset also leaves a clear pixel at the
    // edge.
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(kit::color(OrvaneTheme::secondary(scheme).withAlpha(0.18)), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(kit::color(OrvaneTheme::secondary(scheme)), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock, so the minus sign
    // makes the arc turn clockwise. At step 3 the start is -1440, or -90 degrees, at the bottom of
    // the ring.
    painter.drawArc(ring, -step_ * 30 * 16, 100 * 16);
}

SegmentedPicker::SegmentedPicker(std::vector<QString> titles, std::function<void(int)> choose, QWidget* parent,
                                 Style style)
    : QWidget(parent), titles_(std::move(titles)), choose_(std::move(choose)), style_(style)
{
    setFont(kit::font(segmentFont));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Left and Right ask for the neighbouring segment. Other keys, and steps past either end, go to
// the base class so that a parent can use them: with three segments and the last selected, Right
// gives 3 and is passed on.
void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    const int next = selected_ + step;
    if (step == 0 || next < 0 || next >= static_cast<int>(titles_.size())) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (choose_)
        choose_(next);
}

// Doesn't call `choose_`, so it can be called from within that callback without a loop. The index
// isn't checked; one out of range leaves no segment highlighted.
void SegmentedPicker::setSelected(int index)
{
    if (index == selected_)
        return;
    selected_ = index;
    update();
}

QSize SegmentedPicker::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const auto& title : titles_)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    // Every segment gets the width of the widest title plus 24, and the 4 covers the two-pixel
    // inset on both sides. Three titles, the widest 50, need 74 * 3 + 4 = 226.
    return QSizeF(std::ceil((widest + 24) * static_cast<double>(titles_.size())) + 4, std::ceil(metrics.height() + 14))
        .toSize();
}

// Where the thumb lies. At a width of 226 the inner 222 gives segments of 74, and segment 1 starts
// at 76.
QRectF SegmentedPicker::segmentRect(int index) const
{
    const double inner = width() - 4;
    const double each = titles_.empty() ? inner : inner / static_cast<double>(titles_.size());
    return {2 + each * index, 2, each, height() - 4.0};
}

// Places the label and takes the clicks. Without a border it divides the full width, so the outer
// two pixels are clickable too: at 226 each of three titles gets about 75.3, against a thumb of
// 74.
QRectF SegmentedPicker::titleRect(int index) const
{
    if (style_ == Style::bordered)
        return segmentRect(index);
    const double each = titles_.empty() ? width() : width() / static_cast<double>(titles_.size());
    return {each * index, 0, each, static_cast<double>(height())};
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    const bool bordered = style_ == Style::bordered;
    const auto look = ControlLooks::segmented(bordered, scheme);
    const Rgba secondary = OrvaneTheme::secondary(scheme);
    kit::fillContinuousRect(painter, rect(), bordered ? 8 : 7, kit::color(look.track), kit::color(look.stroke),
                            OrvaneTheme::hairline);
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        const QRectF segment = segmentRect(i);
        const bool selected = i == selected_;
        // Separators appear only between two unselected segments. With segment 1 of four selected,
        // only segment 3 gets a line at its left edge.
        if (selected)
            kit::fillContinuousRect(painter, segment, 6, kit::color(look.thumb), kit::color(look.stroke),
                                    OrvaneTheme::hairline);
        else if (bordered && i > 0 && i - 1 != selected_)
            painter.fillRect(QRectF(segment.left() - 0.5, segment.top() + 6, 1, segment.height() - 12),
                             kit::color(OrvaneTheme::cardStroke(scheme)));
        painter.setPen(kit::color(selected || !bordered ? OrvaneTheme::primary(scheme) : secondary));
        painter.drawText(titleRect(i), Qt::AlignCenter | Qt::TextSingleLine, titles_[static_cast<std::size_t>(i)]);
        // The focus ring marks the selected segment rather than the whole picker, with a smaller
        // radius because it sits one pixel inside the thumb.
        if (selected && hasFocus()) {
            painter.setPen(QPen(kit::color(OrvaneBrand::accent), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(kit::continuousRect(segment.adjusted(1, 1, -1, -1), 5));
        }
    }
}

// A click on the selected segment is reported too, so `choose_` must accept an unchanged index.
// `contains()` includes the edges, so a point on a shared edge goes to the left segment.
void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        if (titleRect(i).contains(event->position()) && choose_) {
            choose_(i);
            return;
        }
    }
}

} // namespace orvane
