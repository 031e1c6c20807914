/*
 * Builds and paints the small widgets of a setup page: buttons, meter, cards, cue, proof field and
 * message samples. Scheme colours in the paint code are looked up at each paint, not stored.
 * ShadowCard paints the shadow and fill around a content layout, which CheckCard and SamplePreview
 * fill once, in their constructors. The meter and the proof field take live values through setters
 * that return early when nothing would change. Child widgets are handed over through layouts, so
 * Qt's parent ownership deletes them.
 */
#include "OrvaneCore/UI/Onboarding/CheckCard.hpp"
#include "OrvaneCore/UI/Onboarding/LevelMeter.hpp"
#include "OrvaneCore/UI/Onboarding/MockMessage.hpp"
#include "OrvaneCore/UI/Onboarding/PointingCue.hpp"
#include "OrvaneCore/UI/Onboarding/ProofField.hpp"
#include "OrvaneCore/UI/Onboarding/QuietButton.hpp"
#include "OrvaneCore/UI/Onboarding/SamplePreview.hpp"
#include "OrvaneCore/UI/Onboarding/SetupComponents.hpp"
#include "OrvaneCore/UI/Onboarding/ShadowCard.hpp"
#include "OrvaneCore/UI/Onboarding/Surface.hpp"

#include "OrvaneCore/Presentation/OnboardingPresenter.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace orvane::setup {

namespace P = OnboardingPresenter;

namespace {

ColorScheme scheme() { return Appearance::current(); }
QColor accent(double alpha = 1) { return kit::color(OrvaneBrand::accent.withAlpha(alpha)); }
// The argument scales the theme colour's own alpha instead of replacing it: a colour with alpha
// 0.5 and 0.2 passed in comes out at 0.1.
QColor secondary(double alpha = 1)
{
    const Rgba s = OrvaneTheme::secondary(scheme());
    return kit::color(s.withAlpha(s.alpha * alpha));
}

// Measures one unwrapped line. The result is fractional, so the size hints round it up, and each
// paint must use the same font as its hint.
QSizeF textSize(const QString& text, const FontSpec& font)
{
    QFontMetricsF metrics(kit::font(font));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

} // namespace

// Fills the band so that it fits the top of a card with cardRadius. A 44-high band gives a 64-high
// rounded rectangle, cut back to 44. The extra 20 has to cover the reach of the lower corners, or
// their curve would show at the foot of the band.
void paintCardTop(QPainter& p, const QRectF& band, const QColor& color)
{
    // The card's rounded rectangle, reaching below the band so only its top corners are rounded.
    const QPainterPath card = kit::continuousRect(band.adjusted(0, 0, 0, 20), OrvaneTheme::cardRadius);
    QPainterPath clip;
    clip.addRect(band);
    p.fillPath(card.intersected(clip), color);
}

// ---- surfaces and buttons --------------------------------------------------------------------------

Surface::Surface(Role role, QWidget* parent) : QWidget(parent), role_(std::move(role)) {}

// The role is a function of the scheme, called at each paint, so a repaint is enough to pick up a
// changed scheme.
void Surface::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::color(role_(scheme()))); }

namespace {
constexpr FontSpec quietFont{13, FontWeight::medium};
} // namespace

// The symbol is kept as a view, not a copy, so its characters must outlive the button.
QuietButton::QuietButton(const QString& title, std::string_view symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
}

QSize QuietButton::sizeHint() const
{
    // The 28 is the inset of 14 on both sides in paintEvent, and the 19 is the 13 of the symbol
    // plus a gap of 6. Keep them in step with paintEvent: a 40-wide title needs 68, or 87 with a
    // symbol.
    const auto size = textSize(text(), quietFont);
    const double symbol = symbol_.empty() ? 0 : 19;
    return {int(std::ceil(size.width() + 28 + symbol)), int(std::ceil(size.height() + 18))};
}

void QuietButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(kit::continuousRect(QRectF(rect()), 8), secondary(isDown() ? 0.22 : 0.13));
    const QColor label = kit::color(OrvaneTheme::primary(scheme()));
    QRectF textRect = QRectF(rect()).adjusted(14, 0, -14, 0);
    if (!symbol_.empty()) {
        // The symbol's point lies at x 21, 7 past the inset of 14, and the text then starts at 33.
        kit::paintSymbol(p, symbol_, QPointF(textRect.left() + 7, height() / 2.0), 13, label);
        textRect.setLeft(textRect.left() + 19);
    }
    p.setFont(kit::font(quietFont));
    p.setPen(label);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- level meter -----------------------------------------------------------------------------------

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Equals the bar height in paintEvent; change both together.
    setFixedHeight(34);
}

