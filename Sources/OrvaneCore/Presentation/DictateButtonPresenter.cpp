/*
 * Keeps the dictate button's panel in step with the settings and the pointer. The constructor and
 * later update() calls create, place or remove the panel; dragChanged() moves it, and dragEnded()
 * brings it within a visible frame and reports the new place to the root. The drag anchor is
 * shared state: while it is set, update() leaves the panel where it is.
 */
#include "OrvaneCore/Presentation/DictateButtonPresenter.hpp"

#include <cmath>

namespace orvane {

DictateButton::Look DictateButton::look(ColorScheme scheme)
{
    if (scheme == ColorScheme::dark)
        return {{0.13, 0.145, 0.19, 0.86}, OrvaneTheme::white.withAlpha(0.4)};
    return {{0.98, 0.98, 0.99, 0.86}, OrvaneTheme::black.withAlpha(0.45)};
}

bool DictateButton::isBusy(const DictationFeature::Phase& phase) { return phase.isActive(); }

std::string DictateButton::label(bool busy) { return busy ? "Stop dictating" : "Dictate"; }

DictateButton::TapResult DictateButton::tap(bool& dragged, bool busy)
{
    // The tap that follows a drag only clears the mark, so letting go of the button does not start
    // or stop dictation; the next tap acts.
    if (dragged) {
        dragged = false;
        return TapResult::clearedDragMark;
    }
    return busy ? TapResult::stopListening : TapResult::startListening;
}

bool DictateButton::isDrag(double dx, double dy) { return std::hypot(dx, dy) >= dragThreshold; }

// The vertical offset is subtracted: from (100, 200), a drag of (10, 5) leads to (110, 195).
Point DictateButton::followDrag(Point anchor, double dx, double dy) { return {anchor.x + dx, anchor.y - dy}; }

Point DictateButton::dropOrigin(Point origin, const Screens& screens)
{
    const Rect button{origin, size};
    Rect frame = screens.mainVisibleFrame.value_or(Rect{});
    for (const Rect& visible : screens.visibleFrames)
        if (visible.intersects(button)) {
            // The first visible frame that touches the button wins, even if a later one holds more
            // of it. If none does, the main frame set above is used.
            frame = visible;
            break;
        }
    return DictateButtonPlacement::clamp(origin, size, frame);
}

Point DictateButton::initialOrigin(const DictateButtonPlacement& placement, const Screens& screens)
{
    const Rect fallback = screens.mainVisibleFrame
                              ? *screens.mainVisibleFrame
                              : (screens.visibleFrames.empty() ? Rect{} : screens.visibleFrames.front());
    return placement.resolvedOrigin(size, screens.visibleFrames, fallback);
}

DictateButtonPresenter::DictateButtonPresenter(DictateButtonRoot root, DictateButtonDesktop desktop)
    : root_(std::move(root)), desktop_(std::move(desktop))
{
    update();
}

Point DictateButtonPresenter::initialOrigin() const
{
    return DictateButton::initialOrigin(root_.settings().dictateButtonPlacement, desktop_.screens());
}

void DictateButtonPresenter::update()
{
    if (!root_.settings().showDictateButton) {
        // A hidden panel is released as well, so showing the button again builds a new one from
        // the stored placement.
        if (panel_)
            panel_->orderOut();
        panel_.reset();
        return;
    }
    if (panel_) {
        // A settings change during a drag must not pull the button from under the pointer.
        if (!dragAnchor_)
            panel_->setOrigin(initialOrigin());
        return;
    }
    auto panel = desktop_.makePanel();
    if (!panel)
        return;
    // Placed before it is shown, so it does not appear elsewhere first and then jump.
    panel->setOrigin(initialOrigin());
    panel->orderFront();
    panel_ = std::move(panel);
}

void DictateButtonPresenter::dragChanged(double dx, double dy)
{
    if (!panel_ || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    if (!dragAnchor_)
        dragAnchor_ = panel_->origin();
    // The offsets count from the start of the drag, not from the last call, so they are added to
    // the fixed anchor; adding them to the current origin would count the movement repeatedly.
    dragOrigin_ = DictateButton::followDrag(*dragAnchor_, dx, dy);
    panel_->setOrigin(*dragOrigin_);
}

void DictateButtonPresenter::dragEnded()
{
    if (!panel_)
        return;
    // Cleared before the root is told of the move, so an update() that follows is free to place
    // the panel again.
    dragAnchor_.reset();
    // Where the drag put it, not the window's reported place: the desktop may still report an older one.
    const Point dragged = dragOrigin_.value_or(panel_->origin());
    dragOrigin_.reset();
    const Point origin = DictateButton::dropOrigin(dragged, desktop_.screens());
    panel_->setOrigin(origin);
    // A position that is not a pair of finite numbers would poison the stored settings.
    if (std::isfinite(origin.x) && std::isfinite(origin.y))
        root_.dictateButtonMoved(origin);
}

} // namespace orvane
