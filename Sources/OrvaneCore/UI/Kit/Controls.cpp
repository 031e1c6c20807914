/*
 * Measures and paints the kit's small widgets: key chips, cards, inset panels, tabs, dividers and
 * the maker's mark. Cards stack their content in a layout without margins and keep a separate
 * hairline child on top, so whatever adds content or resizes a card has to restore that order. The
 * key chip animates one number between unlit and lit and derives its look from it on each paint.
 * Tabs hold no selection of their own: they ask the caller's function while measuring and
 * painting, and report clicks through another. Apart from the chip, the widgets read the colour
 * scheme as they paint, so a repaint is enough to follow a change of it.
 */
#include "OrvaneCore/UI/Kit/CardBackground.hpp"
#include "OrvaneCore/UI/Kit/CardSurface.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/HalvickMark.hpp"
#include "OrvaneCore/UI/Kit/InsetPanel.hpp"
#include "OrvaneCore/UI/Kit/KeyChip.hpp"
#include "OrvaneCore/UI/Kit/RowList.hpp"
#include "OrvaneCore/UI/Kit/SectionTabs.hpp"

#include "OrvaneCore/Presentation/HalvickMarkGeometry.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {
namespace {

constexpr double springResponse = 0.1;
constexpr double springDamping = 0.85;

// Turns the animation's 0 to 1 progress into seconds on the spring, then into the spring's
// position. KeyChip's duration is the same settle time in milliseconds, so the spring runs in real
// time; both must keep using the same two constants.
qreal springCurve(qreal progress)
{
    const double settle = springSettleTime(springResponse, springDamping);
    return springProgress(progress * settle, springResponse, springDamping);
}

// Paints the hairline of a card over its content, so children never cover it.
class Hairline : public QWidget {
public:
    Hairline(double radius, QWidget* parent) : QWidget(parent), radius_(radius)
    {
        // The hairline spans the whole card, so without this it would take the clicks meant for
        // the content beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        kit::fillContinuousRect(painter, rect(), radius_, Qt::transparent,
                                kit::color(OrvaneTheme::cardStroke(Appearance::current())), OrvaneTheme::hairline);
    }

private:
    double radius_;
};

// Installs the layout on `owner`, which then owns it. Margins and spacing are zeroed because Qt
// would otherwise take them from the widget style.
QVBoxLayout* zeroLayout(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// `litness_` starts at its end value, so a chip built lit appears lit at once, without an
// animation.
KeyChip::KeyChip(QString label, double size, bool lit, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), size_(size), lit_(lit), litness_(lit ? 1 : 0)
{
    setFont(kit::font(keyChipLook(size_, 0).font));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QEasingCurve curve;
    // Qt takes a plain function pointer here, so the curve can't capture anything and reads its
    // constants from file scope.
    curve.setCustomType(springCurve);
    animation_.setEasingCurve(curve);
    animation_.setDuration(static_cast<int>(std::lround(springSettleTime(springResponse, springDamping) * 1000)));
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        litness_ = value.toDouble();
        update();
    });
}

void KeyChip::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    // From wherever the spring is now, so a quick toggle reverses smoothly.
    animation_.stop();
    animation_.setStartValue(litness_);
    animation_.setEndValue(lit ? 1.0 : 0.0);
    animation_.start();
}

// Measured from the fully lit look whatever the present state, so the chip keeps its size while it
// lights up.
double KeyChip::glowMargin() const { return std::ceil(keyChipLook(size_, 1).glowRadius); }

