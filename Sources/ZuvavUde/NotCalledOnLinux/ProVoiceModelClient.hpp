#pragma once

// The voice library's own downloadable voice model, with the client that installs, reports and
// removes it. Nothing in the app reads them; they are the library's interface for its other users.

#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/ProModelCatalog.hpp"
#include "ZuvavUde/ProModelCompatibility.hpp"
#include "ZuvavUde/ProModelInstallEvent.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct TarselProModelHost {
    TarselProModelHost() = delete;

    static constexpr const char* environmentKey = "TARSEL_PRO_MODEL_URL";
    static const std::string& baseURL();
    static std::string resolvedBaseURL();
};

struct TarselProVoiceModel {
    TarselProVoiceModel() = delete;

    static constexpr std::int64_t residentBytes = 1'228'000'000;
    static constexpr std::int64_t minimumMemoryBytes = 6'000'000'000;
    static constexpr std::int64_t comfortableMemoryBytes = 8'000'000'000;

    static const ProModelCatalog& catalog();
    static std::string downloadSizeText();
    static std::string residentSizeText();
    static ProModelCompatibility compatibility(bool isAppleSilicon, std::int64_t physicalMemoryBytes,
                                               std::int64_t freeDiskBytes);
    // "ZuvavUde/ProVoiceModel" in the folder that holds the product folder (located, not created);
    // nothing when no such folder can be located.
    static std::optional<std::filesystem::path> directory();
    static std::optional<std::filesystem::path> installedDirectory();
};

struct ProVoiceModelClient {
    std::function<std::optional<std::string>()> installedVersion = [] {
        reportIssue("Unimplemented: 'ProVoiceModelClient.installedVersion'");
        return std::optional<std::string>();
    };
    std::function<ChannelConsumer<ProModelInstallEvent>()> install = [] {
        reportIssue("Unimplemented: 'ProVoiceModelClient.install'");
        return ChannelConsumer<ProModelInstallEvent>();
    };
    std::function<void()> remove = [] { reportIssue("Unimplemented: 'ProVoiceModelClient.remove'"); };

    static constexpr const char* noPlaceReason = "Couldn't find a place to install the model.";

    // Over the given folder locator; live() uses TarselProVoiceModel::directory.
    static ProVoiceModelClient over(std::function<std::optional<std::filesystem::path>()> directory);
    static ProVoiceModelClient live();
    static ProVoiceModelClient inert();
};

template <>
struct DependencyKey<ProVoiceModelClient> {
    static ProVoiceModelClient liveValue() { return ProVoiceModelClient::live(); }
    static ProVoiceModelClient testValue() { return ProVoiceModelClient::inert(); }
};

} // namespace orvane
