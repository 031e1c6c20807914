#pragma once

// The tray's menu, rebuilt from the menu presenter's items.

#include "OrvaneCore/Presentation/MenuBarMenu.hpp"

#include <QMenu>

#include <functional>
#include <vector>

namespace orvane {

class TrayMenu final : public QMenu {
public:
    using Chosen = std::function<void(const MenuBarMenu::Item&)>;

    explicit TrayMenu(QWidget* parent = nullptr);

    // Replaces the actions; unchanged items keep the menu as it is.
    void setItems(std::vector<MenuBarMenu::Item> items);
    const std::vector<MenuBarMenu::Item>& items() const { return items_; }
    void onChosen(Chosen chosen) { chosen_ = std::move(chosen); }

private:
    std::vector<MenuBarMenu::Item> items_;
    Chosen chosen_;
};

} // namespace orvane