// Centres the cap in whatever size the widget has. A label 27.3 wide with padding 8 gives 43.3,
// rounded up to 44; in a widget 60 wide the cap then starts at x = 8. The unlit look is used for
// measuring, so the cap holds still during the animation.
QRectF KeyChip::capRect() const
{
    const auto look = keyChipLook(size_, 0);
    const QFontMetricsF metrics(font());
    const double w = std::ceil(metrics.horizontalAdvance(label_) + 2 * look.horizontalPadding);
    const double h = std::ceil(metrics.height() + 2 * look.verticalPadding);
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

// The cap's size by the same sums as `capRect()`, plus the glow margin on both sides. Change the
// two together, or the glow loses its room.
QSize KeyChip::sizeHint() const
{
    const auto look = keyChipLook(size_, 0);
    const QFontMetricsF metrics(font());
    const double m = glowMargin();
    return QSizeF(std::ceil(metrics.horizontalAdvance(label_) + 2 * look.horizontalPadding) + 2 * m,
                  std::ceil(metrics.height() + 2 * look.verticalPadding) + 2 * m)
        .toSize();
}

void KeyChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto look = keyChipLook(size_, litness_);
    const QRectF cap = capRect();
    const QPainterPath shape = kit::continuousRect(cap, look.cornerRadius);
    // The glow goes down first so that the cap's fill covers its inner part.
    kit::paintShadow(painter, shape, kit::color(look.glow), look.glowRadius);
    kit::fillContinuousRect(painter, cap, look.cornerRadius, kit::color(look.fill), kit::color(look.border),
                            look.borderWidth);
    painter.setPen(kit::color(look.text));
    painter.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, label_);
}

// The hairline is a child but not in the layout, so it neither takes space nor gets a size there;
// `resizeEvent()` has to size it.
CardBackground::CardBackground(double radius, QWidget* parent)
    : QWidget(parent), radius_(radius), layout_(zeroLayout(this)), hairline_(new Hairline(radius, this))
{
}

void CardBackground::addContent(QWidget* content)
{
    layout_->addWidget(content);
    // A newly added child would otherwise lie above the hairline and cover it.
    hairline_->raise();
}

void CardBackground::paintEvent(QPaintEvent*)
{
    if (layout_->count() == 0 || height() <= 0)
        return;
    QPainter painter(this);
    // Only the fill is painted here, beneath the children; the border is left to the hairline
    // widget above them.
    kit::fillContinuousRect(painter, rect(), radius_, kit::color(OrvaneTheme::cardFill(Appearance::current())));
}

void CardBackground::resizeEvent(QResizeEvent*)
{
    hairline_->setGeometry(rect());
    // An empty card hides its border as well, matching the early return in `paintEvent()`.
    hairline_->setVisible(layout_->count() > 0);
    hairline_->raise();
}

CardSurface::CardSurface(QWidget* content, QWidget* parent) : CardBackground(OrvaneTheme::cardRadius, parent)
{
    if (content)
        addContent(content);
}

// The card comes back without a parent, so the caller must place it in a layout, give it a parent
// or delete it. `content` becomes its child.
CardSurface* cardSurface(QWidget* content) { return new CardSurface(content); }

InsetPanel::InsetPanel(QWidget* content, double padding, QWidget* parent) : QWidget(parent), layout_(zeroLayout(this))
{
    // Layout margins are whole pixels, so the padding is rounded: 12.5 becomes 13.
    const int p = static_cast<int>(std::lround(padding));
    layout_->setContentsMargins(p, p, p, p);
    if (content)
        layout_->addWidget(content);
}

void InsetPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    kit::fillContinuousRect(painter, rect(), OrvaneTheme::panelRadius,
                            kit::color(OrvaneTheme::insetFill(Appearance::current())));
}

