#pragma once

#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace orvane {

// The bubble of the hint: the glyph, the sentence and "Got it", on the dark rounded card.
class MenuBarHintBubble : public QWidget {
public:
    MenuBarHintBubble(const QString& message, std::function<void()> onDismiss, QWidget* parent = nullptr);
    QAbstractButton* gotIt() const { return gotIt_; }
    // The bubble's height at the hint's width, without the arrow.
    static double measure(const QString& message);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QAbstractButton* gotIt_;
};

// The hint's floating window: the arrow pointing up at the tray icon and the bubble under it, with room
// around them for the bubble's shadow.
class MenuBarHintWindow : public QWidget {
public:
    MenuBarHintWindow(const MenuBarHint::Placement& placement, const QString& message,
                      std::function<void()> onDismiss);

    MenuBarHintBubble* bubble() const { return bubble_; }
    // Where the placement's frame lies inside the window.
    QRect frameRect() const;
    // The bubble and its arrow, for desktops that cannot show translucent windows.
    QRegion opaqueShape() const;
    static QMargins shadowMargins();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPainterPath arrowPath() const;

    MenuBarHint::Placement placement_;
    MenuBarHintBubble* bubble_;
};

// The presenter on the desktop: the primary screen, the tray icon's geometry the app reports, real windows
// and Qt timers. Call update() after each change of the hint flag.
std::shared_ptr<MenuBarHintPresenter> makeDesktopMenuBarHint(MenuBarHintRoot root,
                                                             std::function<std::vector<Rect>()> trayIconFrames);

} // namespace orvane
