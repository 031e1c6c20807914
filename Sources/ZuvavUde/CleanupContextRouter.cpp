#include "ZuvavUde/CleanupContextRouter.hpp"

#include "Base/Text.hpp"

namespace orvane {

const std::unordered_set<std::string>& CleanupContextRouter::proseBundleIDs()
{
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
    };
    return ids;
}

bool CleanupContextRouter::isProse(const std::optional<std::string>& bundleID)
{
    if (!bundleID)
        return false;
    return proseBundleIDs().contains(text::lowercased(*bundleID));
}

} // namespace orvane
