#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>

#include <functional>

namespace orvane {

// An x that closes what it sits on, on a round disc when given one. Screen readers hear "Close".
class CloseButton : public QAbstractButton {
public:
    using ColorRole = std::function<Rgba(ColorScheme)>;
    struct Look {
        int side = 22;
        double markSize = 10;
        ColorRole mark;
        ColorRole disc; // none: the x alone
        bool dimsWhileDown = false;
    };
    explicit CloseButton(Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

} // namespace orvane
