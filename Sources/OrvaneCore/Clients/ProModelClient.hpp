#pragma once

// Installs, reports and removes the two Pro components for the Pro Dazav page, and tells where
// the installed Pro speech model lives. Keeps no state: every call looks at the folders again.

#include "OrvaneCore/Models/ProVoicePlanner.hpp"
#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/ProModelInstallEvent.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace orvane {

struct ProModelClient {
    using Events = ChannelConsumer<ProModelInstallEvent>;

    std::function<std::optional<std::string>()> installedVersion = [] {
        reportIssue("Unimplemented: 'ProModelClient.installedVersion'");
        return std::optional<std::string>();
    };
    std::function<Events()> install = [] {
        reportIssue("Unimplemented: 'ProModelClient.install'");
        return Events();
    };
    std::function<Events(ProComponent)> installComponent = [](ProComponent) {
        reportIssue("Unimplemented: 'ProModelClient.installComponent'");
        return Events();
    };
    std::function<std::set<ProComponent>()> installedComponents = [] {
        reportIssue("Unimplemented: 'ProModelClient.installedComponents'");
        return std::set<ProComponent>();
    };
    std::function<std::map<ProComponent, std::string>()> installedComponentVersions = [] {
        reportIssue("Unimplemented: 'ProModelClient.installedComponentVersions'");
        return std::map<ProComponent, std::string>();
    };
    std::function<void()> remove = [] { reportIssue("Unimplemented: 'ProModelClient.remove'"); };

    static ProModelClient live();
    static ProModelClient inert();

    // The folder the client installs a catalog into: "ProSpeech" for the speech release, else "ProModel".
    static std::filesystem::path folder(const ProModelCatalog& catalog);
    static std::filesystem::path speechFolder();
};

template <>
struct DependencyKey<ProModelClient> {
    static ProModelClient liveValue() { return ProModelClient::live(); }
    static ProModelClient testValue() { return ProModelClient{}; }
};

struct ProModelLocation {
    ProModelLocation() = delete;

    // "ProSpeech" while the speech component is installed at the current version.
    static std::optional<std::filesystem::path> speechDirectory();
};

} // namespace orvane
