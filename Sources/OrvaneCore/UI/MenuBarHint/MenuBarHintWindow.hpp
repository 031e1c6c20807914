#pragma once

#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintBubble.hpp"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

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

} // namespace orvane
