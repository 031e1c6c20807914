/*
 * Builds the menu bar hint as a floating window and connects it to its presenter.
 * makeDesktopMenuBarHint fills a table of functions through which the presenter finds the screen,
 * measures the text, shows the panel and schedules calls. Showing creates a window that holds the
 * bubble, and the returned HintPanel then controls that window's end. The placement's frame covers
 * bubble and arrow together; the window adds margins for the shadow around it and paints shadow
 * and arrow itself, while the bubble is a child widget that paints its own card.
 */
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintBubble.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintView.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintWindow.hpp"

#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"
#include "OrvaneCore/UI/Kit/FloatingPanel.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {
namespace {

// Shared by the painted card, its shadow and the window's mask, so that the three outlines
// coincide.
constexpr double bubbleRadius = 12;
constexpr FontSpec gotItFont{12, FontWeight::medium};
// The arrow keeps the dark card colour whatever the desktop's appearance: the bubble is always dark.
constexpr Rgba arrowFill = OrvaneTheme::cardFill(ColorScheme::dark);

class GlyphMark : public QWidget {
public:
    // One pixel taller than the 18 by 18 glyph, for the padding above it.
    explicit GlyphMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 19); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::color(OrvaneBrand::accent));
        const OrvaneGlyph glyph{OrvaneGlyph::hintAmplitude};
        for (const auto& bar : glyph.bars({{0, 1}, {18, 18}})) // one point of padding above
            painter.drawPath(kit::continuousRect(
                QRectF(bar.rect.origin.x, bar.rect.origin.y, bar.rect.size.width, bar.rect.size.height),
                bar.cornerRadius));
    }
};

// A borderless text button, as "Got it" is drawn.
class PlainButton : public QAbstractButton {
public:
    PlainButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setFont(kit::font(gotItFont));
        setAccessibleName(title);
        // A click on the button does not move the keyboard focus to it.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Fractions are rounded up so that the last letter is not cut off: a title 41.2 wide gets
        // 42.
        const QFontMetricsF metrics(font());
        return QSizeF(std::ceil(metrics.horizontalAdvance(text())), std::ceil(metrics.height())).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(kit::color(OrvaneBrand::accent.withAlpha(isDown() ? 0.7 : 1)));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

// The presenter's handle on a shown window. The window goes on a later turn of the event loop, since the
// hint is often closed from its own "Got it" button.
class HintPanel : public MenuBarHintPanel {
public:
    explicit HintPanel(MenuBarHintWindow* window) : window_(window) {}
    ~HintPanel() override
    {
        // The QPointer turns null if the window was deleted elsewhere, so it is not deleted twice.
        // Hiding comes first because deleteLater() waits for the event loop and the window would
        // stay visible until then.
        if (window_) {
            window_->hide();
            window_->deleteLater();
        }
    }
    // Only hides; the window itself lasts until this handle is destroyed.
    void orderOut() override
    {
        if (window_)
            window_->hide();
    }

private:
    QPointer<MenuBarHintWindow> window_;
};

} // namespace

