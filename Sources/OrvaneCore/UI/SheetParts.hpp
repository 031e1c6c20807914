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
// the card's shadow and a hairline round it. A click on the veil, outside the card, calls onVeilClicked when
// given. While it shows, the keyboard stays on the sheet as on a modal window: the focus moves into the card,
// Tab moves between the card's controls only, and Escape calls onEscape. A card wider or taller than the
// window shrinks to it, down to its minimum size; its own layout scrolls what no longer fits.
class SheetBackdrop : public QWidget {
public:
    struct Shadow {
        double radius = 30;
        double offsetDown = 10;
        double opacity = 0.18;
    };
    static constexpr int margin = 12; // kept free round a card that fills its window

    SheetBackdrop(QWidget* host, QWidget* card, double veilOpacity, Shadow shadow,
                  std::function<void()> onVeilClicked = {}, std::function<void()> onEscape = {});

    QWidget* card() const { return card_; }
    // Centres the card at the size its content needs for its width.
    void layOut();
    // The card's size in a window of the given size: its preferred size where there is room, less where
    // there is not, never below its minimum.
    static QSize cardSize(QSize preferred, QSize minimum, QSize room);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    // The sheet that takes the keyboard is the top one of those that show.
    bool isFrontmost() const;
    void takeFocus();

    QWidget* card_;
    double veilOpacity_;
    Shadow shadow_;
    std::function<void()> onVeilClicked_;
    std::function<void()> onEscape_;
};

} // namespace orvane
