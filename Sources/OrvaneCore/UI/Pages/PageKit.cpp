/*
 * Draws and assembles the small widgets the pages share: boxes, flat buttons, icons, a bar chart
 * and a page that can rebuild itself. Boxes, buttons and theme icons store a colour role, a
 * function from scheme to colour, and call it while painting, so a change of scheme needs a
 * repaint and no new widget. Setters and hover events change a field and call update(); the next
 * paint reads it. LivePage holds one content widget at a time: refresh() builds the next, swaps it
 * in and carries scroll position and keyboard focus across.
 */
#include "OrvaneCore/UI/Pages/BarChart.hpp"
#include "OrvaneCore/UI/Pages/FilledBox.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/LivePage.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvane::pages {

ColorRole primary() { return [](ColorScheme s) { return OrvaneTheme::primary(s); }; }
ColorRole secondary() { return [](ColorScheme s) { return OrvaneTheme::secondary(s); }; }
ColorRole tertiary()
{
    return [](ColorScheme s) {
        return s == ColorScheme::dark ? OrvaneTheme::white.withAlpha(0.36) : OrvaneTheme::black.withAlpha(0.32);
    };
}
// The alpha is captured by value, so the role can outlive the call. The scheme plays no part: the
// accent is the same in light and dark.
ColorRole accent(double alpha) { return [alpha](ColorScheme) { return OrvaneBrand::accent.withAlpha(alpha); }; }
ColorRole fixed(Rgba rgba) { return [rgba](ColorScheme) { return rgba; }; }

// Constructing the layout with owner installs it and makes it owner's child, so callers do not
// delete it. Qt refuses a second layout on the same widget, so owner must not have one yet.
QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QHBoxLayout* row(QWidget* owner, int spacing, QMargins margins)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// ---- FilledBox -------------------------------------------------------------------------------------------

FilledBox::FilledBox(ColorRole fill, double radius, ColorRole border, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius)
{
}

void FilledBox::setFill(ColorRole fill)
{
    fill_ = std::move(fill);
    update();
}

// Takes precedence over the fill: paintEvent returns from its gradient branch before it looks at
// fill_ or border_.
void FilledBox::setGradient(Rgba from, Rgba to)
{
    gradient_ = true;
    from_ = from;
    to_ = to;
    update();
}

void FilledBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    // Half a pixel in from each side, so a one pixel stroke centred on the outline stays inside
    // the widget: a 100 by 40 box gives 99 by 39 starting at (0.5, 0.5).
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (gradient_) {
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, kit::color(from_));
        gradient.setColorAt(1, kit::color(to_));
        painter.fillPath(kit::continuousRect(area, radius_), gradient);
        return;
    }
    // Either role may be empty. It is tested first because calling an empty std::function throws;
    // a missing fill paints transparent and a missing border has width 0.
    kit::fillContinuousRect(painter, area, radius_, fill_ ? kit::color(fill_(scheme)) : QColor(Qt::transparent),
                            border_ ? kit::color(border_(scheme)) : QColor(Qt::transparent), border_ ? 1 : 0);
}

// ---- FlatButton ------------------------------------------------------------------------------------------

FlatButton::FlatButton(QString accessibleName, double radius, QWidget* parent)
    : QAbstractButton(parent), radius_(radius)
{
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(12, 10, 12, 10);
    layout_->setSpacing(11);
}

QSize FlatButton::sizeHint() const { return layout_->sizeHint(); }
QSize FlatButton::minimumSizeHint() const { return layout_->minimumSize(); }

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    const QRectF area = QRectF(rect());
    // Selection wins over hover, so a selected button looks the same under the pointer. With
    // neither, no background is painted and what lies behind shows.
    if (selected_)
        kit::fillContinuousRect(painter, area, radius_, kit::color(selected_(scheme)));
    else if (hovering_ && hover_)
        kit::fillContinuousRect(painter, area, radius_, kit::color(hover_(scheme)));
    // The ring shows after keyboard moves only: a click selects a row without ringing it as well.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // A 1.5 wide pen reaches 0.75 beyond its path, so the path is drawn 1 pixel in to keep the
        // ring from being clipped at the edge.
        QPen pen(kit::color(OrvaneBrand::accent.withAlpha(0.8)), 1.5);
        painter.setPen(pen);
        painter.drawPath(kit::continuousRect(area.adjusted(1, 1, -1, -1), radius_));
    }
}

void FlatButton::enterEvent(QEnterEvent*)
{
    hovering_ = true;
    update();
}

void FlatButton::leaveEvent(QEvent*)
{
    hovering_ = false;
    update();
}

// ---- icon ------------------------------------------------------------------------------------------------

