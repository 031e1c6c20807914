/*
 * Paints an accent pill with a hand symbol and its text, moved up and down by a looping animation,
 * and lets mouse events pass through.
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

// A bobbing label that says where to act.
class PointingCue : public QWidget {
public:
    PointingCue(const QString& text, bool animated, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    // Runs between 0 and 1, and stays 0 without animation.
    double nudge_ = 0;
    QVariantAnimation animation_;
};

} // namespace orvane::setup
