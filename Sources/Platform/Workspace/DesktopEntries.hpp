#pragma once

// Desktop-entry lookup through GIO, for the Linux workspace.

#include <optional>
#include <string>
#include <vector>

namespace orvane::desktop {

struct DesktopEntry {
    std::string id; // without ".desktop"
    std::string name;
    std::vector<std::string> categories;
};

// The entry with that id (with or without ".desktop").
std::optional<DesktopEntry> entryWithID(const std::string& id);
// The entry whose StartupWMClass equals the window's class or instance, else whose file name
// (without ".desktop", ignoring case) equals one of them.
std::optional<DesktopEntry> entryForWindowClass(const std::string& instance, const std::string& className);

} // namespace orvane::desktop
