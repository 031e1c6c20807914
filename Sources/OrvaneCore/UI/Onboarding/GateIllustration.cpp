/*
 * Paints the picture for a permission gate from one number, the phase between 0 and 1. The
 * constructor picks a resting phase and, when motion is wanted, starts an endless animation whose
 * values pass through setPhase(), which stores the phase and asks for a repaint. paintEvent() then
 * draws the card and hands over to the drag or the checklist, and each asks the presenter what
 * that phase shows. sizeHint() adds up the same heights that the painting steps through, so the
 * two must change together.
 */
#include "OrvaneCore/UI/Onboarding/GateIllustration.hpp"

#include "OrvaneCore/Presentation/OnboardingPresenter.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Onboarding/SetupComponents.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvane::setup {

namespace P = OnboardingPresenter;
using Mockup = P::Mockup;

namespace {

ColorScheme scheme() { return Appearance::current(); }
QColor accent(double alpha = 1) { return kit::color(OrvaneBrand::accent.withAlpha(alpha)); }
// Multiplies the colour's own alpha instead of replacing it, so a translucent theme colour gets
// fainter still: 0.5 with 0.28 gives 0.14.
QColor role(const Rgba& rgba, double alpha = 1) { return kit::color(rgba.withAlpha(rgba.alpha * alpha)); }
QColor secondary(double alpha = 1) { return role(OrvaneTheme::secondary(scheme()), alpha); }
QColor tertiary() { return kit::color(P::tertiary(scheme())); }
QColor primary() { return kit::color(OrvaneTheme::primary(scheme())); }

void text(QPainter& p, const QRectF& r, const QString& s, FontSpec font, const QColor& color, int flags = Qt::AlignCenter)
{
    p.setFont(kit::font(font));
    p.setPen(color);
    p.drawText(r, flags, s);
}

// The app's tile: the glyph on a faint accent square, 44 points in all.
void paintTile(QPainter& p, const QPointF& centre, double scale = 1, double opacity = 1)
{
    p.save();
    p.setOpacity(opacity);
    // With the origin moved to the centre, scaling shrinks the tile around its middle: at 0.86 the
    // 44 points become about 38.
    p.translate(centre);
    p.scale(scale, scale);
    const QRectF tile(-22, -22, 44, 44);
    p.fillPath(kit::continuousRect(tile, 10), accent(0.14));
    paintGlyph(p, tile.adjusted(9, 9, -9, -9), 0.85, accent());
    p.restore();
}

void paintSwitch(QPainter& p, const QRectF& r, bool on)
{
    p.fillPath(kit::capsule(r), on ? accent() : secondary(0.28));
    // The 14-point knob keeps 2 points from its end: in a 30-point switch its left edge lies at 2
    // when off and at 14 when on.
    const double x = on ? r.right() - 2 - 14 : r.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 2, 14, 14));
}

} // namespace

constexpr double titleBarHeight = 36;
constexpr double rowHeight = 52;
constexpr double footerHeight = 32;

GateIllustration::GateIllustration(OnboardingGate gate, bool animated, InstallLocation location, QWidget* parent)
    : QWidget(parent), gate_(gate), location_(location)
{
    setAccessibleName(QString());
    // Clicks go through to the widget underneath, which is how the ClickTarget around the picture
    // on a permission page gets them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto kind = P::mockup(gate);
    // Without motion the drag shows its end; a list shows what it will check, nothing ticked yet, since the
    // picture cannot know the answer.
    phase_ = kind == Mockup::checklist ? 0 : 1;
    if (!animated || kind == Mockup::none) return;
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setLoopCount(-1);
    animation_.setEasingCurve(kind == Mockup::dragToApplications ? QEasingCurve::InOutSine : QEasingCurve::Linear);
    animation_.setDuration(kind == Mockup::dragToApplications ? 1900 : 3000);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this, kind](const QVariant& v) {
        // For the drag, t is already eased, so it is not clock time: at t = 0.5 the phase is (0.95
        // - 0.4) / 1.5, about 0.37. The list runs evenly and reaches 1 at t = 2/3, after 2 of its
        // 3 seconds.
        const double t = v.toDouble();
        // The drag waits 0.4 s before it moves; the list ticks its items in the first two thirds and holds.
        setPhase(kind == Mockup::dragToApplications ? std::clamp((t * 1.9 - 0.4) / 1.5, 0.0, 1.0)
                                                    : std::min(1.0, t * 1.5));
    });
    animation_.start();
}

// Stores the phase as given, without clamping, so a caller has to keep it within 0 and 1.
void GateIllustration::setPhase(double phase)
{
    phase_ = phase;
    update();
}

QSize GateIllustration::sizeHint() const
{
    switch (P::mockup(gate_)) {
    case Mockup::none: return {0, 0};
    // 115 points: the padding of 22 above and below, the 46-point tile row, a gap of 9 and the
    // 16-point labels, as paintDrag() places them.
    case Mockup::dragToApplications: return {420, 22 + 46 + 9 + 16 + 22};
    case Mockup::checklist: {
        const auto list = P::checklist(gate_);
        const double rows = static_cast<double>(list.rows.size());
        // Each row after the first has a 1-point line above it, hence rows - 1. Two rows with a
        // footer take 36 + 104 + 1 + 32 = 173 points.
        return {420, static_cast<int>(titleBarHeight + rows * rowHeight + (rows - 1) + (list.footer ? footerHeight : 0))};
    }
    }
    return {0, 0};
}

QRectF GateIllustration::cardRect() const
{
    const QSize hint = sizeHint();
    // A narrow widget makes the card narrower but not lower: its height stays that of the hint,
    // centred in whatever height there is.
    const double w = std::min<double>(420, width());
    return QRectF((width() - w) / 2, (height() - hint.height()) / 2.0, w, hint.height());
}

