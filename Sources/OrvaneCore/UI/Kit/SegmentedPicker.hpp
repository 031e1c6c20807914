#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvane {

// One row of segments, one selected; a click asks for a segment through `choose` and the selection
// changes only when the caller sets it. Bordered: a framed well with a raised white segment and dimmed
// titles; soft: a faint track with the selection on the card fill and every title in the primary colour,
// each title centred in its share of the whole width, which takes the clicks.
class SegmentedPicker : public QWidget {
public:
    enum class Style { bordered, soft };
    SegmentedPicker(std::vector<QString> titles, std::function<void(int)> choose, QWidget* parent = nullptr,
                    Style style = Style::bordered);
    void setSelected(int index);
    int selected() const { return selected_; }
    QRectF segmentRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    // Left and Right choose the neighbouring segment.
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    // Where a segment's title sits and takes clicks.
    QRectF titleRect(int index) const;

    std::vector<QString> titles_;
    std::function<void(int)> choose_;
    Style style_;
    int selected_ = 0;
};

} // namespace orvane
