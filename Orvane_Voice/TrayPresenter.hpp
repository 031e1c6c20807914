#pragma once

#include "OrvaneCore/Presentation/MenuBarMenu.hpp"
#include "OrvaneCore/UI/Menu/TrayMenu.hpp"

#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// The tray icon follows the menu status (drawn to read on any panel); its menu is rebuilt from the presenter's items and opens
// with a fresh permissions snapshot.
class TrayPresenter final : public QObject {
public:
    TrayPresenter(std::function<void(const MenuBarMenu::Item&)> chosen, std::function<void()> opened);

    // False where the desktop has no tray; the main window then carries the menu.
    bool isTrayAvailable() const { return tray_ != nullptr; }
    void update(const MenuBarMenu::Inputs& inputs);
    TrayMenu& menu() { return menu_; }
    // Where the tray icon sits, in product coordinates: nothing where the desktop has no tray or
    // its tray reports no geometry.
    std::vector<Rect> iconFrames() const;

private:
    TrayMenu menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::optional<MenuBarMenu::Status> status_;
};

} // namespace orvane
