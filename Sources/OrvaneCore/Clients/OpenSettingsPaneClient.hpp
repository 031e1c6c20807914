#pragma once

// Opens the desktop's settings where a permission is granted.

#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>

namespace orvane {

struct OpenSettingsPaneClient {
    std::function<void(PermissionAdvisory::SettingsPane)> open = unimplemented<void>("OpenSettingsPaneClient.open");

    static OpenSettingsPaneClient inert()
    {
        return {.open = [](PermissionAdvisory::SettingsPane) {}};
    }
};

template <>
struct DependencyKey<OpenSettingsPaneClient> {
    static OpenSettingsPaneClient liveValue() { return OpenSettingsPaneClient::inert(); }
    static OpenSettingsPaneClient previewValue() { return OpenSettingsPaneClient::inert(); }
    static OpenSettingsPaneClient testValue() { return OpenSettingsPaneClient{}; }
};

} // namespace orvane
