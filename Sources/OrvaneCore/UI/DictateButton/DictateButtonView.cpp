#include "OrvaneCore/UI/DictateButton/DesktopDictateButton.hpp"
#include "OrvaneCore/UI/DictateButton/DictateButtonView.hpp"
#include "OrvaneCore/UI/DictateButton/DictateButtonWindow.hpp"

#include "OrvaneCore/Presentation/LiveMotion.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/FloatingPanel.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvane {
namespace {

// Seconds since the product's reference date, 2001-01-01 UTC: every waveform on screen moves in step.
double referenceTime()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

// Without blur behind the window, the disc stands in for the desktop's translucent material with a fill
// that reads well over light and dark windows alike.

} // namespace

DictateButtonView::DictateButtonView(const DictateButtonRoot& root, Callbacks callbacks, QWidget* parent)
    : QAbstractButton(parent), root_(root), callbacks_(std::move(callbacks))
{
    const QMargins m = shadowMargins();
    setFixedSize(static_cast<int>(DictateButton::side) + m.left() + m.right(),
                 static_cast<int>(DictateButton::side) + m.top() + m.bottom());
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    frames_.setInterval(static_cast<int>(1000 / LiveWaveform::framesPerSecond));
    connect(&frames_, &QTimer::timeout, this, [this] { update(); });
    refresh();
}

QMargins DictateButtonView::shadowMargins() { return {14, 10, 14, 18}; }

QRectF DictateButtonView::discRect() const
{
    const QMargins m = shadowMargins();
    return {static_cast<double>(m.left()), static_cast<double>(m.top()), DictateButton::side, DictateButton::side};
}

void DictateButtonView::refresh()
{
    busy_ = DictateButton::isBusy(root_.phase());
    const QString label = QString::fromStdString(DictateButton::label(busy_));
    setToolTip(label);
    setAccessibleName(label);
    if (busy_ && !frames_.isActive())
        frames_.start();
    if (!busy_)
        frames_.stop();
    update();
}

void DictateButtonView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::current();
    const QRectF disc = discRect();
    QPainterPath circle;
    circle.addEllipse(disc);
    const auto look = DictateButton::look(scheme);
    const bool composited = floating::hasCompositor();
    if (composited) {
        kit::paintShadow(painter, circle, kit::color(OrvaneTheme::black.withAlpha(0.24)), 10, 0, 4);
    } else {
        // Without a compositor the window is cut to a pixel-stepped disc and translucent pixels show black:
        // the disc goes opaque and fills every pixel the cut leaves, so its edge has no dark fringe.
        painter.fillRect(rect(), kit::color(look.fill.withAlpha(1)));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::color(composited ? look.fill : look.fill.withAlpha(1)));
    painter.drawPath(circle);
    // The ring sits inside the cut, so the cut never clips it into steps.
    const double inset = composited ? 0.5 : 1.5;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kit::color(look.edge), 1));
    painter.drawEllipse(disc.adjusted(inset, inset, -inset, -inset));

    const QPointF centre = disc.center();
    const QColor accent = kit::color(OrvaneBrand::accent);
    if (busy_) {
        const std::size_t bars = 5;
        const double time = referenceTime();
        const double rowWidth = LiveWaveform::rowWidth(bars);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        for (std::size_t i = 0; i < bars; ++i) {
            const double h = LiveWaveform::barHeight(i, bars, true, time);
            const double x = centre.x() - rowWidth / 2 + static_cast<double>(i) * (LiveWaveform::barWidth + LiveWaveform::barSpacing);
            painter.drawPath(kit::capsule(QRectF(x, centre.y() - h / 2, LiveWaveform::barWidth, h)));
        }
    } else {
        kit::paintSymbol(painter, "mic.fill", centre, 19, accent);
    }
}

void DictateButtonView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF d = event->position() - discRect().center();
    if (std::hypot(d.x(), d.y()) > DictateButton::side / 2) {
        event->ignore(); // outside the disc: not the button's
        return;
    }
    pressGlobal_ = event->globalPosition();
    dragging_ = false;
    setDown(true);
}

