#pragma once

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string_view>

class QVBoxLayout;

namespace orvane::setup {

// A card with room for its own soft shadow around it; content goes in contentLayout().
class ShadowCard : public QWidget {
public:
    static constexpr int shadowMargin = 30;
    ShadowCard(double radius, double shadowOpacity, double shadowRadius, double shadowDy, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return layout_; }
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius_, shadowOpacity_, shadowRadius_, shadowDy_;
    QVBoxLayout* layout_;
};

} // namespace orvane::setup