void LevelMeter::setLevel(float level)
{
    // Compares bar counts, not levels, so a stream of levels that lights the same number of bars
    // causes no repaint.
    const int lit = P::litBars(level);
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

void LevelMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 8 free at both ends and centres each bar in an equal share of the rest. With 10 bars
    // in a width of 216, a share would be 20 and the centres 18, 38 and so on up to 198.
    const double share = (width() - 16.0) / P::meterBars;
    // Counts from 1 so that k compares directly with the lit count: 0 lights no bar.
    for (int k = 1; k <= P::meterBars; ++k) {
        const double centre = 8 + share * (k - 0.5);
        const QRectF bar(centre - 4, 0, 8, 34);
        p.fillPath(kit::capsule(bar), k <= lit_ ? accent() : secondary(0.2));
    }
}

// ---- cards -----------------------------------------------------------------------------------------

ShadowCard::ShadowCard(double radius, double shadowOpacity, double shadowRadius, double shadowDy, QWidget* parent)
    : QWidget(parent), radius_(radius), shadowOpacity_(shadowOpacity), shadowRadius_(shadowRadius), shadowDy_(shadowDy)
{
    layout_ = new QVBoxLayout(this);
    // Keeps the content on the card and leaves a border around it where the shadow can be painted,
    // since a widget's painting is clipped to its own rectangle.
    layout_->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    layout_->setSpacing(0);
    // The limit is meant for the visible card, so the widget may be wider by the margin on both
    // sides.
    setMaximumWidth(int(P::maxCardWidth) + 2 * shadowMargin);
}

// Must inset by the same margin as the layout, or the content would no longer line up with the
// painted card.
QRectF ShadowCard::cardRect() const
{
    return QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

void ShadowCard::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto shape = kit::continuousRect(cardRect(), radius_);
    // Children repaint through the card; the opaque fill hides the shadow there, so skip its blur.
    const bool insideFill = cardRect().adjusted(radius_, radius_, -radius_, -radius_).contains(QRectF(event->rect()));
    // The inner test leaves out a border as wide as the radius, because the fill doesn't cover the
    // rounded corners. A repaint that reaches into that border draws the shadow again, and an
    // opacity of 0 turns it off.
    if (shadowOpacity_ > 0 && !insideFill) kit::paintShadow(p, shape, QColor::fromRgbF(0, 0, 0, float(shadowOpacity_)), shadowRadius_, 0, shadowDy_);
    kit::fillContinuousRect(p, cardRect(), radius_, kit::color(OrvaneTheme::cardFill(scheme())),
                            kit::color(OrvaneTheme::cardStroke(scheme())), OrvaneTheme::hairline);
}

namespace {

// The well behind a card's demonstration.
class Well : public QWidget {
public:
    // Adding the content to the layout makes it a child of the well, which then deletes it.
    explicit Well(QWidget* content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 18, 16, 18);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(kit::continuousRect(QRectF(rect()), 10), kit::color(P::well(scheme())));
    }
};

} // namespace

// Stacks the question, the demonstration and the optional note above a bottom row. The widgets
// passed in become the card's through the layouts; leading and buttons may be null and are then
// left out.
CheckCard::CheckCard(const QString& question, const std::optional<QString>& note, QWidget* leading, QWidget* subject,
                     QWidget* buttons, QWidget* parent)
    : ShadowCard(OrvaneTheme::cardRadius, 0.1, 22, 8, parent)
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->addWidget(kit::label(question, OrvaneTheme::cardHeading, OrvaneTheme::primary, KitText::Mode::wrapped));
    column->addWidget(new Well(subject));
    if (note)
        column->addWidget(kit::label(*note, OrvaneTheme::footnote, OrvaneTheme::secondary, KitText::Mode::wrapped));
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    if (leading) bottom->addWidget(leading);
    // Holds the buttons at the right edge, also when there is no leading widget.
    bottom->addStretch(1);
    if (buttons) bottom->addWidget(buttons);
    column->addLayout(bottom);
    // The column was built on a parentless widget; this step puts it, with everything in it, into
    // the card.
    contentLayout()->addWidget(inner);
}

