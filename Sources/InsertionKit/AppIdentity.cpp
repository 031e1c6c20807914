/*
 * Classifies a desktop app from its entry's categories, its desktop id and its window class. The
 * categories are translated through an ordered table, while terminals are also recognised by two
 * lists of known names. Building a TargetApp combines both: the table is asked first, and the
 * terminal check only fills in a category the table could not give.
 */
#include "InsertionKit/AppIdentity.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace orvane {

namespace {

// Most specific first: an entry listing "Development;TextEditor;" is a developer tool.
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> categoryTable{{
    {"TerminalEmulator", "public.app-category.developer-tools"},
    {"IDE", "public.app-category.developer-tools"},
    {"Development", "public.app-category.developer-tools"},
    {"Game", "public.app-category.games"},
    {"Chat", "public.app-category.social-networking"},
    {"InstantMessaging", "public.app-category.social-networking"},
    {"IRCClient", "public.app-category.social-networking"},
    {"VideoConference", "public.app-category.business"},
    {"Telephony", "public.app-category.business"},
    {"ProjectManagement", "public.app-category.business"},
    {"Email", "public.app-category.productivity"},
    {"WordProcessor", "public.app-category.productivity"},
    {"Spreadsheet", "public.app-category.productivity"},
    {"Presentation", "public.app-category.productivity"},
    {"Calendar", "public.app-category.productivity"},
    {"ContactManagement", "public.app-category.productivity"},
    {"Office", "public.app-category.productivity"},
    {"WebBrowser", "public.app-category.productivity"},
    {"TextEditor", "public.app-category.productivity"},
    {"News", "public.app-category.news"},
    {"Feed", "public.app-category.news"},
    {"Dictionary", "public.app-category.reference"},
    {"Documentation", "public.app-category.reference"},
    {"Education", "public.app-category.education"},
    {"Science", "public.app-category.education"},
    {"Finance", "public.app-category.finance"},
    {"Photography", "public.app-category.photography"},
    {"Graphics", "public.app-category.graphics-design"},
    {"Music", "public.app-category.music"},
    {"Audio", "public.app-category.music"},
    {"Video", "public.app-category.video"},
    {"Utility", "public.app-category.utilities"},
    {"System", "public.app-category.utilities"},
}};

// Window classes of terminals whose desktop entry may be missing or not say so.
constexpr std::array<std::string_view, 17> terminalClasses{
    "xterm", "uxterm", "urxvt", "rxvt", "gnome-terminal-server", "gnome-terminal", "konsole", "kitty", "alacritty",
    "foot", "tilix", "xfce4-terminal", "terminator", "lxterminal", "qterminal", "st", "st-256color",
};

// Desktop-entry ids of the common terminals, lower-cased, for entries that leave the category out.
constexpr std::array<std::string_view, 16> terminalDesktopIDs{
    "org.gnome.terminal", "org.gnome.console", "org.kde.konsole", "xfce4-terminal", "debian-xterm",
    "debian-uxterm", "xterm", "kitty", "alacritty", "org.wezfurlong.wezterm", "foot", "com.gexperts.tilix",
    "terminator", "lxterminal", "mate-terminal", "io.elementary.terminal",
};

// The whole name must match after lower-casing, so "XTerm" is found as "xterm". A substring test
// would let the short entry "st" claim any class that merely contains those letters.
bool isTerminalClass(const std::string& name)
{
    auto lower = text::lowercased(name);
    return std::find(terminalClasses.begin(), terminalClasses.end(), lower) != terminalClasses.end();
}

// The list is stored in lower case, so the id must be lowered before the search:
// "org.gnome.Terminal" matches "org.gnome.terminal". An app without an id is not a terminal by
// this test.
bool isTerminalDesktopID(const std::optional<std::string>& id)
{
    if (!id)
        return false;
    auto lower = text::lowercased(*id);
    return std::find(terminalDesktopIDs.begin(), terminalDesktopIDs.end(), lower) != terminalDesktopIDs.end();
}

} // namespace

std::optional<std::string> AppIdentity::appCategory(const std::vector<std::string>& desktopCategories)
{
    // The outer loop runs over the table, so its row order decides and the entry's own order does
    // not matter. For "TextEditor;Development;" the Development row comes first and gives
    // developer tools. Swapping the loops would give productivity instead.
    for (const auto& [desktop, product] : categoryTable)
        if (std::find(desktopCategories.begin(), desktopCategories.end(), desktop) != desktopCategories.end())
            return std::string(product);
    return std::nullopt;
}

bool AppIdentity::isTerminalEmulator(const WorkspaceApp& app)
{
    if (std::find(app.categories.begin(), app.categories.end(), "TerminalEmulator") != app.categories.end())
        return true;
    // One match is enough. X11 gives a window both an instance and a class name, and either may
    // carry the known one.
    return isTerminalDesktopID(app.desktopID) || isTerminalClass(app.wmClass) || isTerminalClass(app.wmInstance);
}

TargetApp AppIdentity::targetApp(const WorkspaceApp& app)
{
    // Only an empty result is filled in below. With the categories {"Utility"} and the class
    // "kitty" the app keeps the utilities category, though isTerminalEmulator still says true. An
    // entry listing TerminalEmulator already hits the first row, so the fallback serves terminals
    // known by id or class.
    auto category = appCategory(app.categories);
    // A terminal known by its window class alone is a developer tool all the same.
    if (!category && isTerminalEmulator(app))
        category = "public.app-category.developer-tools";
    // The desktop id goes out in its original spelling; lower-casing served only the list
    // searches.
    return TargetApp{app.desktopID, app.name, app.processID, std::move(category)};
}

} // namespace orvane
