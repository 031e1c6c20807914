#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>

#include <functional>

namespace orvane {

// The two button styles: the solid accent button for primary actions, the light one on the dark hero.
class KitButton : public QAbstractButton {
public:
    enum class Style { solid, light };
    KitButton(Style style, const QString& title, QWidget* parent = nullptr, ButtonSize size = ButtonSize::regular);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    ButtonLook look() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Style style_;
    ButtonSize size_;
};

} // namespace orvane
