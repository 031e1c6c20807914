#pragma once

#include "OrvaneCore/Features/DictationFeature.hpp"
#include "OrvaneCore/Models/DictateButtonPlacement.hpp"
#include "OrvaneCore/Models/OrvaneSettings.hpp"
#include "OrvaneCore/Models/ScreenGeometry.hpp"
#include "OrvaneCore/Presentation/DictateButtonPanel.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// What the floating dictate button draws and decides, apart from any window system.
namespace DictateButton {

inline constexpr double side = 56;
inline constexpr Size size{side, side};
// A press that moves less than this is a click.
inline constexpr double dragThreshold = 3;

// The disc's translucent fill and the ring round it: the ring reads at 3:1 on a desktop of the disc's own
// scheme (a white page under a light disc), where the fill alone would vanish.
struct Look {
    Rgba fill;
    Rgba edge;
};
Look look(ColorScheme scheme);

// A dictation is under way: the button stops it and shows the waveform.
bool isBusy(const DictationFeature::Phase& phase);
// The tooltip and the accessible name.
std::string label(bool busy);

enum class TapResult { clearedDragMark, startListening, stopListening };
// A click; one that ends a drag only clears the mark.
TapResult tap(bool& dragged, bool busy);

// The drag has gone far enough from the press to count as one (view coordinates, y down).
bool isDrag(double dx, double dy);
// Where the button is while the pointer has moved (dx, dy) since the drag began, y growing downwards.
Point followDrag(Point anchor, double dx, double dy);

struct Screens {
    std::vector<Rect> visibleFrames; // in the desktop's screen order
    std::optional<Rect> mainVisibleFrame;
};
// Where a dropped button settles: inside the visible frame of the first screen it overlaps, else the main
// screen's, else the zero rectangle.
Point dropOrigin(Point origin, const Screens& screens);
// Where the button belongs by its stored placement.
Point initialOrigin(const DictateButtonPlacement& placement, const Screens& screens);

} // namespace DictateButton

// The side of the root the button reads and talks to.
struct DictateButtonRoot {
    std::function<OrvaneSettings()> settings;
    std::function<DictationFeature::Phase()> phase;
    std::function<void()> startListeningTapped;
    std::function<void()> stopListeningTapped;
    std::function<void(Point)> dictateButtonMoved;
};

struct DictateButtonDesktop {
    std::function<DictateButton::Screens()> screens;
    std::function<std::unique_ptr<DictateButtonPanel>()> makePanel;
};

// Shows the button while the setting is on, keeps it at its stored place and follows drags.
class DictateButtonPresenter {
public:
    DictateButtonPresenter(DictateButtonRoot root, DictateButtonDesktop desktop);

    // Applies the current settings; run after each change of them.
    void update();
    Point initialOrigin() const;
    void dragChanged(double dx, double dy);
    void dragEnded();

    bool isShown() const { return panel_ != nullptr; }
    DictateButtonPanel* panel() const { return panel_.get(); }
    const DictateButtonRoot& root() const { return root_; }

private:
    DictateButtonRoot root_;
    DictateButtonDesktop desktop_;
    std::unique_ptr<DictateButtonPanel> panel_;
    std::optional<Point> dragAnchor_;
    std::optional<Point> dragOrigin_;
};

} // namespace orvane
