#pragma once

// Starting the app when the user logs in.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>

namespace orvane {

struct LoginItemClient {
    // Registers or unregisters the app; answers whether the change took effect.
    std::function<bool(bool enabled)> setEnabled = unimplemented<bool>("LoginItemClient.setEnabled", false);

    // Changes nothing and says so.
    static LoginItemClient unavailable()
    {
        return {.setEnabled = [](bool) { return false; }};
    }
};

template <>
struct DependencyKey<LoginItemClient> {
    static LoginItemClient liveValue() { return LoginItemClient::unavailable(); }
    static LoginItemClient previewValue() { return {.setEnabled = [](bool) { return true; }}; }
    static LoginItemClient testValue() { return LoginItemClient{}; }
};

} // namespace orvane
