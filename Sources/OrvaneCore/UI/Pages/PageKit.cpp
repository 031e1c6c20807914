#include "OrvaneCore/UI/Pages/PageKit.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QVBoxLayout>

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
ColorRole accent(double alpha) { return [alpha](ColorScheme) { return OrvaneBrand::accent.withAlpha(alpha); }; }
ColorRole fixed(Rgba rgba) { return [rgba](ColorScheme) { return rgba; }; }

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
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (gradient_) {
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, kit::color(from_));
        gradient.setColorAt(1, kit::color(to_));
        painter.fillPath(kit::continuousRect(area, radius_), gradient);
        return;
    }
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
    if (selected_)
        kit::fillContinuousRect(painter, area, radius_, kit::color(selected_(scheme)));
    else if (hovering_ && hover_)
        kit::fillContinuousRect(painter, area, radius_, kit::color(hover_(scheme)));
    if (hasFocus()) {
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
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), kit::color(fallback_(Appearance::current())));
            tint.end();
            painter.drawPixmap(box, pixmap);
            return;
        }
        // No icon in the theme: a small tinted dot keeps the rows aligned.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::color(fallback_(Appearance::current())));
        painter.drawEllipse(QRectF(box).adjusted(size_ * 0.3, size_ * 0.3, -size_ * 0.3, -size_ * 0.3));
    }

private:
    QIcon icon_;
    int size_;
    ColorRole fallback_;
    bool tinted_;
};

} // namespace

QWidget* icon(std::string_view name, int size, ColorRole fallback)
{
    return new ThemeIcon(QIcon::fromTheme(qs(name)), size, std::move(fallback), false);
}

