/*
 * Supplies the pieces the settings contents are put together from: sections with a painted panel,
 * small arranging helpers, a padlock, and a way to empty a layout before it is filled again. The
 * helpers return widgets without a parent, so the caller must place each one in a layout or give
 * it an owner. Painted parts look up the colour scheme at each paint and store no colours.
 */
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

namespace orvane::settingsForm {

namespace {

class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto scheme = Appearance::current();
        // The half-pixel inset keeps a stroke of width 1 inside the widget: at width 200 the
        // outline runs from 0.5 to 199.5, so the stroke covers 0 to 200 and is not cut off at the
        // edge.
        kit::fillContinuousRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10,
                                kit::color(OrvaneTheme::insetFill(scheme)), kit::color(OrvaneTheme::cardStroke(scheme)),
                                1);
    }
};

} // namespace

// An empty title adds no heading, not even a blank one, so the panel starts at the section's top.
Section::Section(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!title.isEmpty()) {
        layout->addWidget(padded(new KitText(title, {13, FontWeight::semibold}, OrvaneTheme::secondary), 4, 0, 0, 0));
    }
    panel_ = new Panel;
    rows_ = new QVBoxLayout(panel_);
    rows_->setContentsMargins(14, 10, 14, 10);
    rows_->setSpacing(8);
    layout->addWidget(panel_);
}

void Section::addRow(QWidget* row) { rows_->addWidget(row); }

void Section::paintEvent(QPaintEvent*) {}

KitText* caption(const QString& value, KitText::ColorRole color)
{
    return kit::label(value, OrvaneTheme::caption, std::move(color), KitText::Mode::wrapped);
}

// Gives a colour role that ignores the scheme, for colours that stay the same in light and dark.
KitText::ColorRole fixed(Rgba color)
{
    return [color](ColorScheme) { return color; };
}

// The leading widget's cell takes the spare width, which pushes the trailing one to the end. A
// null trailing widget is left out.
QWidget* labelled(QWidget* leading, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(leading, 1, Qt::AlignLeft | Qt::AlignVCenter);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

// Null entries are skipped, so a caller can pass an optional widget without a test of its own.
QWidget* stack(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (auto* widget : widgets)
        if (widget)
            layout->addWidget(widget);
    return column;
}

QWidget* padded(QWidget* widget, int left, int top, int right, int bottom)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(widget);
    return box;
}

namespace {

class LockIcon : public QWidget {
public:
    LockIcon() { setFixedSize(16, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = kit::color(OrvaneTheme::secondary(Appearance::current()));
        painter.setPen(QPen(ink, 1.6));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn, drawn from
        // the right end over the top. The ends lie at y = 2 + 9 / 2 = 6.5, where the two lines
        // take over down to the body at 8.
        painter.drawArc(QRectF(4, 2, 8, 9), 0, 180 * 16);
        painter.drawLine(QPointF(4, 6.5), QPointF(4, 8));
        painter.drawLine(QPointF(12, 6.5), QPointF(12, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(QRectF(2, 8, 12, 9), 2, 2);
    }
};

} // namespace

QWidget* lockIcon() { return new LockIcon; }

void clear(QBoxLayout* layout)
{
    while (auto* item = layout->takeAt(0)) {
        // Later: the control that sent the action being redrawn may still be in its signal.
        if (auto* widget = item->widget()) {
            // Hidden at once, since the deletion waits for the event loop and the old widget would
            // otherwise show among the new ones.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // A nested row's widgets go with it, not left shown on the old parent.
        else if (auto* child = item->layout())
            if (auto* box = qobject_cast<QBoxLayout*>(child))
                clear(box);
        // takeAt() hands the item to the caller. The widget is not deleted with it, which is why
        // it was dealt with above.
        delete item;
    }
}

} // namespace orvane::settingsForm
