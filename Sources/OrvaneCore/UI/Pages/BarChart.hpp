#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::pages {

// Bars aligned to the bottom, sharing the width; each with a tooltip, and its day under it.
class BarChart : public QWidget {
public:
    BarChart(std::vector<ChartBar> bars, double height, double spacing, bool tooltips, QWidget* parent = nullptr);
    const std::vector<ChartBar>& bars() const { return bars_; }
    const std::vector<std::string>& labels() const { return labels_; }
    static constexpr int labelHeight = 16;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;

private:
    int barAt(QPoint point) const;
    std::vector<ChartBar> bars_;
    std::vector<std::string> labels_;
    double height_;
    double spacing_;
    bool tooltips_;
};

} // namespace orvane::pages
