#pragma once

// Where the running program lies, which the setup's location step reads. Reading it asks the mount
// table, so features read it in an effect.

#include "OrvaneCore/Models/InstallLocation.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <string>

namespace orvane {

// The running program's location, read afresh on every call from the system's mount table.
InstallLocation currentInstallLocation();
// The folder the location page opens for this user, read afresh.
std::string installFolder();

struct InstallLocationClient {
    std::function<InstallLocation()> current =
        unimplemented<InstallLocation>("InstallLocationClient.current", InstallLocation::elsewhere);

    static InstallLocationClient live() { return {.current = [] { return currentInstallLocation(); }}; }
};

template <>
struct DependencyKey<InstallLocationClient> {
    static InstallLocationClient liveValue() { return InstallLocationClient::live(); }
    static InstallLocationClient previewValue() { return InstallLocationClient::live(); }
    static InstallLocationClient testValue() { return InstallLocationClient{}; }
};

} // namespace orvane