// ---- pointing cue ----------------------------------------------------------------------------------

namespace {
constexpr FontSpec cueFont{12, FontWeight::medium};
}

PointingCue::PointingCue(const QString& text, bool animated, QWidget* parent) : QWidget(parent), text_(text)
{
    // Clicks reach whatever lies beneath, so the cue may overlap the control it points at.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (animated) {
        animation_.setStartValue(0.0);
        animation_.setEndValue(1.0);
        animation_.setDuration(1100);
        animation_.setEasingCurve(QEasingCurve::InOutSine);
        animation_.setLoopCount(-1);
        QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            // Reversing each time: up for one run, down for the next.
            const double t = v.toDouble();
            // Even runs use t and odd runs 1 - t, so the value doesn't jump where runs meet: run 0
            // ends at 1 and run 1 starts there. At t = 0.25 they give 0.25 and 0.75.
            nudge_ = (animation_.currentLoop() % 2 == 0) ? t : 1 - t;
            update();
        });
        animation_.start();
    }
}

QSize PointingCue::sizeHint() const
{
    const auto size = textSize(text_, cueFont);
    // The pill adds 42 to the text: 11 of padding on both sides, 13 for the symbol and a gap of 7.
    // The further 20 and 14 are room outside the pill for its shadow and movement. A 60-wide text
    // gives 122.
    return {int(std::ceil(size.width() + 22 + 13 + 7)) + 20, int(std::ceil(size.height() + 14)) + 14};
}

