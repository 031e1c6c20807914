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

// The floating panel that holds the view, placed by the presenter in product coordinates.
class DictateButtonWindow : public DictateButtonPanel {
public:
    DictateButtonWindow(const DictateButtonRoot& root, DictateButtonView::Callbacks callbacks);
    ~DictateButtonWindow() override;

    Point origin() const override;
    void setOrigin(Point origin) override;
    void orderFront() override;
    void orderOut() override;

    DictateButtonView* view() const { return view_; }
    QWidget* window() const;

private:
    DictateButtonView* view_;
};

// The presenter with the desktop's screens and real windows; keep one for the life of the app and call
// update() after each settings change, refresh() after each change of the dictation phase.
class DesktopDictateButton {
public:
    explicit DesktopDictateButton(DictateButtonRoot root);
    // The view holds on to this object's root, so it stays where it was made.
    DesktopDictateButton(const DesktopDictateButton&) = delete;
    DesktopDictateButton& operator=(const DesktopDictateButton&) = delete;
    void update() { presenter_->update(); }
    void refresh();
    DictateButtonPresenter& presenter() { return *presenter_; }
    DictateButtonWindow* window() const;

private:
    DictateButtonRoot root_;
    std::unique_ptr<DictateButtonPresenter> presenter_;
};

} // namespace orvane
