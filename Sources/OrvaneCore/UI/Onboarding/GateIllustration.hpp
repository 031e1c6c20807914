#pragma once

// The picture under a permission page: the app moved into its install folder, the check Orvane makes, or
// the accessibility switch turning on. Pictures only: they take no input and are hidden from assistive
// technologies.

#include "OrvaneCore/Models/OnboardingGate.hpp"

#include <QVariantAnimation>
#include <QWidget>

namespace orvane::setup {

class GateIllustration : public QWidget {
public:
    GateIllustration(OnboardingGate gate, bool animated, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The moment of the motion, 0…1; without motion the finished (or resting) picture.
    double phase() const { return phase_; }
    void setPhase(double phase);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintDrag(QPainter& p, const QRectF& card);
    void paintDialog(QPainter& p, const QRectF& card);
    void paintToggle(QPainter& p, const QRectF& card);
    QRectF cardRect() const;

    OnboardingGate gate_;
    double phase_;
    QVariantAnimation animation_;
};

} // namespace orvane::setup
