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

class SolidButton : public KitButton {
public:
    explicit SolidButton(const QString& title, QWidget* parent = nullptr) : KitButton(Style::solid, title, parent) {}
    SolidButton(const QString& title, ButtonSize size, QWidget* parent = nullptr)
        : KitButton(Style::solid, title, parent, size)
    {
    }
};

class LightButton : public KitButton {
public:
    explicit LightButton(const QString& title, QWidget* parent = nullptr) : KitButton(Style::light, title, parent) {}
};

// An x that closes what it sits on, on a round disc when given one. Screen readers hear "Close".
class CloseButton : public QAbstractButton {
public:
    using ColorRole = std::function<Rgba(ColorScheme)>;
    struct Look {
        int side = 22;
        double markSize = 10;
        ColorRole mark;
        ColorRole disc; // none: the x alone
        bool dimsWhileDown = false;
    };
    explicit CloseButton(Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

} // namespace orvane