namespace {

class Symbol final : public QWidget {
public:
    Symbol(std::string name, int size, ColorRole tint) : name_(std::move(name)), size_(size), tint_(std::move(tint))
    {
        setFixedSize(size + 4, size + 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = kit::color(tint_(Appearance::current()));
        const double s = size_;
        p.translate((width() - s) / 2, (height() - s) / 2);
        QPen pen(colour, std::max(1.3, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const auto at = [s](double x, double y) { return QPointF(x * s, y * s); };
        const auto star = [&](QPointF c, double r) {
            QPainterPath path;
            path.moveTo(c.x(), c.y() - r);
            path.quadTo(c, QPointF(c.x() + r, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() + r));
            path.quadTo(c, QPointF(c.x() - r, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() - r));
            p.save();
            p.setBrush(colour);
            p.drawPath(path);
            p.restore();
        };
        if (name_ == "mic") {
            p.drawRoundedRect(QRectF(at(0.36, 0.08), at(0.64, 0.6)), s * 0.14, s * 0.14);
            p.drawArc(QRectF(at(0.22, 0.3), at(0.78, 0.76)), 180 * 16, 180 * 16);
            p.drawLine(at(0.5, 0.76), at(0.5, 0.92));
        } else if (name_ == "chart.bar") {
            p.drawLine(at(0.22, 0.88), at(0.22, 0.55));
            p.drawLine(at(0.5, 0.88), at(0.5, 0.18));
            p.drawLine(at(0.78, 0.88), at(0.78, 0.4));
        } else if (name_ == "waveform") {
            const double heights[] = {0.2, 0.5, 0.8, 0.45, 0.25};
            for (int i = 0; i < 5; ++i)
                p.drawLine(at(0.14 + i * 0.18, 0.5 - heights[i] / 2), at(0.14 + i * 0.18, 0.5 + heights[i] / 2));
        } else if (name_ == "character.book.closed") {
            p.drawRoundedRect(QRectF(at(0.2, 0.1), at(0.8, 0.9)), s * 0.08, s * 0.08);
            p.drawLine(at(0.32, 0.1), at(0.32, 0.9));
            p.drawLine(at(0.45, 0.32), at(0.68, 0.32));
        } else if (name_ == "scissors") {
            p.drawEllipse(QRectF(at(0.1, 0.62), at(0.36, 0.88)));
            p.drawEllipse(QRectF(at(0.64, 0.62), at(0.9, 0.88)));
            p.drawLine(at(0.32, 0.66), at(0.78, 0.1));
            p.drawLine(at(0.68, 0.66), at(0.22, 0.1));
        } else if (name_ == "textformat") {
            QFont font = kit::font({s * 0.78, FontWeight::semibold});
            font.setPixelSize(static_cast<int>(s * 0.78));
            p.setFont(font);
            p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("Aa"));
        } else if (name_ == "wand.and.sparkles") {
            p.drawLine(at(0.14, 0.88), at(0.62, 0.4));
            star(at(0.74, 0.26), s * 0.16);
            star(at(0.3, 0.22), s * 0.1);
        } else if (name_ == "note.text") {
            p.drawRoundedRect(QRectF(at(0.16, 0.1), at(0.84, 0.9)), s * 0.1, s * 0.1);
            for (double y : {0.34, 0.5, 0.66})
                p.drawLine(at(0.32, y), at(0.68, y));
        } else if (name_ == "sparkles") {
            star(at(0.42, 0.55), s * 0.34);
            star(at(0.78, 0.2), s * 0.14);
        } else if (name_ == "gearshape") {
            p.drawEllipse(QRectF(at(0.26, 0.26), at(0.74, 0.74)));
            p.drawEllipse(QRectF(at(0.42, 0.42), at(0.58, 0.58)));
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                p.drawLine(at(0.5 + 0.26 * std::cos(a), 0.5 + 0.26 * std::sin(a)),
                           at(0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)));
            }
        } else if (name_ == "questionmark.circle" || name_ == "info.circle") {
            p.drawEllipse(QRectF(at(0.08, 0.08), at(0.92, 0.92)));
            QFont font = kit::font({s * 0.6, FontWeight::semibold});
            font.setPixelSize(static_cast<int>(s * 0.6));
            p.setFont(font);
            p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, name_ == "info.circle" ? QStringLiteral("i") : QStringLiteral("?"));
        } else if (name_ == "trash") {
            p.drawLine(at(0.14, 0.24), at(0.86, 0.24));
            p.drawLine(at(0.38, 0.24), at(0.42, 0.1));
            p.drawLine(at(0.42, 0.1), at(0.58, 0.1));
            p.drawLine(at(0.58, 0.1), at(0.62, 0.24));
            QPainterPath can;
            can.moveTo(at(0.24, 0.24));
            can.lineTo(at(0.3, 0.9));
            can.lineTo(at(0.7, 0.9));
            can.lineTo(at(0.76, 0.24));
            p.drawPath(can);
        } else if (name_ == "doc.on.doc") {
            p.drawRoundedRect(QRectF(at(0.12, 0.28), at(0.66, 0.9)), s * 0.08, s * 0.08);
            QPainterPath back;
            back.moveTo(at(0.34, 0.28));
            back.lineTo(at(0.34, 0.1));
            back.lineTo(at(0.88, 0.1));
            back.lineTo(at(0.88, 0.7));
            back.lineTo(at(0.66, 0.7));
            p.drawPath(back);
        } else if (name_ == "checkmark") {
            QPainterPath tick;
            tick.moveTo(at(0.14, 0.52));
            tick.lineTo(at(0.4, 0.78));
            tick.lineTo(at(0.88, 0.2));
            p.drawPath(tick);
        } else if (name_ == "square.and.pencil") {
            QPainterPath box;
            box.moveTo(at(0.52, 0.16));
            box.lineTo(at(0.14, 0.16));
            box.lineTo(at(0.14, 0.86));
            box.lineTo(at(0.84, 0.86));
            box.lineTo(at(0.84, 0.48));
            p.drawPath(box);
            p.drawLine(at(0.42, 0.58), at(0.86, 0.14));
        } else {
            p.drawEllipse(QRectF(at(0.35, 0.35), at(0.65, 0.65)));
        }
    }

private:
    std::string name_;
    int size_;
    ColorRole tint_;
};

} // namespace

QWidget* symbol(std::string_view name, int size, ColorRole tint)
{
    return new Symbol(std::string(name), size, std::move(tint));
}