namespace {

class ThemeIcon final : public QWidget {
public:
    ThemeIcon(QIcon icon, int size, ColorRole fallback, bool tinted)
        : icon_(std::move(icon)), size_(size), fallback_(std::move(fallback)), tinted_(tinted)
    {
        // Two spare pixels on each side: size 18 makes a 22 by 22 widget, and the box in
        // paintEvent starts at (2, 2).
        setFixedSize(size + 4, size + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box((width() - size_) / 2, (height() - size_) / 2, size_, size_);
        if (!icon_.isNull() && !tinted_) {
            icon_.paint(&painter, box);
            return;
        }
        if (!icon_.isNull()) {
            // Symbolic icons take the colour of the text beside them, in either scheme.
            QPixmap pixmap = icon_.pixmap(QSize(size_, size_), devicePixelRatioF());
            QPainter tint(&pixmap);
            // SourceIn keeps the alpha already in the pixmap and replaces the colour, so filling
            // the whole rectangle tints just the drawn shape.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), kit::color(fallback_(Appearance::current())));
            // Painting on the pixmap has to end before the pixmap serves as a source below.
            tint.end();
            painter.drawPixmap(box, pixmap);
            return;
        }
        // No icon in the theme: a small tinted dot keeps the rows aligned.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::color(fallback_(Appearance::current())));
        // Taking 30% off each side leaves a dot 40% of the size across: 7.2 pixels for size 18.
        painter.drawEllipse(QRectF(box).adjusted(size_ * 0.3, size_ * 0.3, -size_ * 0.3, -size_ * 0.3));
    }

private:
    QIcon icon_;
    int size_;
    ColorRole fallback_;
    bool tinted_;
};

} // namespace

// fromTheme gives a null icon when the theme lacks the name. As tinted is false here, fallback
// colours nothing but the dot drawn in that case.
QWidget* icon(std::string_view name, int size, ColorRole fallback)
{
    return new ThemeIcon(QIcon::fromTheme(qs(name)), size, std::move(fallback), false);
}

QWidget* symbol(std::string_view name, int size, ColorRole tint)
{
    return new kit::SymbolView(std::string(name), size, std::move(tint), kit::SymbolWeight::light, size + 4);
}

// The button has no parent yet; the layout it is added to gives it one.
FlatButton* symbolButton(std::string_view symbolName, const QString& name, int size)
{
    auto* button = new FlatButton(name, 6);
    button->setToolTip(name);
    button->setHoverFill([](ColorScheme s) { return OrvaneTheme::insetFill(s); });
    button->contentLayout()->setContentsMargins(4, 4, 4, 4);
    button->contentLayout()->addWidget(symbol(symbolName, size));
    return button;
}

// The cast is unchecked, so the widget passed must really be a QAbstractScrollArea.
void clearBackground(QWidget* scrollArea) { kit::seeThrough(static_cast<QAbstractScrollArea*>(scrollArea)); }

// ---- BarChart --------------------------------------------------------------------------------------------

BarChart::BarChart(std::vector<ChartBar> bars, double height, double spacing, bool tooltips, QWidget* parent)
    : QWidget(parent), bars_(std::move(bars)), labels_(dayLabels(bars_, Calendar::current())), height_(height),
      spacing_(spacing), tooltips_(tooltips)
{
    // The height handed in covers the bars alone; the captions get labelHeight more below them.
    setFixedHeight(static_cast<int>(height) + labelHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Words per day"));
}

QSize BarChart::sizeHint() const { return {200, static_cast<int>(height_) + labelHeight}; }

// A slot is a bar plus the gap to its right; adding one spacing to the width makes the slots
// equal. With 7 bars, width 206 and spacing 4, a slot is 210 / 7 = 30, so x = 65 gives bar 2, and
// x = 58, in a gap, gives bar 1 on its left. An empty chart or a point past the last slot gives
// -1.
int BarChart::barAt(QPoint point) const
{
    if (bars_.empty())
        return -1;
    const double slot = (width() + spacing_) / static_cast<double>(bars_.size());
    const int index = static_cast<int>(point.x() / slot);
    return index >= 0 && index < static_cast<int>(bars_.size()) ? index : -1;
}

void BarChart::paintEvent(QPaintEvent*)
{
    if (bars_.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    const double n = static_cast<double>(bars_.size());
    // The bars share what n - 1 gaps leave: (206 - 24) / 7 = 26 for 7 bars, width 206 and spacing
    // 4. The floor of 0.5 keeps the width positive when the gaps use up all the room.
    const double barWidth = std::max((width() - spacing_ * (n - 1)) / n, 0.5);
    const QColor filled = kit::color(OrvaneBrand::accent.withAlpha(height_ < 60 ? 0.85 : 1));
    const Rgba ink = scheme == ColorScheme::dark ? OrvaneTheme::white : OrvaneTheme::black;
    const QColor empty = kit::color(ink.withAlpha(height_ < 60 ? 0.18 : 0.15));
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const auto& bar = bars_[i];
        // Bars stand on a common baseline at y = height_. Their heights are used as pixels,
        // unscaled: a bar of 20 in a chart of 80 starts at y = 60.
        const QRectF box(static_cast<double>(i) * (barWidth + spacing_), height_ - bar.height, barWidth, bar.height);
        painter.fillPath(kit::continuousRect(box, std::min(2.0, barWidth / 2)), bar.filled ? filled : empty);
    }
    // The days under their bars, in the caption colour; a label wider than its bar is centred on it.
    painter.setFont(kit::font({10}));
    painter.setPen(kit::color(OrvaneTheme::secondary(scheme)));
    for (std::size_t i = 0; i < labels_.size() && i < bars_.size(); ++i) {
        if (labels_[i].empty())
            continue;
        const double centre = static_cast<double>(i) * (barWidth + spacing_) + barWidth / 2;
        const QString text = QString::fromStdString(labels_[i]);
        const double half = std::max(barWidth, painter.fontMetrics().horizontalAdvance(text) + 2.0) / 2;
        // Keeps a wide label inside the chart. At width 206, a 40 pixel text has half = 21; under
        // the first bar, centred at 13, left would be -8 and becomes 0. The inner max matters
        // because std::clamp needs an upper bound no lower than the lower one.
        const double left = std::clamp(centre - half, 0.0, std::max(0.0, width() - 2 * half));
        painter.drawText(QRectF(left, height_ + 2, 2 * half, labelHeight - 2), Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

bool BarChart::event(QEvent* event)
{
    if (tooltips_ && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = barAt(help->pos());
        // Between tips the pointer may have left the bars, so the earlier tip is taken down.
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        const auto& bar = bars_[static_cast<std::size_t>(index)];
        QToolTip::showText(help->globalPos(),
                           QString::fromStdString(InsightsPage::barHelp(bar, Calendar::current())));
        return true;
    }
    return QWidget::event(event);
}

// ---- LivePage --------------------------------------------------------------------------------------------

LivePage::LivePage(std::function<QWidget*()> build, QWidget* parent) : QWidget(parent), build_(std::move(build))
{
    // The layout must exist before refresh(), which adds the first content through layout().
    column(this, 0);
    refresh();
}

namespace {

// The rebuilt page scrolls to where the one before it stood once its layout has given it the range; a page
// that came out shorter stops at its end.
void scrollTo(QAbstractScrollArea* area, int value)
{
    QScrollBar* bar = area->verticalScrollBar();
    // The handle is known after connect returns, yet the slot needs it to disconnect itself, so
    // both share it through this pointer.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, connection](int, int max) {
        // The range can grow in steps. For a value of 300, a first maximum of 120 scrolls to 120
        // and keeps waiting; a later 500 scrolls to 300 and disconnects.
        bar->setValue(std::min(value, max));
        if (max >= value)
            QObject::disconnect(*connection);
    });
    // Enough on its own if the range is already large; otherwise the bar clamps it and the slot
    // above finishes.
    bar->setValue(value);
    // Past the layout passes the new content causes, later range changes are the user's own.
    QTimer::singleShot(0, bar, [bar, connection] {
        QTimer::singleShot(0, bar, [connection] { QObject::disconnect(*connection); });
    });
}

} // namespace

void LivePage::refresh()
{
    // The rebuilt page gives keyboard focus back to the control of the same name, and keeps its scroll.
    QString focused;
    if (QWidget* now = QApplication::focusWidget(); now && content_ && content_->isAncestorOf(now))
        focused = now->accessibleName();
    int scrolled = 0;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(content_))
        scrolled = area->verticalScrollBar()->value();
    // Focus and scroll are read before this call, while the old content is untouched. build_ must
    // return a new widget, since the old one is deleted below.
    QWidget* next = build_();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(next); area && scrolled > 0)
        scrollTo(area, scrolled);
    if (content_) {
        // replaceWidget hands back the layout item that held the old widget, which the caller must
        // delete. The old widget itself survives this and is disposed of separately.
        delete layout()->replaceWidget(content_, next);
        content_->hide();
        // Deferred, as a control inside the old content may still be handling the event that led
        // to this refresh.
        content_->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    content_ = next;
    next->show();
    // A control without an accessible name cannot be found again, and among equal names the first
    // focusable one wins.
    if (!focused.isEmpty())
        for (QWidget* candidate : next->findChildren<QWidget*>())
            if (candidate->accessibleName() == focused && candidate->focusPolicy() != Qt::NoFocus) {
                candidate->setFocus();
                break;
            }
}

} // namespace orvane::pages
