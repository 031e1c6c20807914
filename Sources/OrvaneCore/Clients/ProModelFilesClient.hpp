#pragma once

#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "OrvaneCore/Models/DictationLanguage.hpp"
#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "ZuvavUde/ProModelCompatibility.hpp"
#include "ZuvavUde/ProModelInstallEvent.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace orvane {

// The cleanup model's files as the settings screens see them: language-pack installs and sizes,
// what is installed, and the computer's room for the Pro models. A client so tests can stand in.
// Whether remote cleanup is configured is CloudCleanupClient's to say.
struct ProModelFilesClient {
    std::function<ChannelConsumer<ProModelInstallEvent>(DictationLanguage)> installLanguage;
    // What installing the language's pack would download; nothing when no pack is published for it.
    std::function<std::optional<std::int64_t>(DictationLanguage)> languageDownloadBytes;
    // Pack ids installed on a current base, with "cleanup-en" when the older single-folder model is in.
    std::function<std::set<std::string>()> installedAdapters;
    std::function<CleanupArtifactStore::InstalledVersions()> installedVersions;
    std::function<ProModelHardwareFacts()> hardware;

    static ProModelFilesClient live();
    static ProModelFilesClient unimplemented();
};

template <>
struct DependencyKey<ProModelFilesClient> {
    static ProModelFilesClient liveValue() { return ProModelFilesClient::live(); }
    static ProModelFilesClient testValue() { return ProModelFilesClient::unimplemented(); }
};

} // namespace orvane