FlatButton* symbolButton(std::string_view symbolName, const QString& name, int size)
{
    auto* button = new FlatButton(name, 6);
    button->setToolTip(name);
    button->setHoverFill([](ColorScheme s) { return OrvaneTheme::insetFill(s); });
    button->contentLayout()->setContentsMargins(4, 4, 4, 4);
    button->contentLayout()->addWidget(symbol(symbolName, size));
    return button;
}

QString controlStyleSheet(ColorScheme scheme)
{
    const auto css = [](const Rgba& c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(qRound(c.red * 255)).arg(qRound(c.green * 255)).arg(qRound(c.blue * 255)).arg(c.alpha);
    };
    const bool dark = scheme == ColorScheme::dark;
    const QString field = css(dark ? OrvaneTheme::insetFill(scheme) : OrvaneTheme::white);
    const QString ink = css(OrvaneTheme::primary(scheme));
    const QString edge = css(dark ? OrvaneTheme::white.withAlpha(0.16) : OrvaneTheme::black.withAlpha(0.18));
    const QString accentColour = css(OrvaneBrand::accent);
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit, QComboBox { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 5px; padding: 3px 6px; selection-background-color: %4; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 1px solid %4; }"
               "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %4; }"
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 5px 12px; }"
               "QPushButton:focus { border: 1px solid %4; }"
               "QCheckBox, QRadioButton, QLabel { color: %2; }")
        .arg(field, ink, edge, accentColour);
}

void clearBackground(QWidget* scrollArea)
{
    for (QWidget* widget : {scrollArea, static_cast<QAbstractScrollArea*>(scrollArea)->viewport()}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, Qt::transparent);
        palette.setColor(QPalette::Base, Qt::transparent);
        widget->setPalette(palette);
        widget->setAutoFillBackground(false);
    }
}

// ---- BarChart --------------------------------------------------------------------------------------------

BarChart::BarChart(std::vector<ChartBar> bars, double height, double spacing, bool tooltips, QWidget* parent)
    : QWidget(parent), bars_(std::move(bars)), height_(height), spacing_(spacing), tooltips_(tooltips)
{
    setFixedHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Words per day"));
}

QSize BarChart::sizeHint() const { return {200, static_cast<int>(height_)}; }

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
    const double barWidth = std::max((width() - spacing_ * (n - 1)) / n, 0.5);
    const QColor filled = kit::color(OrvaneBrand::accent.withAlpha(height_ < 60 ? 0.85 : 1));
    const Rgba ink = scheme == ColorScheme::dark ? OrvaneTheme::white : OrvaneTheme::black;
    const QColor empty = kit::color(ink.withAlpha(height_ < 60 ? 0.18 : 0.15));
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const auto& bar = bars_[i];
        const QRectF box(static_cast<double>(i) * (barWidth + spacing_), height_ - bar.height, barWidth, bar.height);
        painter.fillPath(kit::continuousRect(box, std::min(2.0, barWidth / 2)), bar.filled ? filled : empty);
    }
}

bool BarChart::event(QEvent* event)
{
    if (tooltips_ && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = barAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        const auto& bar = bars_[static_cast<std::size_t>(index)];
        const QDate date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(bar.date.unixSeconds())).date();
        QToolTip::showText(help->globalPos(), QLocale().toString(date, QLocale::ShortFormat) + ": " +
                                                  QString::number(bar.words) + " words");
        return true;
    }
    return QWidget::event(event);
}

// ---- LivePage --------------------------------------------------------------------------------------------

LivePage::LivePage(std::function<QWidget*()> build, QWidget* parent) : QWidget(parent), build_(std::move(build))
{
    column(this, 0);
    refresh();
}

void LivePage::refresh()
{
    // The rebuilt page gives keyboard focus back to the control of the same name.
    QString focused;
    if (QWidget* now = QApplication::focusWidget(); now && content_ && content_->isAncestorOf(now))
        focused = now->accessibleName();
    QWidget* next = build_();
    if (content_) {
        delete layout()->replaceWidget(content_, next);
        content_->hide();
        content_->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    content_ = next;
    next->show();
    if (!focused.isEmpty())
        for (QWidget* candidate : next->findChildren<QWidget*>())
            if (candidate->accessibleName() == focused && candidate->focusPolicy() != Qt::NoFocus) {
                candidate->setFocus();
                break;
            }
}

} // namespace orvane::pages