void DictateButtonView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressGlobal_)
        return;
    // Global positions: the window moves under the pointer, so local ones would chase themselves.
    const QPointF t = event->globalPosition() - *pressGlobal_;
    if (!dragging_ && !DictateButton::isDrag(t.x(), t.y()))
        return;
    dragging_ = true;
    dragged_ = true;
    setDown(false);
    if (callbacks_.onDrag)
        callbacks_.onDrag(t.x(), t.y());
}

void DictateButtonView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressGlobal_ || event->button() != Qt::LeftButton)
        return;
    const QPointF t = event->globalPosition() - *pressGlobal_;
    pressGlobal_.reset();
    setDown(false);
    if (dragging_) {
        dragging_ = false;
        // Motion events can be merged away: the release says where the pointer really ended.
        if (callbacks_.onDrag)
            callbacks_.onDrag(t.x(), t.y());
        if (callbacks_.onDragEnded)
            callbacks_.onDragEnded();
    }
    // The release of a drag is the click that only clears the drag mark.
    tap();
}

void DictateButtonView::tap()
{
    switch (DictateButton::tap(dragged_, busy_)) {
    case DictateButton::TapResult::clearedDragMark: break;
    case DictateButton::TapResult::startListening: root_.startListeningTapped(); break;
    case DictateButton::TapResult::stopListening: root_.stopListeningTapped(); break;
    }
}

DictateButtonWindow::DictateButtonWindow(const DictateButtonRoot& root, DictateButtonView::Callbacks callbacks)
    : view_(new DictateButtonView(root, std::move(callbacks)))
{
    floating::configure(view_);
    view_->setWindowTitle(QStringLiteral("Dictate"));
}

DictateButtonWindow::~DictateButtonWindow()
{
    // Later, since the setting can be switched off from inside the view's own event.
    view_->hide();
    view_->deleteLater();
}

QWidget* DictateButtonWindow::window() const { return view_; }

Point DictateButtonWindow::origin() const
{
    return floating::contentOrigin(view_->pos(), DictateButton::size, DictateButtonView::shadowMargins());
}

void DictateButtonWindow::setOrigin(Point origin)
{
    view_->move(floating::windowTopLeft(origin, DictateButton::size, DictateButtonView::shadowMargins()));
}

void DictateButtonWindow::orderFront()
{
    floating::keepOnEveryDesktop(view_);
    view_->show();
    view_->raise();
    floating::keepOnEveryDesktop(view_);
    const QRect disc = view_->discRect().toRect();
    const QRegion round(disc, QRegion::Ellipse);
    if (floating::hasCompositor())
        floating::setInputRegion(view_, round);
    else
        view_->setMask(round); // opaque windows: the disc's own shape, without its shadow
}

void DictateButtonWindow::orderOut() { view_->hide(); }

DesktopDictateButton::DesktopDictateButton(DictateButtonRoot root) : root_(root)
{
    DictateButtonDesktop desktop;
    desktop.screens = [] {
        DictateButton::Screens screens;
        for (const auto& screen : floating::screens())
            screens.visibleFrames.push_back(screen.visibleFrame);
        if (const auto main = floating::mainScreen())
            screens.mainVisibleFrame = main->visibleFrame;
        return screens;
    };
    // The presenter owns the windows, so the callbacks never outlive it; drags come only after it is made.
    desktop.makePanel = [this]() -> std::unique_ptr<DictateButtonPanel> {
        return std::make_unique<DictateButtonWindow>(
            root_, DictateButtonView::Callbacks{[this](double dx, double dy) { presenter_->dragChanged(dx, dy); },
                                                             [this] { presenter_->dragEnded(); }});
    };
    presenter_ = std::make_unique<DictateButtonPresenter>(std::move(root), std::move(desktop));
}

DictateButtonWindow* DesktopDictateButton::window() const
{
    return static_cast<DictateButtonWindow*>(presenter_->panel());
}

void DesktopDictateButton::refresh()
{
    if (auto* w = window())
        w->view()->refresh();
}

} // namespace orvane
