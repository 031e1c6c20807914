#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvane {

// A small ring with a turning arc, turning while it is shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace orvane
