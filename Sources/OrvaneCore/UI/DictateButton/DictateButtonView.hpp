#pragma once

#include "OrvaneCore/Presentation/DictateButtonPresenter.hpp"

#include <QAbstractButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvane {

// The round button itself: a translucent disc with the microphone, or the live waveform while a dictation
// runs. A click starts or stops dictation; a press that moves 3 points or more drags the button instead.
class DictateButtonView : public QAbstractButton {
public:
    struct Callbacks {
        std::function<void(double dx, double dy)> onDrag; // since the drag began, y growing downwards
        std::function<void()> onDragEnded;
    };

    DictateButtonView(const DictateButtonRoot& root, Callbacks callbacks, QWidget* parent = nullptr);

    // Follows the dictation phase: symbol, tooltip and what a click sends.
    void refresh();
    bool isBusy() const { return busy_; }
    bool dragged() const { return dragged_; }
    // The disc inside the widget, which leaves room for its shadow.
    QRectF discRect() const;
    static QMargins shadowMargins();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void tap();

    const DictateButtonRoot& root_;
    Callbacks callbacks_;
    bool busy_ = false;
    bool dragged_ = false;
    bool dragging_ = false;
    std::optional<QPointF> pressGlobal_;
    QTimer frames_;
};

} // namespace orvane
