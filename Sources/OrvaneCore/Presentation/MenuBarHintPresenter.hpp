#pragma once

#include "OrvaneCore/Models/MenuBarHintCount.hpp"
#include "OrvaneCore/Models/ScreenGeometry.hpp"
#include "OrvaneCore/Presentation/MenuBarHintPanel.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The bubble under the tray icon that tells a user who closed the window where the app went.
namespace MenuBarHint {

inline constexpr double width = 300;
inline constexpr double arrowWidth = 16;
inline constexpr double arrowHeight = 8;
inline constexpr double gapBelowAnchor = 8;
inline constexpr double fallbackHeight = 120;
inline constexpr double shownSeconds = 6;

inline constexpr const char* shortMessage = "Orvane is still here. Hold your key anywhere to dictate.";
inline constexpr const char* longMessage =
    "Orvane is still running, in the system tray of your desktop’s panel. Hold your key anywhere to dictate.";

// The short message when the bubble can point at the tray icon, the long one when it cannot.
constexpr const char* message(bool returning) { return returning ? shortMessage : longMessage; }

struct Placement {
    Rect frame; // product screen coordinates, y up
    std::optional<double> arrowOffset; // from the bubble's left edge
    // The bubble stands above an icon in a panel along the bottom, its arrow at its lower edge pointing
    // down; otherwise it hangs below the icon with the arrow on top.
    bool arrowBelow = false;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The panel's frame beside the anchor, never over it: below an icon in the upper half of the screen, above
// one in the lower half. Without an anchor it stands at the top right of the visible area, clear of the
// panels. contentHeight is the bubble measured without its arrow; the panel adds the arrow's height, so
// nothing is clipped.
Placement placement(const std::optional<Rect>& anchor, const Rect& screenFrame, const Rect& visibleFrame,
                    double contentHeight);

// The tray icon's frame among what the tray reports: an icon-sized frame (more than 4 and at most 80
// points on a side) on the screen, whether or not its panel reserves a strip. The rightmost wins.
std::optional<Rect> statusItemFrame(const Rect& screenFrame, const std::vector<Rect>& candidates);

} // namespace MenuBarHint

struct MenuBarHintRoot {
    std::function<bool()> showingMenuBarHint;
    std::function<void()> menuBarHintDismissed;
};

struct MenuBarHintDesktop {
    struct Screen {
        Rect frame;
        Rect visibleFrame;
    };
    std::function<std::optional<Screen>()> mainScreen;
    // Frames of the app's tray icon that the desktop reports (none where the tray gives no geometry).
    std::function<std::vector<Rect>()> trayIconFrames;
    // The bubble's height for a message, without its arrow.
    std::function<double(const std::string& message)> measure;
    std::function<std::unique_ptr<MenuBarHintPanel>(const MenuBarHint::Placement&, const std::string& message,
                                                    std::function<void()> onDismiss)>
        showPanel;
    // Runs the callback once after the delay unless the returned handle is dropped first.
    std::function<std::shared_ptr<void>(double seconds, std::function<void()>)> schedule;
};

class MenuBarHintPresenter : public std::enable_shared_from_this<MenuBarHintPresenter> {
public:
    static std::shared_ptr<MenuBarHintPresenter> make(MenuBarHintRoot root, MenuBarHintDesktop desktop);

    // Applies the flag; run after each change of it.
    void update();
    void dismiss();
    bool isShown() const { return panel_ != nullptr; }

private:
    MenuBarHintPresenter(MenuBarHintRoot root, MenuBarHintDesktop desktop);
    void show();

    MenuBarHintRoot root_;
    MenuBarHintDesktop desktop_;
    std::unique_ptr<MenuBarHintPanel> panel_;
    std::shared_ptr<void> timer_;
};

} // namespace orvane
