/*
 * Finds an app's Edit menu by its visible title, then the Paste item in it, and presses that item.
 * The walk goes from the menu bar down through accessibility children, and matches compares each
 * name with the title lists.
 */
#include "InsertionKit/MenuPaste.hpp"

#include "Base/Text.hpp"

#include <algorithm>

namespace orvane {

namespace {

// Menus are short; this only bounds a broken tree.
constexpr std::size_t menuLimit = 200;

} // namespace

const std::vector<std::string>& MenuPaste::editTitles()
{
    static const std::vector<std::string> titles{"Edit", "Édition", "Bearbeiten", "Editar",
                                                 "Modifica", "編集", "편집", "编辑"};
    return titles;
}

const std::vector<std::string>& MenuPaste::pasteTitles()
{
    static const std::vector<std::string> titles{"Paste", "Coller", "Einfügen", "Pegar",
                                                 "Incolla", "貼り付け", "붙여넣기", "粘贴"};
    return titles;
}

bool MenuPaste::matches(std::string_view title, const std::vector<std::string>& titles)
{
    // Both sides are lower-cased and compared whole: " PASTE " matches "Paste", but "Paste
    // Special" does not.
    auto wanted = text::lowercased(text::trimmedBlanks(title));
    return std::any_of(titles.begin(), titles.end(),
                       [&](const std::string& entry) { return text::lowercased(entry) == wanted; });
}

bool MenuPaste::press(Accessibility& ax, std::int32_t processID)
{
    auto menuBar = ax.menuBar(processID);
    if (!menuBar)
        return false;
    auto barItems = ax.children(menuBar, menuLimit);
    if (!barItems)
        return false;
    for (const auto& barItem : *barItems) {
        auto title = ax.name(barItem);
        // A matching title does not commit the search: if this item has no readable menu or no
        // Paste entry, the remaining bar items are still tried.
        if (!title || !matches(*title, editTitles()))
            continue;
        // A toolkit either nests the menu under a menu-bar item, or makes the bar's child the menu itself.
        std::optional<std::vector<Accessible>> items;
        if (ax.role(barItem) == AccessibleRole::menu) {
            items = ax.children(barItem, menuLimit);
        } else {
            // Only the first child is used as the menu, so one is all that is asked for.
            auto menus = ax.children(barItem, 1);
            if (!menus || menus->empty())
                continue;
            items = ax.children(menus->front(), menuLimit);
        }
        if (!items)
            continue;
        for (const auto& item : *items) {
            auto itemTitle = ax.name(item);
            if (!itemTitle || !matches(*itemTitle, pasteTitles()))
                continue;
            if (ax.isEnabled(item) == false)
                return false;
            // The first matching item settles the call, so a failed press is not tried again on
            // another item.
            return ax.press(item);
        }
    }
    return false;
}

} // namespace orvane
