#pragma once

// Pieces the crash notice and the feedback sheet share: their header and warning lines, and the
// dimmed backdrop that holds one of them over a window.

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QWidget>

#include <functional>

namespace orvane {

namespace sheet {

inline constexpr Rgba orange{1.0, 0.584, 0.0, 1};

// Small capitals over a group: 10 pt semibold, tracked, in the tertiary colour.
QWidget* eyebrow(const char* text, QWidget* parent);
// The warning triangle (outlined or filled) and an orange line of 11 pt text.
QWidget* warningLine(const char* text, bool filled, QWidget* parent);
// Layouts keep the heights they measured for each width; after a group inside `root` grew, shrank
// or was hidden, every widget from `from` up to `root` is measured afresh.
void remeasure(QWidget* from, QWidget* root);

} // namespace sheet

// Covers its host window with a veil of black at veilOpacity and holds one card in the middle, with
// the card's shadow. A click on the veil, outside the card, calls onVeilClicked when given. While it shows, Tab moves
// between the card's controls only, so the keyboard stays on the sheet as on a modal window.
class SheetBackdrop : public QWidget {
public:
    struct Shadow {
        double radius = 30;
        double offsetDown = 10;
        double opacity = 0.18;
    };
    SheetBackdrop(QWidget* host, QWidget* card, double veilOpacity, Shadow shadow,
                  std::function<void()> onVeilClicked = {});

    QWidget* card() const { return card_; }
    // Centres the card at the size its content needs for its width.
    void layOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QWidget* card_;
    double veilOpacity_;
    Shadow shadow_;
    std::function<void()> onVeilClicked_;
};

} // namespace orvane
