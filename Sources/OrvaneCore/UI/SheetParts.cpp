#include "OrvaneCore/UI/SheetParts.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvane {

namespace sheet {

namespace {

Rgba tertiary(ColorScheme scheme)
{
    const Rgba s = OrvaneTheme::secondary(scheme);
    return s.withAlpha(s.alpha * 0.72);
}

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
        painter.setPen(kit::color(tertiary(Appearance::current())));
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
                             std::function<void()> onVeilClicked)
    : QWidget(host), card_(card), veilOpacity_(veilOpacity), shadow_(shadow), onVeilClicked_(std::move(onVeilClicked))
{
    card_->setParent(this);
    host->installEventFilter(this);
    card_->installEventFilter(this);
    setGeometry(host->rect());
    layOut();
}

void SheetBackdrop::layOut()
{
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    const int w = card_->width() > 0 ? card_->width() : card_->sizeHint().width();
    int h = card_->hasHeightForWidth() ? card_->heightForWidth(w) : -1;
    if (h <= 0 && card_->layout())
        h = card_->layout()->totalHeightForWidth(w);
    if (h <= 0)
        h = card_->sizeHint().height();
    // A card of a fixed height (the settings sheet) keeps it.
    h = std::clamp(h, card_->minimumHeight(), card_->maximumHeight());
    h = std::min(h, std::max(120, height() - 24));
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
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

bool SheetBackdrop::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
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
}

void SheetBackdrop::mousePressEvent(QMouseEvent* event)
{
    if (!card_->geometry().contains(event->position().toPoint()) && onVeilClicked_)
        onVeilClicked_();
}

} // namespace orvane
