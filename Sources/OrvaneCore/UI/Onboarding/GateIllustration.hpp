#pragma once

// The picture under a permission page: the app moved into its install folder, or what Orvane checks and
// switches on for a permission, each item ticked in turn. Pictures only: they take no input and are
// hidden from assistive technologies.

#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Models/OnboardingGate.hpp"

#include <QVariantAnimation>
#include <QWidget>

namespace orvane::setup {

class GateIllustration : public QWidget {
public:
    // The location picture names where this copy runs from.
    GateIllustration(OnboardingGate gate, bool animated, InstallLocation location = InstallLocation::elsewhere,
                     QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The moment of the motion, 0…1; without motion the drag's end, or a list with nothing ticked.
    double phase() const { return phase_; }
    void setPhase(double phase);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintDrag(QPainter& p, const QRectF& card);
    void paintChecklist(QPainter& p, const QRectF& card);
    QRectF cardRect() const;

    OnboardingGate gate_;
    InstallLocation location_;
    double phase_;
    QVariantAnimation animation_;
};

} // namespace orvane::setup
