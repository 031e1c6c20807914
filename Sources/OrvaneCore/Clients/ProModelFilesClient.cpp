/*
 * Puts language pack installs, download sizes, installed versions and hardware readings behind one
 * set of replaceable functions. The live value forwards each call to LanguagePackInstaller,
 * CleanupArtifactStore or ProModelHardware and holds no data of its own.
 */
#include "OrvaneCore/Clients/ProModelFilesClient.hpp"

#include "OrvaneCore/Clients/LanguagePackInstaller.hpp"
#include "OrvaneCore/Clients/ProModelHardware.hpp"
#include "Store/IssueReporter.hpp"

namespace orvane {

ProModelFilesClient ProModelFilesClient::live()
{
    return {
        .installLanguage = [](DictationLanguage language) { return LanguagePackInstaller::install(language); },
        .languageDownloadBytes =
            [](DictationLanguage language) -> std::optional<std::int64_t> {
            // Checked before asking for the size, so an unpublished pack gives nothing rather than
            // a number that could be taken for a real size.
            if (!LanguagePackInstaller::isPublished(language))
                return std::nullopt;
            return LanguagePackInstaller::downloadBytes(language);
        },
        .installedAdapters = [] { return CleanupArtifactStore::installedAdaptersIncludingLegacy(); },
        .installedVersions = [] { return CleanupArtifactStore::installedVersions(); },
        .hardware = [] { return ProModelHardware::current(); },
    };
}

ProModelFilesClient ProModelFilesClient::unimplemented()
{
    // Inside this class the plain name finds the member function, so the free template needs its
    // orvane:: prefix. The struct gives its functions no defaults: one left out here would be
    // empty and throw std::bad_function_call when called.
    return {
        .installLanguage = orvane::unimplemented<ChannelConsumer<ProModelInstallEvent>>(
            "ProModelFilesClient.installLanguage"),
        .languageDownloadBytes =
            orvane::unimplemented<std::optional<std::int64_t>>("ProModelFilesClient.languageDownloadBytes"),
        .installedAdapters = orvane::unimplemented<std::set<std::string>>("ProModelFilesClient.installedAdapters"),
        .installedVersions =
            orvane::unimplemented<CleanupArtifactStore::InstalledVersions>("ProModelFilesClient.installedVersions"),
        .hardware = orvane::unimplemented<ProModelHardwareFacts>("ProModelFilesClient.hardware"),
    };
}

} // namespace orvane
