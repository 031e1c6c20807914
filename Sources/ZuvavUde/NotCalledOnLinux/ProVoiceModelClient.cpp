/*
 * Locates, describes, installs and removes one downloadable voice model. The catalog joins a fixed
 * version and file list with the resolved host address, and the size texts, compatibility check
 * and installation draw on it. ProVoiceModelClient wraps a folder locator in three closures that
 * hand the file work to ProModelInstaller.
 */
#include "ZuvavUde/NotCalledOnLinux/ProVoiceModelClient.hpp"

#include "ZuvavUde/ByteCountText.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

#include "Base/ProductFolder.hpp"

namespace orvane {

const std::string& TarselProModelHost::baseURL()
{
    static const std::string url = ProModelHost::defaultBaseURL();
    return url;
}

std::string TarselProModelHost::resolvedBaseURL() { return ProModelHost::resolve(baseURL(), environmentKey); }

// Built on the first call and then kept, so a later change in what resolvedBaseURL() returns does
// not reach it.
const ProModelCatalog& TarselProVoiceModel::catalog()
{
    static const ProModelCatalog catalog{std::string(ProCleanupModel::legacyVersion),
                                         TarselProModelHost::resolvedBaseURL(), ProCleanupModel::legacyFiles()};
    return catalog;
}

std::string TarselProVoiceModel::downloadSizeText() { return ByteCountText::file(catalog().totalBytes()); }

std::string TarselProVoiceModel::residentSizeText() { return ByteCountText::file(residentBytes); }

ProModelCompatibility TarselProVoiceModel::compatibility(bool isAppleSilicon, std::int64_t physicalMemoryBytes,
                                                         std::int64_t freeDiskBytes)
{
    return ProModelRequirements::compatibility(isAppleSilicon, physicalMemoryBytes, freeDiskBytes,
                                               catalog().totalBytes(), residentBytes, minimumMemoryBytes,
                                               comfortableMemoryBytes, "device");
}

std::optional<std::filesystem::path> TarselProVoiceModel::directory()
{
    // The product folder's parent is this desktop's counterpart of Application Support; without a
    // home or an absolute $XDG_DATA_HOME there is none.
    const auto env = FolderEnvironment::current();
    // A relative or empty $XDG_DATA_HOME does not count as a location; a home folder is then
    // needed.
    const bool located = (env.xdgDataHome && !env.xdgDataHome->empty() && env.xdgDataHome->front() == '/')
        || homeFolder(env).has_value();
    if (!located)
        return std::nullopt;
    return productFolderPath(env).parent_path() / "ZuvavUde" / "ProVoiceModel";
}

// The folder counts only when ProModelInstaller finds an installed version in it.
std::optional<std::filesystem::path> TarselProVoiceModel::installedDirectory()
{
    auto folder = directory();
    if (!folder || !ProModelInstaller::installedVersion(*folder))
        return std::nullopt;
    return folder;
}

// Each closure keeps its own copy of the locator and calls it anew per operation, so a changed
// location is picked up without rebuilding the client.
ProVoiceModelClient ProVoiceModelClient::over(std::function<std::optional<std::filesystem::path>()> directory)
{
    return {
        .installedVersion = [directory]() -> std::optional<std::string> {
            auto folder = directory();
            return folder ? ProModelInstaller::installedVersion(*folder) : std::nullopt;
        },
        .install =
            [directory] {
                // Located when install is called, before the stream starts; the producer works on
                // its own copy of the path.
                auto folder = directory();
                return ProModelInstaller::stream([folder](const ProModelInstaller::EventProducer& events) {
                    // A missing folder arrives as a failed event in the stream, so callers handle
                    // it like other install failures.
                    if (!folder) {
                        events.yield(ProModelInstallEvent::failed(noPlaceReason));
                        return;
                    }
                    for (auto& event : ProModelInstaller::install(TarselProVoiceModel::catalog(), *folder)) {
                        // A false from yield() ends the forwarding, and later events are not
                        // passed on.
                        if (!events.yield(event))
                            break;
                    }
                });
            },
        .remove =
            [directory] {
                if (auto folder = directory())
                    ProModelInstaller::remove(*folder);
            },
    };
}

ProVoiceModelClient ProVoiceModelClient::live() { return over(&TarselProVoiceModel::directory); }

ProVoiceModelClient ProVoiceModelClient::inert()
{
    return {
        .installedVersion = [] { return std::optional<std::string>(); },
        .install = [] { return ChannelConsumer<ProModelInstallEvent>(); },
        .remove = [] {},
    };
}

} // namespace orvane
