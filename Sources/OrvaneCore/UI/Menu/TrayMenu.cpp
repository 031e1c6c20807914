/*
 * Turns the presenter's item list into menu actions. setItems stores the list and rebuilds the
 * menu from it, and a triggered button looks its item up again by index and hands it to the chosen
 * callback.
 */
#include "OrvaneCore/UI/Menu/TrayMenu.hpp"

#include "OrvaneCore/UI/Kit/KitStyle.hpp"

#include <QAction>

namespace orvane {

TrayMenu::TrayMenu(QWidget* parent) : QMenu(parent) {}

void TrayMenu::setItems(std::vector<MenuBarMenu::Item> items)
{
    // Leaves an unchanged menu alone, so its actions survive repeated updates.
    if (items == items_) return;
    items_ = std::move(items);
    clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (item.kind == MenuBarMenu::Item::Kind::separator) {
            addSeparator();
            continue;
        }
        // Outside text (dictations, permission titles) is plain text: no mnemonic, no markup.
        QString title = QString::fromStdString(item.title);
        // A single ampersand would mark a mnemonic; doubled, it shows as itself.
        title.replace('&', "&&");
        QAction* action = addAction(title);
        if (item.kind == MenuBarMenu::Item::Kind::text)
            kit::markMenuText(action, item.dimmed);
        else
            action->setEnabled(item.enabled);
        if (!item.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
            action->setShortcutVisibleInContextMenu(true);
        }
        if (item.kind == MenuBarMenu::Item::Kind::button) {
            // The callback is read at the click, so it may be set after the items.
            connect(action, &QAction::triggered, this, [this, i] {
                if (chosen_ && i < items_.size()) chosen_(items_[i]);
            });
        }
    }
}

} // namespace orvane
