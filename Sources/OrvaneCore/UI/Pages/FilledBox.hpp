#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::pages {

// A widget painted as a rounded box in a fill (and an optional border) chosen per scheme.
class FilledBox : public QWidget {
public:
    FilledBox(ColorRole fill, double radius, ColorRole border = {}, QWidget* parent = nullptr);
    void setFill(ColorRole fill);
    void setGradient(Rgba from, Rgba to);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorRole fill_;
    ColorRole border_;
    double radius_;
    bool gradient_ = false;
    Rgba from_, to_;
};

} // namespace orvane::pages
