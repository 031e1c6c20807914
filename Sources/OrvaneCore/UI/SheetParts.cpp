#include "OrvaneCore/UI/SheetParts.hpp"

#include "OrvaneCore/Presentation/ControlLooks.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace sheet {

namespace {


// Tracked small capitals: KitText draws plain runs, so the tracking is set on its font here.
class Eyebrow : public QWidget {
public:
    Eyebrow(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
    {
        QFont f = kit::font(OrvaneTheme::eyebrow);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        setFont(f);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(std::ceil(metrics.horizontalAdvance(text_)), std::ceil(metrics.height())).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(kit::color(OrvaneTheme::tertiary(Appearance::current())));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

} // namespace

QWidget* eyebrow(const char* text, QWidget* parent) { return new Eyebrow(QString::fromUtf8(text), parent); }

QWidget* warningLine(const char* text, bool filled, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto isOrange = [](ColorScheme) { return orange; };
    row->addWidget(new kit::SymbolView(filled ? "exclamationmark.triangle.fill" : "exclamationmark.triangle", 11,
                                       isOrange, kit::SymbolWeight::light, 14, line),
                   0, Qt::AlignVCenter);
    row->addWidget(new KitText(QString::fromUtf8(text), OrvaneTheme::caption, isOrange, KitText::Mode::oneLine, line), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

void remeasure(QWidget* from, QWidget* root)
{
    for (QWidget* widget = from; widget; widget = widget->parentWidget()) {
        widget->updateGeometry();
        if (widget == root)
            break;
    }
}

} // namespace sheet

SheetBackdrop::SheetBackdrop(QWidget* host, QWidget* card, double veilOpacity, Shadow shadow,
                             std::function<void()> onVeilClicked, std::function<void()> onEscape)
    : QWidget(host), card_(card), veilOpacity_(veilOpacity), shadow_(shadow), onVeilClicked_(std::move(onVeilClicked)),
      onEscape_(std::move(onEscape))
{
    card_->setParent(this);
    host->installEventFilter(this);
    card_->installEventFilter(this);
    setGeometry(host->rect());
    // A click or a focus change behind the veil cannot reach the window's own controls while it shows.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isVisible() && !isAncestorOf(now) && parentWidget() && parentWidget()->isAncestorOf(now) &&
            isFrontmost())
            takeFocus();
    });
    layOut();
}

QSize SheetBackdrop::cardSize(QSize preferred, QSize minimum, QSize room)
{
    return {std::max(minimum.width(), std::min(preferred.width(), room.width())),
            std::max(minimum.height(), std::min(preferred.height(), room.height()))};
}

void SheetBackdrop::layOut()
{
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    const QSize room(width() - 2 * margin, height() - 2 * margin);
    // A card of a bounded width (the settings sheet) takes it where it can; the others keep their own.
    int w = card_->maximumWidth() < QWIDGETSIZE_MAX ? card_->maximumWidth() : card_->sizeHint().width();
    w = std::max(card_->minimumWidth(), std::min(w, room.width()));
    int h = -1;
    if (card_->maximumHeight() < QWIDGETSIZE_MAX)
        h = card_->maximumHeight();
    if (h <= 0 && card_->hasHeightForWidth())
        h = card_->heightForWidth(w);
    if (h <= 0 && card_->layout())
        h = card_->layout()->totalHeightForWidth(w);
    if (h <= 0)
        h = card_->sizeHint().height();
    const QSize size = cardSize({w, h}, card_->minimumSize(), room);
    card_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    update();
}

bool SheetBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layOut();
    // The card's own layout handles the request after this filter; measure once it has.
    if (watched == card_ && event->type() == QEvent::LayoutRequest)
        kit::later(this, [this] { layOut(); });
    return QWidget::eventFilter(watched, event);
}

bool SheetBackdrop::isFrontmost() const
{
    if (!parentWidget())
        return true;
    const auto siblings = parentWidget()->children();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        auto* backdrop = dynamic_cast<SheetBackdrop*>(*it);
        if (backdrop && backdrop->isVisible())
            return backdrop == this;
    }
    return false;
}

void SheetBackdrop::takeFocus()
{
    // The window's focus, which a sheet may have set before its window is active.
    QWidget* focused = window()->focusWidget();
    if (focused && card_->isAncestorOf(focused))
        return;
    // A card that takes the focus itself holds it until the first Tab, so no control shows a ring unasked.
    if (card_->focusPolicy() == Qt::NoFocus && focusNextPrevChild(true) && window()->focusWidget() &&
        card_->isAncestorOf(window()->focusWidget()))
        return;
    card_->setFocus(Qt::OtherFocusReason);
}

void SheetBackdrop::showEvent(QShowEvent*)
{
    // After the card's own show handling, which may pick the control the sheet opens on.
    kit::later(this, [this] {
        if (isVisible() && isFrontmost())
            takeFocus();
    });
}

void SheetBackdrop::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && onEscape_) {
        onEscape_();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SheetBackdrop::focusNextPrevChild(bool next)
{
    QWidget* from = window()->focusWidget();
    if (!from || !card_->isAncestorOf(from))
        from = card_;
    // Walk the window's focus chain from the focused control, keeping to the card's own controls.
    QWidget* candidate = from;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate != card_ && card_->isAncestorOf(candidate) && candidate->isVisibleTo(card_) &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate != from);
    return true;
}

void SheetBackdrop::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kit::color(OrvaneTheme::black.withAlpha(veilOpacity_)));
    // The card is opaque: a repaint inside it (a spinner, a caret) needs no new blur of its shadow.
    const double r = OrvaneTheme::cardRadius;
    if (QRectF(card_->geometry()).adjusted(r, r, -r, -r).contains(QRectF(event->rect())))
        return;
    kit::paintShadow(painter, kit::continuousRect(QRectF(card_->geometry()), OrvaneTheme::cardRadius),
                     kit::color(OrvaneTheme::black.withAlpha(shadow_.opacity)), shadow_.radius, 0, shadow_.offsetDown);
    // The hairline just outside the card: where the sheet and the dimmed page are both dark, its edge.
    painter.setPen(QPen(kit::color(ControlLooks::sheetBorder(Appearance::current())), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(kit::continuousRect(QRectF(card_->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5), r + 0.5));
}

void SheetBackdrop::mousePressEvent(QMouseEvent* event)
{
    if (!card_->geometry().contains(event->position().toPoint()) && onVeilClicked_)
        onVeilClicked_();
}

} // namespace orvane
