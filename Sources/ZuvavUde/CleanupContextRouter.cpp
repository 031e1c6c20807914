/*
 * Tells whether an app counts as one for prose by looking up its identifier in a fixed set. The
 * lookup lower-cases the identifier it is given but takes the set's entries as they stand, so the
 * two agree only while the entries are kept in lower case.
 */
#include "ZuvavUde/CleanupContextRouter.hpp"

#include "Base/Text.hpp"

namespace orvane {

const std::unordered_set<std::string>& CleanupContextRouter::proseBundleIDs()
{
    // Entries match whole, not by prefix: "md.obsidian" does not cover "md.obsidian.obsidian", so
    // both are listed. An entry with a capital letter would never be found.
    static const std::unordered_set<std::string> ids{
        "com.apple.mobilesms",
        "com.apple.mail",
        "com.apple.notes",
        "com.apple.textedit",
        "com.apple.iwork.pages",
        "com.tinyspeck.slackmacgap",
        "com.hnc.discord",
        "ru.keepcoder.telegram",
        "net.whatsapp.whatsapp",
        "com.microsoft.word",
        "com.microsoft.outlook",
        "notion.id",
        "md.obsidian",
        "net.shinyfrog.bear",
        "com.lukilabs.lukiapp",
        // The same kinds of app on a Linux desktop, by desktop-entry id: mail, notes and text
        // editors, chat, and the word processor.
        "thunderbird",
        "org.mozilla.thunderbird",
        "org.gnome.evolution",
        "org.gnome.geary",
        "org.kde.kmail2",
        "org.gnome.notes",
        "org.gnome.texteditor",
        "org.gnome.gedit",
        "org.kde.kwrite",
        "org.xfce.mousepad",
        "libreoffice-writer",
        "org.libreoffice.libreoffice.writer",
        "slack",
        "com.slack.slack",
        "discord",
        "com.discordapp.discord",
        "org.telegram.desktop",
        "telegram-desktop",
        "signal-desktop",
        "org.signal.signal",
        "obsidian",
        "md.obsidian.obsidian",
    };
    return ids;
}

bool CleanupContextRouter::isProse(const std::optional<std::string>& bundleID)
{
    if (!bundleID)
        return false;
    // "com.apple.TextEdit" is looked up as "com.apple.textedit" and found.
    return proseBundleIDs().contains(text::lowercased(*bundleID));
}

} // namespace orvane
