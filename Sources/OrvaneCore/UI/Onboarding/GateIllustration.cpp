#include "OrvaneCore/UI/Onboarding/GateIllustration.hpp"

#include "OrvaneCore/Presentation/OnboardingPresenter.hpp"
#include "OrvaneCore/Presentation/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Onboarding/SetupComponents.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvane::setup {

namespace P = OnboardingPresenter;
using Mockup = P::Mockup;

namespace {

constexpr int margin = 30; // room for the dialog's shadow

ColorScheme scheme() { return Appearance::current(); }
QColor accent(double alpha = 1) { return kit::color(OrvaneBrand::accent.withAlpha(alpha)); }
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
    const double x = on ? r.right() - 2 - 14 : r.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 2, 14, 14));
}

} // namespace

GateIllustration::GateIllustration(OnboardingGate gate, bool animated, QWidget* parent)
    : QWidget(parent), gate_(gate)
{
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto kind = P::mockup(gate);
    // Without motion: the drag and the switch show their finished state, the dialog rests.
    phase_ = kind == Mockup::permissionDialog ? 0 : 1;
    if (!animated || kind == Mockup::none) return;
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setLoopCount(-1);
    animation_.setEasingCurve(QEasingCurve::InOutSine);
    const bool reverses = kind != Mockup::dragToApplications;
    animation_.setDuration(kind == Mockup::dragToApplications ? 1900 : kind == Mockup::permissionDialog ? 900 : 700);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this, reverses, kind](const QVariant& v) {
        double t = v.toDouble();
        if (kind == Mockup::dragToApplications) t = std::clamp((t * 1.9 - 0.4) / 1.5, 0.0, 1.0); // after 0.4 s
        if (reverses && animation_.currentLoop() % 2 == 1) t = 1 - t;
        setPhase(t);
    });
    animation_.start();
}

void GateIllustration::setPhase(double phase)
{
    phase_ = phase;
    update();
}

QSize GateIllustration::sizeHint() const
{
    switch (P::mockup(gate_)) {
    case Mockup::none: return {0, 0};
    case Mockup::dragToApplications: return {420, 22 + 46 + 9 + 16 + 22};
    case Mockup::permissionDialog: return {300 + 2 * margin, 190 + 2 * margin};
    case Mockup::accessibilityToggle: return {420, 36 + 37 + 1 + 37 + 34};
    }
    return {0, 0};
}

QRectF GateIllustration::cardRect() const
{
    const QSize hint = sizeHint();
    if (P::mockup(gate_) == Mockup::permissionDialog) {
        const double w = std::min<double>(300, width() - 2 * margin);
        return QRectF((width() - w) / 2, (height() - (hint.height() - 2 * margin)) / 2.0, w, hint.height() - 2 * margin);
    }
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
    if (kind == Mockup::permissionDialog) kit::paintShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.14f), 20, 0, 8);
    kit::fillContinuousRect(p, card, OrvaneTheme::cardRadius, kit::color(OrvaneTheme::cardFill(scheme())),
                            kit::color(OrvaneTheme::cardStroke(scheme())), OrvaneTheme::hairline);
    p.save();
    p.setClipPath(shape);
    switch (kind) {
    case Mockup::dragToApplications: paintDrag(p, card); break;
    case Mockup::permissionDialog: paintDialog(p, card); break;
    case Mockup::accessibilityToggle: paintToggle(p, card); break;
    case Mockup::none: break;
    }
    p.restore();
}

