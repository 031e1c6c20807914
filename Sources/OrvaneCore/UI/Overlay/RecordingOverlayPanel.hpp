#pragma once

// The recording overlay's window: a frameless capsule that never takes focus, lets every click
// through and stays above other windows on every desktop. It draws what RecordingOverlay says.

#include "OrvaneCore/Presentation/RecordingOverlay.hpp"

#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class RecordingOverlayPanel final : public QWidget {
public:
    // Seconds since the reference date; the waveform and shimmer are functions of it.
    using TimeSource = std::function<double()>;

    explicit RecordingOverlayPanel(QWidget* parent = nullptr);

    void setContent(std::optional<RecordingOverlay::Content> content);
    const std::optional<RecordingOverlay::Content>& content() const { return content_; }
    void setDark(bool dark);
    // Without a compositor the capsule is drawn opaque and the window is cut to its shape.
    void setTranslucent(bool translucent);
    void setTimeSource(TimeSource time);

    // The panel's size for the content: the capsule and its shadow margin.
    QSize sizeHint() const override;
    // Sizes the panel and centres it on the visible frame (desktop coordinates) of the screen.
    void place(const QRect& visibleFrame, double primaryHeight);

    // One frame at the given time, as the timer would draw it.
    void paintFrame(QPainter& painter, double time);

    static double referenceSeconds();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        std::vector<QString> lines;
        double textWidth = 0;
        double textHeight = 0;
        QSizeF leading;
        QSizeF capsule;
    };
    // Measured once per content: wrapping and shaping the text is the costly part of a frame.
    const Layout& layout() const;
    // The text lines drawn once in one colour, at the given pixel ratio.
    QImage textImage(const Layout& layout, const QColor& colour, double pixelRatio) const;
    QFont textFont() const;
    void paintLeading(QPainter& painter, const QRectF& box, double time) const;
    void paintText(QPainter& painter, const Layout& layout, const QPointF& origin, double time) const;
    void paintShadow(QPainter& painter, const QRectF& capsule);
    void updateTimer();
    void updateMask();

    std::optional<RecordingOverlay::Content> content_;
    bool dark_ = false;
    bool translucent_ = true;
    TimeSource time_;
    QTimer frameTimer_;
    // Where the capsule sits in the window, its shadow margin included: a window never shrinks while it
    // shows (a shrinking window shows a stale, wider copy of its last frame for a moment on many desktops),
    // so a smaller capsule stands centred on the bottom of the window it had.
    QRectF capsuleRect() const;
    QPoint contentOffset_;
    QPixmap shadowCache_;
    QSize shadowCacheSize_;
    QRectF shadowCacheCapsule_;
    mutable std::optional<Layout> layout_;
    struct TextCache {
        QImage base;
        QImage highlight;
        double pixelRatio = 0;
        bool dark = false;
    };
    mutable std::optional<TextCache> text_;
};

} // namespace orvane
