#pragma once

// Puts one catalog's model into one folder: every file is downloaded into a staging folder beside
// the destination and checked against its digest as it arrives; only when all are good does the
// staging folder, already holding its version marker, take the destination's place. Installs
// into one destination run one at a time, and the installed folder stays until its replacement
// is in place.

#include "Platform/Network/HttpDownload.hpp"
#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/ProModelCatalog.hpp"
#include "ZuvavUde/ProModelFolderSwap.hpp"
#include "ZuvavUde/ProModelInstallEvent.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

template <>
struct DependencyKey<HttpDownloader> {
    static HttpDownloader liveValue();
    static HttpDownloader testValue()
    {
        return {.download = [](const HttpDownloadRequest&, const HttpDownloadHandlers&) -> HttpDownloadOutcome {
            reportIssue("Unimplemented: 'HttpDownloader.download'");
            return HttpDownloadFailure{HttpDownloadFailure::Kind::transport, 0, "Unimplemented."};
        }};
    }
};

struct ProModelInstaller {
    ProModelInstaller() = delete;

    static constexpr const char* markerName = ".installed-version";
    static constexpr std::int64_t chunkBytes = 1'048'576;
    // How far a body may run past its declared size before the download is stopped.
    static constexpr std::int64_t sizeMargin = 1'048'576;

    // Starts the install at once on the worker pool; ending the stream cancels it. The events are
    // progress…, verifying, installed, or a failed event in place of the rest; installed or failed
    // is always the last.
    static ChannelConsumer<ProModelInstallEvent> install(const ProModelCatalog& catalog,
                                                         const std::filesystem::path& destination);
    // As install, but when the folder already holds the catalog's version, read once the install
    // has the folder to itself, the stream is only installed, with nothing fetched: installs of one
    // model into one folder that overlap fetch it once.
    static ChannelConsumer<ProModelInstallEvent> installUnlessCurrent(const ProModelCatalog& catalog,
                                                                      const std::filesystem::path& destination);
    // The trimmed text of the folder's marker; nothing when it is missing, unreadable or blank.
    static std::optional<std::string> installedVersion(const std::filesystem::path& folder);
    // Deletes the folder with everything in it, after any install into it has ended; failures are ignored.
    static void remove(const std::filesystem::path& folder);

    static std::filesystem::path stagingFolder(const std::filesystem::path& destination);

    using EventProducer = ChannelProducer<ProModelInstallEvent>;
    // A stream whose events work yields from one task on the worker pool, started at once; ending
    // the stream cancels that task (and with it any stream the task is reading). The stream ends
    // when work returns.
    static ChannelConsumer<ProModelInstallEvent> stream(std::function<void(const EventProducer& events)> work);
};

} // namespace orvane
