/*
 * Shows a sound level as a row of bars: setLevel() takes each new level, and the only state held
 * in between is the number of bars lit.
 */
#pragma once

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string_view>

namespace orvane::setup {

// Sixteen bars lit by the square root of the level.
class LevelMeter : public QWidget {
public:
    explicit LevelMeter(QWidget* parent = nullptr);
    void setLevel(float level);
    int litBars() const { return lit_; }
    QSize sizeHint() const override { return {280, 34}; }
    // At least 16 * 10 + 16 = 176 points wide, against the 280 it prefers.
    QSize minimumSizeHint() const override { return {16 * 10 + 16, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int lit_ = 0;
};

} // namespace orvane::setup
