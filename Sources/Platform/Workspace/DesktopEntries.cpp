/*
 * Looks up installed desktop entries through GIO and copies what the workspace needs into plain
 * strings. An entry is found by its id, or by a scan over the installed apps for a window's class
 * and instance. Both ways end in describe, whose result does not depend on the GIO object, so that
 * object can be released on return.
 */
#include "Platform/Workspace/DesktopEntries.hpp"

#include <gio/gdesktopappinfo.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace orvane::desktop {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoRef = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

// Owns the list GIO hands over together with the reference on each app in it.
struct AppInfoList {
    GList* list;
    ~AppInfoList() { g_list_free_full(list, g_object_unref); }
};

std::string withoutSuffix(std::string_view id)
{
    constexpr std::string_view suffix = ".desktop";
    // The id must be longer than the suffix, so a bare ".desktop" does not become an empty id.
    if (id.size() > suffix.size() && id.substr(id.size() - suffix.size()) == suffix)
        id.remove_suffix(suffix.size());
    return std::string(id);
}

std::string lowercasedASCII(std::string s)
{
    // Only A to Z change ('A', 65, becomes 97), so UTF-8 bytes pass through and the locale plays
    // no part.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

std::vector<std::string> splitCategories(const char* categories)
{
    std::vector<std::string> result;
    if (!categories)
        return result;
    std::string_view rest(categories);
    // "GTK;Utility;" gives "GTK" and "Utility": the closing semicolon leaves nothing to scan, and
    // empty pieces are skipped.
    while (!rest.empty()) {
        auto end = rest.find(';');
        auto piece = rest.substr(0, end);
        if (!piece.empty())
            result.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return result;
}

DesktopEntry describe(GDesktopAppInfo* info)
{
    DesktopEntry entry;
    const char* id = g_app_info_get_id(G_APP_INFO(info));
    entry.id = withoutSuffix(id ? id : "");
    const char* name = g_app_info_get_name(G_APP_INFO(info));
    entry.name = name ? name : "";
    entry.categories = splitCategories(g_desktop_app_info_get_categories(info));
    return entry;
}

} // namespace

std::optional<DesktopEntry> entryWithID(const std::string& id)
{
    if (id.empty())
        return std::nullopt;
    AppInfoRef info(g_desktop_app_info_new((withoutSuffix(id) + ".desktop").c_str()));
    if (!info)
        return std::nullopt;
    return describe(info.get());
}

std::optional<DesktopEntry> entryForWindowClass(const std::string& instance, const std::string& className)
{
    if (instance.empty() && className.empty())
        return std::nullopt;
    AppInfoList all{g_app_info_get_all()};
    GDesktopAppInfo* byFileName = nullptr;
    for (GList* item = all.list; item; item = item->next) {
        if (!G_IS_DESKTOP_APP_INFO(item->data))
            continue;
        auto* info = G_DESKTOP_APP_INFO(item->data);
        const char* wmClass = g_desktop_app_info_get_startup_wm_class(info);
        // A StartupWMClass match ends the scan at once, while a file-name match is only
        // remembered, since a later app may still match by class.
        if (wmClass && (className == wmClass || instance == wmClass))
            return describe(info);
        const char* id = g_app_info_get_id(G_APP_INFO(info));
        if (!byFileName && id) {
            auto base = lowercasedASCII(withoutSuffix(id));
            // Borrowed from `all`, which lives until the describe call below has copied the
            // strings.
            if (base == lowercasedASCII(className) || base == lowercasedASCII(instance))
                byFileName = info;
        }
    }
    if (byFileName)
        return describe(byFileName);
    return std::nullopt;
}

} // namespace orvane::desktop
