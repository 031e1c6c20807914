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

// The maker's mark, drawn to fill whatever square the widget is given.
class HalvickMark : public QWidget {
public:
    explicit HalvickMark(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace orvane
