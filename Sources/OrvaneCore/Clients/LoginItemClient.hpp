#pragma once

// Starting the app when the user logs in: an XDG autostart entry of our own.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct LoginItemClient {
    // Whether the app starts at login.
    std::function<bool()> isEnabled = unimplemented<bool>("LoginItemClient.isEnabled", false);
    // Registers or unregisters the app; answers whether the change took effect.
    std::function<bool(bool enabled)> setEnabled = unimplemented<bool>("LoginItemClient.setEnabled", false);

    // Changes nothing and says so.
    static LoginItemClient unavailable()
    {
        return {.isEnabled = [] { return false; }, .setEnabled = [](bool) { return false; }};
    }

    // The entry "orvane-dazav.desktop" in $XDG_CONFIG_HOME/autostart (else ~/.config/autostart),
    // starting the running executable.
    static LoginItemClient live();
    // The entry at this place, starting this program.
    static LoginItemClient autostartEntry(std::filesystem::path entry, std::filesystem::path program);

    static constexpr std::string_view entryName = "orvane-dazav.desktop";
    // The entry's text; nothing for a program path a desktop entry cannot carry.
    static std::optional<std::string> entryText(const std::filesystem::path& program);
    // Whether an entry's text starts the app: a desktop entry neither hidden nor switched off.
    static bool entryStartsApp(std::string_view text);
};

template <>
struct DependencyKey<LoginItemClient> {
    static LoginItemClient liveValue() { return LoginItemClient::live(); }
    static LoginItemClient previewValue() { return LoginItemClient::live(); }
    static LoginItemClient testValue() { return LoginItemClient{}; }
};

} // namespace orvane
