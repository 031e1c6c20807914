#pragma once

// What is installed of Pro Dazav against what the current releases offer.

#include "OrvaneCore/Models/ProVoicePlanner.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

struct ProVoiceInstallation {
    struct NeedsUpdate {
        std::vector<ProComponent> missing;
        std::vector<ProComponent> outdated;
        bool operator==(const NeedsUpdate&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };
    struct Complete {
        bool operator==(const Complete&) const = default;
    };

    std::variant<NeedsUpdate, None, Complete> value = None{};

    bool operator==(const ProVoiceInstallation&) const = default;
    bool hasAnyInstalled() const;
    std::int64_t updateBytes() const;
};

struct ProVoiceInstallationReader {
    ProVoiceInstallationReader() = delete;

    // Each component compares its installed version with ProVoice::currentVersion(component), exactly.
    static ProVoiceInstallation read(const std::vector<ProComponent>& components,
                                     const std::map<ProComponent, std::string>& installedVersions);
};

} // namespace orvane