void GateIllustration::paintDrag(QPainter& p, const QRectF& card)
{
    const auto scene = P::dragScene(phase_);
    const QRectF inner = card.adjusted(22, 22, -22, -22);
    const double side = (inner.width() - P::dragMiddleWidth) / 2;
    const double tileY = inner.top() + 23;
    const QPointF source(inner.left() + side / 2, tileY);
    const QPointF middle(inner.left() + side + P::dragMiddleWidth / 2, tileY);
    const QPointF target(inner.right() - side / 2, tileY);
    const QRectF labelRow(0, inner.top() + 46 + 9, 0, 16);

    paintTile(p, source, 1, scene.sourceOpacity);
    text(p, QRectF(source.x() - side / 2, labelRow.top(), side, 16), P::dragSource, OrvaneTheme::caption, tertiary());
    kit::paintSymbol(p, "arrow.right", middle, 13, tertiary());
    if (scene.copyVisible) paintTile(p, QPointF(middle.x() + scene.copyOffset, tileY), 0.86);

    kit::paintSymbol(p, "folder.fill", target, 30, tertiary());
    if (scene.badgeShown) {
        p.setPen(Qt::NoPen);
        p.setBrush(kit::color(OrvaneTheme::cardFill(scheme())));
        p.drawEllipse(QPointF(target.x() + 17, target.y() + 13), 9, 9);
        kit::paintSymbol(p, "checkmark.circle.fill", QPointF(target.x() + 17, target.y() + 13), 15,
                         kit::color(successGreen));
    }
    text(p, QRectF(target.x() - side / 2, labelRow.top(), side, 16), P::dragTarget, OrvaneTheme::caption, tertiary());
}

void GateIllustration::paintDialog(QPainter& p, const QRectF& card)
{
    const auto look = P::permissionDialog(gate_);
    const QRectF inner = card.adjusted(26, 26, -26, -26);
    kit::paintSymbol(p, look.symbol, QPointF(inner.center().x(), inner.top() + 13), 26, accent());
    const QRectF message(inner.left(), inner.top() + 26 + 15, inner.width(), 54);
    text(p, message, QString::fromStdString(look.message), {13, FontWeight::medium}, primary(),
         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);

    const FontSpec buttonFont{12, FontWeight::medium};
    QFontMetricsF metrics(kit::font(buttonFont));
    const QSizeF deny(metrics.horizontalAdvance("Don't Allow") + 34, metrics.height() + 14);
    const QSizeF ok(metrics.horizontalAdvance("OK") + 34, metrics.height() + 14);
    const double rowWidth = deny.width() + 9 + ok.width();
    const double y = inner.bottom() - deny.height();
    const QRectF denyRect(inner.center().x() - rowWidth / 2, y, deny.width(), deny.height());
    p.fillPath(kit::continuousRect(denyRect, 7), secondary(0.16));
    text(p, denyRect, "Don't Allow", buttonFont, secondary());

    QRectF okRect(denyRect.right() + 9, y, ok.width(), ok.height());
    const double scale = 1 + 0.06 * phase_;
    p.save();
    p.translate(okRect.center());
    p.scale(scale, scale);
    p.translate(-okRect.center());
    const auto okShape = kit::continuousRect(okRect, 7);
    if (phase_ > 0) kit::paintShadow(p, okShape, accent(0.45 * phase_), 9);
    p.fillPath(okShape, accent());
    text(p, okRect, "OK", buttonFont, Qt::white);
    p.restore();
}

void GateIllustration::paintToggle(QPainter& p, const QRectF& card)
{
    const QRectF titleBar(card.left(), card.top(), card.width(), 36);
    p.fillRect(titleBar, kit::color(P::well(scheme())));
    text(p, titleBar.adjusted(15, 0, -15, 0), P::toggleTitle, {12, FontWeight::medium}, primary(),
         Qt::AlignVCenter | Qt::AlignLeft);
    double y = titleBar.bottom();
    const auto rows = P::toggleRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            p.fillRect(QRectF(card.left(), y, card.width(), 1), secondary(0.18));
            y += 1;
        }
        const QRectF row(card.left() + 15, y, card.width() - 30, 37);
        const auto& r = rows[i];
        p.fillPath(kit::continuousRect(QRectF(row.left(), row.center().y() - 8.5, 17, 17), 5),
                   r.dimmed ? secondary(0.25) : accent(0.7));
        text(p, row.adjusted(17 + 10, 0, 0, 0), QString::fromStdString(r.name), OrvaneTheme::footnote,
             r.dimmed ? secondary() : primary(), Qt::AlignVCenter | Qt::AlignLeft);
        const bool on = r.dimmed ? true : phase_ >= 0.5;
        paintSwitch(p, QRectF(row.right() - 30, row.center().y() - 9, 30, 18), on);
        y += 37;
    }
    text(p, QRectF(card.left() + 15, y, card.width() - 30, 34), P::toggleFooter, {10}, tertiary(),
         Qt::AlignVCenter | Qt::AlignLeft);
}

} // namespace orvane::setup
