/*
 * Places the tray hint bubble and shows or removes it to match a flag that the root owns. update()
 * reads the flag: when set, show() finds the icon, picks and measures the message, opens the panel
 * and starts the timer. A dismissal or the timeout only reports to the root; the bubble goes when
 * update() next runs with the flag cleared.
 */
#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"

#include <algorithm>
#include <cmath>

namespace orvane {

MenuBarHint::Placement MenuBarHint::placement(const std::optional<Rect>& anchor, const Rect& screenFrame,
                                              const Rect& visibleFrame, double contentHeight)
{
    const Rect& s = screenFrame;
    // A height that is not finite, or is 1 or less, counts as a failed measurement and becomes
    // 120.
    const double bubbleHeight = std::isfinite(contentHeight) && contentHeight > 1 ? contentHeight : fallbackHeight;
    Placement result;
    if (!anchor) {
        const Rect& v = visibleFrame;
        const double x = std::max(v.maxX() - 310, v.minX() + 10);
        result.frame = {{x, v.maxY() - gapBelowAnchor - bubbleHeight}, {width, bubbleHeight}};
        return result;
    }
    // Centres the bubble on the icon but keeps it 10 points inside the screen: with a right edge
    // of 1920 and an icon at 1800, x is 1610 rather than 1650, and the arrow sits at 190.
    const double x = std::min(std::max(s.maxX() - 310, s.minX() + 10), std::max(anchor->midX() - 150, s.minX() + 10));
    result.arrowOffset = std::min(280.0, std::max(20.0, anchor->midX() - x));
    const double height = bubbleHeight + arrowHeight;
    // y runs up: an icon in the lower half has the bubble above it.
    result.arrowBelow = anchor->midY() < s.midY();
    const double y = result.arrowBelow ? anchor->maxY() + gapBelowAnchor : anchor->minY() - gapBelowAnchor - height;
    result.frame = {{x, y}, {width, height}};
    return result;
}

std::optional<Rect> MenuBarHint::statusItemFrame(const Rect& screenFrame, const std::vector<Rect>& candidates)
{
    std::optional<Rect> best;
    for (const Rect& f : candidates) {
        const bool iconSized = f.size.width > 4 && f.size.width <= 80 && f.size.height > 4 && f.size.height <= 80;
        const bool onScreen = f.midX() >= screenFrame.minX() && f.midX() <= screenFrame.maxX() &&
                              f.midY() >= screenFrame.minY() && f.midY() <= screenFrame.maxY();
        if (iconSized && onScreen && (!best || f.minX() > best->minX()))
            best = f;
    }
    return best;
}

std::shared_ptr<MenuBarHintPresenter> MenuBarHintPresenter::make(MenuBarHintRoot root, MenuBarHintDesktop desktop)
{
    // The first update() waits until the shared pointer exists, because show() calls
    // weak_from_this(), which is empty during construction.
    std::shared_ptr<MenuBarHintPresenter> presenter(new MenuBarHintPresenter(std::move(root), std::move(desktop)));
    presenter->update();
    return presenter;
}

MenuBarHintPresenter::MenuBarHintPresenter(MenuBarHintRoot root, MenuBarHintDesktop desktop)
    : root_(std::move(root)), desktop_(std::move(desktop))
{
}

void MenuBarHintPresenter::update()
{
    if (!root_.showingMenuBarHint()) {
        if (panel_)
            panel_->orderOut();
        panel_.reset();
        timer_.reset();
        return;
    }
    if (!panel_)
        show();
}

void MenuBarHintPresenter::show()
{
    const auto screen = desktop_.mainScreen();
    if (!screen)
        return;
    const auto anchor = MenuBarHint::statusItemFrame(screen->frame, desktop_.trayIconFrames());
    const std::string message = anchor ? MenuBarHint::shortMessage : MenuBarHint::longMessage;
    const auto placement =
        MenuBarHint::placement(anchor, screen->frame, screen->visibleFrame, desktop_.measure(message));
    // The callbacks hold a weak pointer, so a panel or timer owned by the presenter cannot keep it
    // alive in a cycle.
    std::weak_ptr<MenuBarHintPresenter> weak = weak_from_this();
    panel_ = desktop_.showPanel(placement, message, [weak] {
        if (auto self = weak.lock())
            self->dismiss();
    });
    // With no panel there is no timer either, and panel_ stays null, so the next update() tries
    // again.
    if (!panel_)
        return;
    // Replacing the handle cancels the previous hint's timer, so it can never close this one.
    timer_ = desktop_.schedule(MenuBarHint::shownSeconds, [weak] {
        if (auto self = weak.lock(); self && self->root_.showingMenuBarHint())
            self->root_.menuBarHintDismissed();
    });
}

void MenuBarHintPresenter::dismiss() { root_.menuBarHintDismissed(); }

} // namespace orvane
