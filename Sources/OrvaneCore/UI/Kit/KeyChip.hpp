#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

// A key cap that can light up; lighting up springs in about a tenth of a second. The widget keeps room
// around the cap for its glow, so a lit chip never paints over its neighbours' space.
class KeyChip : public QWidget {
public:
    KeyChip(QString label, double size, bool lit, QWidget* parent = nullptr);

    void setLit(bool lit);
    bool isLit() const { return lit_; }
    // The cap's own rectangle inside the widget.
    QRectF capRect() const;
    QSize sizeHint() const override;
    double glowMargin() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    double size_;
    bool lit_;
    double litness_;
    QVariantAnimation animation_;
};

} // namespace orvane