RowList::RowList(QWidget* parent) : CardBackground(OrvaneTheme::panelRadius, parent)
{
    // Maximum makes the height hint an upper limit, so spare vertical space doesn't stretch the
    // rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

int RowList::rowCount() const { return contentLayout()->count(); }

namespace {
// The space between tabs belongs to no tab, so a click there selects nothing.
constexpr double tabSpacing = 26;
constexpr double underlineGap = 7;
constexpr double underlineHeight = 2;
} // namespace

// Both functions are called without a check, so neither may be empty.
SectionTabs::SectionTabs(std::vector<QString> titles, std::function<bool(int)> isSelected,
                         std::function<void(int)> select, QWidget* parent)
    : QWidget(parent), titles_(std::move(titles)), isSelected_(std::move(isSelected)), select_(std::move(select))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Adds up the tabs from the left, since each width depends on its title and on the font its
// selected state gives. With widths of 50 and 70, tab 1 starts at 50 + 26 = 76 and ends at 146. An
// index out of range yields an empty rectangle.
QRectF SectionTabs::tabRect(int index) const
{
    double x = 0;
    double height = 0;
    QRectF found;
    for (int i = 0; i < count(); ++i) {
        // Only the font is used here, so the scheme passed makes no difference to the result.
        const auto look = sectionTabLook(isSelected_(i), ColorScheme::light);
        const QFontMetricsF metrics(kit::font(look.font));
        const double w = std::ceil(metrics.horizontalAdvance(titles_[static_cast<std::size_t>(i)]));
        height = std::ceil(metrics.height()) + underlineGap + underlineHeight;
        if (i == index)
            found = QRectF(x, 0, w, height);
        x += w + tabSpacing;
    }
    return found;
}

QSize SectionTabs::sizeHint() const
{
    if (titles_.empty())
        return {0, 0};
    // The right edge of the last tab is the whole width, with no spacing after it.
    const QRectF last = tabRect(count() - 1);
    return QSizeF(last.right(), last.height()).toSize();
}

void SectionTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = Appearance::current();
    const double rowHeight = sizeHint().height();
    // Centres the row in a taller widget: 40 high with a row of 26 starts it at 7.
    // `mouseReleaseEvent()` repeats this offset so that clicks match what is drawn.
    const double top = std::max(0.0, (height() - rowHeight) / 2);
    for (int i = 0; i < count(); ++i) {
        const auto look = sectionTabLook(isSelected_(i), scheme);
        const QRectF r = tabRect(i).translated(0, top);
        painter.setFont(kit::font(look.font));
        painter.setPen(kit::color(look.title));
        // The two extra pixels widen only the text's box; the underline and the hit area keep the
        // measured width.
        painter.drawText(QRectF(r.x(), r.y(), r.width() + 2, r.height() - underlineGap - underlineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, titles_[static_cast<std::size_t>(i)]);
        painter.fillRect(QRectF(r.x(), r.bottom() - underlineHeight, r.width(), underlineHeight),
                         kit::color(look.underline));
    }
}

void SectionTabs::mouseReleaseEvent(QMouseEvent* event)
{
    const double top = std::max(0.0, (height() - sizeHint().height()) / 2.0);
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).translated(0, top).contains(event->position())) {
            select_(i); // the same tab again writes the same value again
            // The selection lives with the caller, so the tabs repaint to ask for it again.
            update();
            return;
        }
}

Divider::Divider(Qt::Orientation orientation, ColorRole color, QWidget* parent)
    : QWidget(parent), color_(color ? std::move(color) : ColorRole(OrvaneTheme::cardStroke))
{
    // Only the thickness is fixed; the length is left to the layout.
    if (orientation == Qt::Vertical)
        setFixedWidth(1);
    else
        setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::color(color_(Appearance::current()))); }

HalvickMark::HalvickMark(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QString::fromUtf8(OrvaneBrand::companyName));
}

void HalvickMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // All measures follow from the widget's present size, so the mark scales with it and nothing
    // is cached.
    const auto g = HalvickMarkGeometry::in({static_cast<double>(width()), static_cast<double>(height())},
                                           Appearance::current());
    const QPointF centre(g.center.x, g.center.y);

    QPen ring(kit::color(g.ringColor), g.ringWidth);
    // Flat caps end the arc exactly at its angles; round or square ones would run past them and
    // narrow the opening.
    ring.setCapStyle(Qt::FlatCap);
    ring.setJoinStyle(Qt::MiterJoin);
    ring.setMiterLimit(10);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    const QRectF ringBox(centre.x() - g.ringRadius, centre.y() - g.ringRadius, 2 * g.ringRadius, 2 * g.ringRadius);
    // The mark's angles grow clockwise on screen; Qt's grow counter-clockwise, in sixteenths of a degree.
    painter.drawArc(ringBox, static_cast<int>(-g.ringStartDegrees * 16), static_cast<int>(-g.ringSweepDegrees * 16));

    QLinearGradient disc(QPointF(g.discGradientStart.x, g.discGradientStart.y),
                         QPointF(g.discGradientEnd.x, g.discGradientEnd.y));
    disc.setColorAt(0, kit::color(g.discStartColor));
    disc.setColorAt(1, kit::color(g.discEndColor));
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(centre, g.discRadius, g.discRadius);
    // The pen is still off from the disc, so the dot gets no outline either. It comes last to lie
    // on top.
    painter.setBrush(kit::color(g.dotColor));
    painter.drawEllipse(QPointF(g.dotCenter.x, g.dotCenter.y), g.dotRadius, g.dotRadius);
}

} // namespace orvane
