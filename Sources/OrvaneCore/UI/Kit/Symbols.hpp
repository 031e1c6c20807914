#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

class QPainter;

namespace orvane::kit {

// Regular: the setup's symbols and the kit's marks (xmark, arrow.right, mic.fill). Light: the thinner line
// symbols of the pages' sidebar and rows, and the sheets' checkmark circle and warning triangles. A name drawn
// in one weight only is drawn in that weight.
enum class SymbolWeight { regular, light };

// Paints the named desktop symbol around `centre`, at the font size it stands in for, in one colour.
void paintSymbol(QPainter& painter, std::string_view name, const QPointF& centre, double size, const QColor& color,
                 SymbolWeight weight = SymbolWeight::regular);

// A symbol centred in a fixed square, in a colour chosen from the scheme at each paint; clicks go through it.
class SymbolView : public QWidget {
public:
    using ColorRole = std::function<Rgba(ColorScheme)>;
    SymbolView(std::string name, double size, ColorRole color, SymbolWeight weight, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string name_;
    double size_;
    ColorRole color_;
    SymbolWeight weight_;
};

} // namespace orvane::kit