void PointingCue::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto size = textSize(text_, cueFont);
    // The top moves between 3 and 6, which leaves 11 to 8 of the spare height below. The pill's
    // size repeats the sums in sizeHint, so change both together.
    const QRectF pill(10, 3 + nudge_ * 3, size.width() + 22 + 13 + 7, size.height() + 14);
    const auto shape = kit::capsule(pill);
    kit::paintShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.18f), 8, 0, 3);
    p.fillPath(shape, accent());
    kit::paintSymbol(p, "hand.point.up.left.fill", QPointF(pill.left() + 11 + 6.5, pill.center().y()), 13, Qt::white);
    p.setFont(kit::font(cueFont));
    p.setPen(Qt::white);
    // Starts 31 into the pill, past the padding, the symbol and the gap.
    p.drawText(QRectF(pill.left() + 11 + 13 + 7, pill.top(), size.width() + 2, pill.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// ---- proof field -----------------------------------------------------------------------------------

ProofField::ProofField(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(96);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    editor_ = new QPlainTextEdit;
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setReadOnly(true);
    // Has to follow setReadOnly, which sets interaction flags of its own. Text can still be
    // selected with mouse and keyboard.
    editor_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor_->setFont(kit::font(OrvaneTheme::body));
    kit::styleTextInput(editor_, false);
    // The editor has the focus but the field paints the ring, so the field must hear of the
    // editor's focus events.
    editor_->installEventFilter(this);
    layout->addWidget(editor_);
}

void ProofField::setText(const QString& text)
{
    // A repeated text leaves the editor alone, so redrawing an unchanged state neither clears a
    // selection nor moves the caret.
    if (text == text_) return;
    text_ = text;
    editor_->setPlainText(text); // dictated text is shown as it is, never as markup
    // The caret stands after the text, where the next words would go.
    editor_->moveCursor(QTextCursor::End);
    // The placeholder belongs to this widget, not to the editor, so it needs a repaint of its own
    // to appear or go.
    update();
}

QString ProofField::text() const { return text_; }
bool ProofField::showsPlaceholder() const { return text_.isEmpty(); }

bool ProofField::eventFilter(QObject* watched, QEvent* event)
{
    // Only asks for a repaint. The base call returns false, so the editor still handles the event
    // itself.
    if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

// Each show hands the focus to the editor, so in an active window the ring marks the field without
// a click.
void ProofField::showEvent(QShowEvent*) { editor_->setFocus(Qt::OtherFocusReason); }

void ProofField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(kit::continuousRect(r, 10), secondary(0.08));
    if (editor_->hasFocus()) {
        // A 2-wide pen is centred on its path, so the inset of 1 keeps the ring within the widget,
        // and the radius drops from 10 to 9 to follow the fill.
        p.setPen(QPen(accent(), 2));
        p.drawPath(kit::continuousRect(r.adjusted(1, 1, -1, -1), 9));
    }
    // Drawn on the field itself and so beneath the editor, because Qt paints children over their
    // parent.
    if (text_.isEmpty()) {
        p.setFont(kit::font(OrvaneTheme::body));
        p.setPen(kit::color(P::tertiary(scheme())));
        p.drawText(r.adjusted(15, 18, -15, -18), Qt::AlignTop | Qt::AlignLeft, P::proofPlaceholder);
    }
}

// ---- mock message and sample -----------------------------------------------------------------------

namespace {

// A disc in the tint at 0.22 alpha with the first letter of the name in the full tint; an empty
// name leaves the bare disc.
class Avatar : public QWidget {
public:
    Avatar(QString name, QColor tint) : name_(std::move(name)), tint_(tint) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = tint_;
        fill.setAlphaF(0.22f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        if (name_.isEmpty()) return;
        p.setFont(kit::font({11, FontWeight::semibold}));
        p.setPen(tint_);
        p.drawText(rect(), Qt::AlignCenter, name_.left(1));
    }

private:
    QString name_;
    QColor tint_;
};

} // namespace

MockMessage::MockMessage(const QString& name, const QString& text, const QColor& tint, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    // Top alignment keeps the avatar beside the name when the text wraps to several lines.
    row->addWidget(new Avatar(name, tint), 0, Qt::AlignTop);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    stack->addWidget(new KitText(name, {12, FontWeight::semibold}, OrvaneTheme::primary));
    stack->addWidget(kit::label(text, OrvaneTheme::footnote, OrvaneTheme::secondary, KitText::Mode::wrapped));
    // The stretch gives the text all the width the avatar leaves.
    row->addLayout(stack, 1);
}

namespace {

class SampleHeader : public QWidget {
public:
    explicit SampleHeader(OnboardingFeature::FirstUse choice) : choice_(choice) { setFixedHeight(44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The header is a child lying over the card's top edge, so it rounds its own upper
        // corners; a plain fill would cover the card's curve with square ones.
        paintCardTop(p, QRectF(rect()), kit::color(P::well(scheme())));
        kit::paintSymbol(p, OnboardingFeature::icon(choice_), QPointF(14 + 7, height() / 2.0), 12, accent());
        p.setFont(kit::font({13, FontWeight::medium}));
        p.setPen(kit::color(OrvaneTheme::primary(scheme())));
        p.drawText(QRectF(14 + 14 + 8, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(OnboardingFeature::title(choice_).data()));
    }

private:
    OnboardingFeature::FirstUse choice_;
};

// Puts a small caption above a wrapped sample. The block has no parent until the caller adds it to
// a layout.
QWidget* sampleBlock(const char* label, std::string_view sample, FontSpec font, KitText::ColorRole role)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(new KitText(label, {10, FontWeight::semibold}, P::tertiary));
    column->addWidget(kit::label(sample, font, std::move(role), KitText::Mode::wrapped));
    return block;
}

} // namespace

SamplePreview::SamplePreview(OnboardingFeature::FirstUse choice, QWidget* parent)
    : ShadowCard(OrvaneTheme::cardRadius, 0.1, 22, 8, parent)
{
    const auto sample = OnboardingFeature::sample(choice);
    const bool code = choice == OnboardingFeature::FirstUse::code;
    // Monospace is the kit's font with a fixed-pitch hint; the typed sample is medium, the spoken regular.
    const FontSpec said = code ? FontSpec{13} : FontSpec{14};
    // The choice sets the size, 13 for code and 14 otherwise, and the two samples differ only in
    // weight.
    const FontSpec typed = code ? FontSpec{13, FontWeight::medium} : FontSpec{14, FontWeight::medium};
    // Goes straight into the content layout, which has no spacing and only the shadow's margins,
    // so the header spans the card edge to edge. The padding of 18 applies to the body alone.
    contentLayout()->addWidget(new SampleHeader(choice));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(sampleBlock("YOU SAY", sample.said, said, OrvaneTheme::secondary));
    column->addWidget(sampleBlock("ORVANE TYPES", sample.typed, typed, OrvaneTheme::primary));
    contentLayout()->addWidget(body);
}

} // namespace orvane::setup
