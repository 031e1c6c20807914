#pragma once

// Opens the desktop's settings where a permission is granted.

#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct OpenSettingsPaneClient {
    std::function<void(PermissionAdvisory::SettingsPane)> open = unimplemented<void>("OpenSettingsPaneClient.open");

    static OpenSettingsPaneClient inert()
    {
        return {.open = [](PermissionAdvisory::SettingsPane) {}};
    }

    // Starts the desktop's own settings program at the pane's page, without a shell; where no such
    // program is installed, calls openOwnSettings (when given) so the user lands in ours.
    static OpenSettingsPaneClient live(std::function<void()> openOwnSettings = {});

    // The argument vector that opens the pane, the first installed program of the known desktops;
    // nothing when none is installed or the pane has no page there.
    static std::optional<std::vector<std::string>> command(PermissionAdvisory::SettingsPane pane,
                                                           const std::function<bool(const std::string&)>& isInstalled);
};

template <>
struct DependencyKey<OpenSettingsPaneClient> {
    static OpenSettingsPaneClient liveValue() { return OpenSettingsPaneClient::live(); }
    static OpenSettingsPaneClient previewValue() { return OpenSettingsPaneClient::live(); }
    static OpenSettingsPaneClient testValue() { return OpenSettingsPaneClient{}; }
};

} // namespace orvane
