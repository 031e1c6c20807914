#pragma once

#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/Presentation/MenuBarMenu.hpp"
#include "OrvaneCore/UI/Menu/TrayMenu.hpp"

#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// What the shell does for an item chosen in the tray's menu, in this order: bring the main window
// forward, send the root its action, ask the updater, quit.
struct TrayResponse {
    bool opensMainWindow = false;
    std::optional<AppFeature::Action> action = {};
    bool checksForUpdates = false;
    bool quits = false;
    bool operator==(const TrayResponse&) const = default;
};

// The tray icon follows the menu status (drawn to read on any panel); its menu is rebuilt from the presenter's items and opens
// with a fresh permissions snapshot.
class TrayPresenter final : public QObject {
public:
    // Where the menu's choices go.
    struct Shell {
        std::function<void(AppFeature::Action)> send;
        std::function<void()> openMainWindow;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
    };
    explicit TrayPresenter(Shell shell);

    // The menu's inputs for the root's state.
    static MenuBarMenu::Inputs inputs(const AppFeature::State& state, bool canCheckForUpdates);
    static TrayResponse respond(const MenuBarMenu::Item& item);

    // False where the desktop has no tray; the main window then carries the menu.
    bool isTrayAvailable() const { return tray_ != nullptr; }
    void update(const MenuBarMenu::Inputs& inputs);
    TrayMenu& menu() { return menu_; }
    // Where the tray icon sits, in product coordinates: nothing where the desktop has no tray or
    // its tray reports no geometry.
    std::vector<Rect> iconFrames() const;

private:
    void perform(const TrayResponse& response) const;

    Shell shell_;
    TrayMenu menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::optional<MenuBarMenu::Status> status_;
};

} // namespace orvane
