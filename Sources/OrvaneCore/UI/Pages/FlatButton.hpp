#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QBoxLayout;

namespace orvane::pages {

// A flat button that holds its own layout of labels; the whole rectangle takes clicks. It draws a rounded
// background while selected (or hovered, when asked) and takes keyboard focus with a focus ring.
class FlatButton : public QAbstractButton {
public:
    FlatButton(QString accessibleName, double radius = 9, QWidget* parent = nullptr);
    QBoxLayout* contentLayout() const { return layout_; }
    void setSelectedFill(ColorRole fill) { selected_ = std::move(fill); update(); }
    void setHoverFill(ColorRole fill) { hover_ = std::move(fill); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QBoxLayout* layout_;
    ColorRole selected_;
    ColorRole hover_;
    double radius_;
    bool hovering_ = false;
};

} // namespace orvane::pages
