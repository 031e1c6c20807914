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

// A one-pixel line across its layout (down it when vertical), in the card border's colour unless given another.
class Divider : public QWidget {
public:
    using ColorRole = std::function<Rgba(ColorScheme)>;
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, ColorRole color = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorRole color_;
};

} // namespace orvane