MenuBarHintBubble::MenuBarHintBubble(const QString& message, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
{
    // Margins of 16 on both sides, the glyph's 18 and the spacing of 11 leave the text column 61
    // less than the hint's width.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(11);
    row->addWidget(new GlyphMark(this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(9);
    column->addWidget(new KitText(message, OrvaneTheme::callout,
                                  [](ColorScheme) { return OrvaneTheme::white.withAlpha(0.92); },
                                  KitText::Mode::wrapped, this));
    gotIt_ = new PlainButton(QStringLiteral("Got it"), this);
    // An empty callback is allowed, and measure() relies on that.
    QObject::connect(gotIt_, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
    column->addWidget(gotIt_, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    setFixedWidth(static_cast<int>(MenuBarHint::width));
}

double MenuBarHintBubble::measure(const QString& message)
{
    // Lays out a real bubble that is never shown, so the height follows any change to the margins,
    // fonts or spacing in the constructor. As it creates widgets, it has to run on the GUI thread.
    MenuBarHintBubble bubble(message, {});
    return bubble.layout()->heightForWidth(static_cast<int>(MenuBarHint::width));
}

void MenuBarHintBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The hairline of the dark cards keeps the bubble's edge on dark desktops, where its shadow cannot show.
    kit::fillContinuousRect(painter, rect(), bubbleRadius, kit::color(OrvaneTheme::heroStart),
                            kit::color(OrvaneTheme::cardStroke(ColorScheme::dark)), OrvaneTheme::hairline);
}

// Room for the shadow around the frame, widest below. The constructor adds these margins and
// frameRect() takes them off again, so both must use the same values.
QMargins MenuBarHintWindow::shadowMargins() { return {18, 12, 18, 26}; }

MenuBarHintWindow::MenuBarHintWindow(const MenuBarHint::Placement& placement, const QString& message,
                                     std::function<void()> onDismiss)
    : placement_(placement), bubble_(new MenuBarHintBubble(message, std::move(onDismiss), this))
{
    floating::configure(this);
    setWindowTitle(QString::fromUtf8(OrvaneBrand::appName));
    const QMargins m = shadowMargins();
    const QSize frameSize(static_cast<int>(std::lround(placement.frame.size.width)),
                          static_cast<int>(std::lround(placement.frame.size.height)));
    setFixedSize(frameSize.grownBy(m));
    // Without an arrow offset there is no arrow and the bubble fills the frame. Otherwise the
    // arrow's height comes off the bubble, which moves down only when the arrow is on top: if the
    // arrow were 8 high in a frame of 100, the bubble would be 92 high and start 8 down.
    const int arrow = placement.arrowOffset ? static_cast<int>(MenuBarHint::arrowHeight) : 0;
    const int above = placement.arrowBelow ? 0 : arrow;
    bubble_->setGeometry(m.left(), m.top() + above, frameSize.width(), frameSize.height() - arrow);
    move(floating::windowTopLeft(placement.frame.origin, placement.frame.size, m));
}

QRect MenuBarHintWindow::frameRect() const { return rect().marginsRemoved(shadowMargins()); }

QPainterPath MenuBarHintWindow::arrowPath() const
{
    QPainterPath triangle;
    if (!placement_.arrowOffset)
        return triangle;
    // As a QRectF, top plus height is the true lower edge; QRect::bottom() would lie one pixel
    // higher.
    const QRectF frame = QRectF(frameRect());
    const double mid = frame.left() + *placement_.arrowOffset;
    // The tip touches the frame's edge nearest the icon; the base overlaps the bubble by a point.
    const double tip = placement_.arrowBelow ? frame.top() + frame.height() : frame.top();
    const double base = placement_.arrowBelow ? tip - MenuBarHint::arrowHeight - 1 : tip + MenuBarHint::arrowHeight + 1;
    triangle.moveTo(mid, tip);
    triangle.lineTo(mid + MenuBarHint::arrowWidth / 2, base);
    triangle.lineTo(mid - MenuBarHint::arrowWidth / 2, base);
    triangle.closeSubpath();
    return triangle;
}

QRegion MenuBarHintWindow::opaqueShape() const
{
    QPainterPath shape = kit::continuousRect(bubble_->geometry(), bubbleRadius);
    shape.addPath(arrowPath());
    // A region is made of whole pixels, so the outline is rounded to integer points and its edge
    // is not smoothed.
    return QRegion(shape.toFillPolygon().toPolygon());
}

void MenuBarHintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a compositor the window cannot blend with what lies behind it, so the soft shadow is
    // left out.
    if (floating::hasCompositor())
        kit::paintShadow(painter, kit::continuousRect(bubble_->geometry(), bubbleRadius),
                         kit::color(OrvaneTheme::black.withAlpha(0.28)), 16, 0, 6);
    // The bubble is a child and paints after this, so it covers the strip where the arrow's base
    // overlaps it.
    painter.fillPath(arrowPath(), kit::color(arrowFill));
}

std::shared_ptr<MenuBarHintPresenter> makeDesktopMenuBarHint(MenuBarHintRoot root,
                                                             std::function<std::vector<Rect>()> trayIconFrames)
{
    MenuBarHintDesktop desktop;
    desktop.mainScreen = []() -> std::optional<MenuBarHintDesktop::Screen> {
        const auto main = floating::mainScreen();
        if (!main)
            return std::nullopt;
        return MenuBarHintDesktop::Screen{main->frame, main->visibleFrame};
    };
    // A missing function is replaced by one that reports no icons, so the stored function can be
    // called without a check.
    desktop.trayIconFrames = trayIconFrames ? std::move(trayIconFrames) : [] { return std::vector<Rect>{}; };
    desktop.measure = [](const std::string& message) { return MenuBarHintBubble::measure(QString::fromStdString(message)); };
    desktop.showPanel = [](const MenuBarHint::Placement& placement, const std::string& message,
                           std::function<void()> onDismiss) -> std::unique_ptr<MenuBarHintPanel> {
        auto* window = new MenuBarHintWindow(placement, QString::fromStdString(message), std::move(onDismiss));
        floating::keepOnEveryDesktop(window);
        window->show();
        window->raise();
        floating::keepOnEveryDesktop(window);
        if (floating::hasCompositor())
            floating::setInputRegion(window, QRegion(window->frameRect()));
        else
            window->setMask(window->opaqueShape()); // the bubble's own outline, without its shadow
        // The window has no parent; from here on the handle is what deletes it.
        return std::make_unique<HintPanel>(window);
    };
    // The caller must keep the returned handle until the call has run, since dropping it cancels
    // the call. The handle's type is void, but the shared pointer still remembers the deleter
    // given here.
    desktop.schedule = [](double seconds, std::function<void()> fire) -> std::shared_ptr<void> {
        // Dropping the handle deletes the timer, and with it the pending call; later, since the handle may
        // go while the timer's own call runs.
        std::shared_ptr<QTimer> timer(new QTimer, [](QTimer* t) {
            // Stopping at once matters because the deletion waits for the event loop, and the
            // timer could fire before it.
            t->stop();
            t->deleteLater();
        });
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, [fire = std::move(fire)] { fire(); });
        // Seconds become whole milliseconds: 0.25 gives 250.
        timer->start(static_cast<int>(std::lround(seconds * 1000)));
        return timer;
    };
    return MenuBarHintPresenter::make(std::move(root), std::move(desktop));
}

} // namespace orvane