void GateIllustration::paintEvent(QPaintEvent*)
{
    const auto kind = P::mockup(gate_);
    if (kind == Mockup::none) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const auto shape = kit::continuousRect(card, OrvaneTheme::cardRadius);
    kit::fillContinuousRect(p, card, OrvaneTheme::cardRadius, kit::color(OrvaneTheme::cardFill(scheme())),
                            kit::color(OrvaneTheme::cardStroke(scheme())), OrvaneTheme::hairline);
    p.save();
    // The checklist fills its title bar as a plain rectangle; the clip cuts those corners to the
    // card's rounding.
    p.setClipPath(shape);
    switch (kind) {
    case Mockup::dragToApplications: paintDrag(p, card); break;
    case Mockup::checklist: paintChecklist(p, card); break;
    case Mockup::none: break;
    }
    p.restore();
}

void GateIllustration::paintDrag(QPainter& p, const QRectF& card)
{
    const auto scene = P::dragScene(phase_);
    const QRectF inner = card.adjusted(22, 22, -22, -22);
    // What the middle part leaves is split in two equal sides, so tile, arrow and folder stay
    // symmetric when the card narrows.
    const double side = (inner.width() - P::dragMiddleWidth) / 2;
    const double tileY = inner.top() + 23;
    const QPointF source(inner.left() + side / 2, tileY);
    const QPointF middle(inner.left() + side + P::dragMiddleWidth / 2, tileY);
    const QPointF target(inner.right() - side / 2, tileY);
    // Only the top of this rectangle is read; the labels take their width from side.
    const QRectF labelRow(0, inner.top() + 46 + 9, 0, 16);

    paintTile(p, source, 1, scene.sourceOpacity);
    text(p, QRectF(source.x() - side / 2, labelRow.top(), side, 16), kit::qs(P::dragSource(location_)),
         OrvaneTheme::caption, tertiary());
    kit::paintSymbol(p, "arrow.right", middle, 13, tertiary());
    // The offset counts from the middle, not from the source tile, so a negative one puts the copy
    // left of the arrow's centre.
    if (scene.copyVisible) paintTile(p, QPointF(middle.x() + scene.copyOffset, tileY), 0.86);

    kit::paintSymbol(p, "folder.fill", target, 30, tertiary());
    if (scene.badgeShown) {
        // An 18-point disc in the card's colour lies under the 15-point badge and sets it off from
        // the folder.
        p.setPen(Qt::NoPen);
        p.setBrush(kit::color(OrvaneTheme::cardFill(scheme())));
        p.drawEllipse(QPointF(target.x() + 17, target.y() + 13), 9, 9);
        kit::paintSymbol(p, "checkmark.circle.fill", QPointF(target.x() + 17, target.y() + 13), 15,
                         kit::color(successGreen));
    }
    text(p, QRectF(target.x() - side / 2, labelRow.top(), side, 16), P::dragTarget, OrvaneTheme::caption, tertiary());
}

void GateIllustration::paintChecklist(QPainter& p, const QRectF& card)
{
    const auto list = P::checklist(gate_);
    // A row is ticked while its index is below this count, so the ticks come from the top down.
    const std::size_t done = P::checklistDone(phase_, list.rows.size());
    const QRectF titleBar(card.left(), card.top(), card.width(), titleBarHeight);
    p.fillRect(titleBar, kit::color(P::well(scheme())));
    text(p, titleBar.adjusted(15, 0, -15, 0), kit::qs(list.title), {12, FontWeight::medium}, primary(),
         Qt::AlignVCenter | Qt::AlignLeft);
    double y = titleBar.bottom();
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        if (i > 0) {
            p.fillRect(QRectF(card.left() + 15, y, card.width() - 30, 1), secondary(0.18));
            y += 1;
        }
        const auto& r = list.rows[i];
        const bool ticked = i < done;
        const QRectF row(card.left() + 15, y, card.width() - 30, rowHeight);
        const QRectF tile(row.left(), row.center().y() - 13, 26, 26);
        p.fillPath(kit::continuousRect(tile, 7), accent(0.14));
        kit::paintSymbol(p, r.symbol, tile.center(), 14, accent(), kit::SymbolWeight::light);
        // Leaves 37 points on the left for the tile and its gap, and 48 on the right to keep the
        // words clear of the switch or status symbol.
        const QRectF words = row.adjusted(26 + 11, 0, -48, 0);
        text(p, QRectF(words.left(), row.center().y() - 17, words.width(), 17), kit::qs(r.title),
             {12, FontWeight::medium}, primary(), Qt::AlignBottom | Qt::AlignLeft);
        text(p, QRectF(words.left(), row.center().y() + 1, words.width(), 16), kit::qs(r.detail), OrvaneTheme::caption,
             secondary(), Qt::AlignTop | Qt::AlignLeft);
        const QPointF status(row.right() - 12, row.center().y());
        if (r.isSwitch) {
            paintSwitch(p, QRectF(row.right() - 30, row.center().y() - 9, 30, 18), ticked);
        } else if (ticked) {
            kit::paintSymbol(p, "checkmark.circle.fill", status, 17, kit::color(successGreen));
        } else {
            kit::paintSymbol(p, "circle.dashed", status, 17, secondary(), kit::SymbolWeight::light);
        }
        y += rowHeight;
    }
    if (list.footer)
        text(p, QRectF(card.left() + 15, y, card.width() - 30, footerHeight), kit::qs(*list.footer), {10}, tertiary(),
             Qt::AlignVCenter | Qt::AlignLeft);
}

} // namespace orvane::setup
