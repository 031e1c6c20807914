/*
 * Runs an install as one worker-pool task that writes its events to a channel. stream ties the
 * channel's cancellation to a token, Install works through its steps while holding the
 * destination's lock, and the outcome that runSteps returns becomes the last event before the
 * channel is finished. The locks sit in one process-wide table keyed by normalized path, and
 * remove takes the same lock, so it cannot delete a folder in the middle of an install. Once the
 * staging folder exists, a failing step deletes it before reporting.
 */
#include "ZuvavUde/ProModelInstaller.hpp"

#include "Platform/Network/CurlHttpDownload.hpp"
#include "Store/Clock.hpp"
#include "Store/WorkerPool.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/Text.hpp"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace orvane {

namespace fs = std::filesystem;

HttpDownloader DependencyKey<HttpDownloader>::liveValue() { return curlHttpDownloader(); }

namespace {

constexpr std::size_t markerSizeLimit = 4096;
// Cancelling a token does not wake the condition variable, so a waiting install looks at its token
// again after at most about this long.
constexpr auto lockPollInterval = std::chrono::milliseconds(50);

// One lock per destination for the life of the process: two installs into one folder would
// share its staging folder and could swap a mix of both into place. Waiting checks the install's
// cancellation, so a cancelled install never waits out the one before it.
class DestinationLock {
public:
    // True means the caller now holds the destination and must release it; false means it was
    // cancelled while waiting. The token is read just while another holder is in the way, so a
    // free lock is taken even with a cancelled token.
    bool acquire(const CancellationToken& token)
    {
        std::unique_lock lock(mutex_);
        while (held_) {
            if (token.isCancelled())
                return false;
            released_.wait_for(lock, lockPollInterval);
        }
        held_ = true;
        return true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
};

// Gives the lock back on every way out of a scope. It does not acquire, so build it only after
// acquire has returned true; copying is deleted because a second copy would release a lock that
// someone else may hold by then.
class HeldDestination {
public:
    explicit HeldDestination(DestinationLock& lock) : lock_(lock) {}
    ~HeldDestination() { lock_.release(); }
    HeldDestination(const HeldDestination&) = delete;
    HeldDestination& operator=(const HeldDestination&) = delete;

private:
    DestinationLock& lock_;
};

DestinationLock& destinationLock(const fs::path& destination)
{
    // Never destroyed: an install still winding down on a pool thread may reach it during exit.
    static auto* mutex = new std::mutex;
    static auto* locks = new std::map<std::string, std::unique_ptr<DestinationLock>>;
    std::error_code error;
    fs::path key = fs::absolute(destination, error);
    if (error)
        key = destination;
    // Brings different spellings of one folder to one key: "/data/models/../pro/" becomes
    // "/data/pro". The size check keeps the root "/" from being emptied.
    std::string text = key.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    std::lock_guard lock(*mutex);
    auto& entry = (*locks)[text];
    if (!entry)
        entry = std::make_unique<DestinationLock>();
    return *entry;
}

class Install {
public:
    Install(ProModelCatalog catalog, fs::path destination, const ChannelProducer<ProModelInstallEvent>& events,
            CancellationToken token, bool unlessCurrent)
        : catalog_(std::move(catalog)), destination_(std::move(destination)), events_(events),
          token_(std::move(token)), unlessCurrent_(unlessCurrent), clock_(dependency<Clock>()),
          downloader_(dependency<HttpDownloader>()), swap_(dependency<ProModelFolderSwap>())
    {
    }

    void run() { events_.yield(runSteps()); }

private:
    using Outcome = ProModelInstallEvent;

    static constexpr const char* cancelledReason = "Download cancelled.";

    // For failures after staging_ has been set; the earlier returns build their outcome directly
    // because they have no staging folder to delete.
    Outcome failed(std::string reason)
    {
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
        return Outcome::failed(std::move(reason));
    }

    Outcome runSteps()
    {
        // The names are joined onto the staging path later, so all are checked before anything on
        // disk is touched.
        for (const auto& file : catalog_.files) {
            if (!ProModelFile::isSafeName(file.name))
                return Outcome::failed(ProModelError::unsafeName(file.name).message);
        }
        auto& lock = destinationLock(destination_);
        if (!lock.acquire(token_))
            return Outcome::failed(cancelledReason);
        HeldDestination held(lock);
        // Read under the lock: an install that held it before may just have put this version in.
        if (unlessCurrent_ && ProModelInstaller::installedVersion(destination_) == catalog_.version)
            return Outcome::installed(catalog_.version);
        // A file without a digest could never pass its check, so nothing is fetched at all.
        for (const auto& file : catalog_.files) {
            if (!file.isPublished())
                return Outcome::failed(ProModelError::unpublished(file.name).message);
        }

        staging_ = ProModelInstaller::stagingFolder(destination_);
        std::error_code ignored;
        // Clears what an interrupted install left behind; downloads start over rather than resume.
        fs::remove_all(staging_, ignored);
        if (auto error = ensurePrivateDirectoryReportingError(staging_))
            return Outcome::failed(error->message);

        // Taken after the wait for the lock, so that waiting does not drag down the average rate.
        start_ = clock_->now();
        std::int64_t completed = 0;
        const std::int64_t total = catalog_.totalBytes();
        for (const auto& file : catalog_.files) {
            if (token_.isCancelled())
                return failed(cancelledReason);
            const fs::path local = staging_ / fs::path(file.name);
            if (auto error = ensurePrivateDirectoryReportingError(local.parent_path()))
                return failed(error->message);

            auto lastReport = clock_->now();
            HttpDownloadHandlers handlers{
                .chunkWritten =
                    [&](std::int64_t received) {
                        const auto now = clock_->now();
                        // Limits events to about ten a second within a file. The event after the
                        // file's digest check is sent regardless, so skipped chunks are still
                        // accounted for.
                        if (now - lastReport > std::chrono::milliseconds(100)) {
                            lastReport = now;
                            events_.yield(progress(completed + received, total));
                        }
                    },
                .shouldAbort = [this] { return token_.isCancelled(); },
            };
            // The limit is the declared size plus the margin: a file listed with 10,000,000 bytes
            // may reach 11,048,576. The exact content is settled by the digest check below.
            const auto outcome = downloader_.download(
                HttpDownloadRequest{.url = catalog_.url(file),
                                    .file = local,
                                    .maximumBytes = file.bytes + ProModelInstaller::sizeMargin,
                                    .chunkBytes = static_cast<std::size_t>(ProModelInstaller::chunkBytes)},
                handlers);
            if (const auto* failure = std::get_if<HttpDownloadFailure>(&outcome))
                return failed(reasonFor(*failure, file));
            const auto& result = std::get<HttpDownloadResult>(outcome);
            if (result.sha256 != file.sha256)
                return failed(ProModelError::integrity(file.name).message);
            // Adds the bytes actually received, not the declared size, so the sum can differ from
            // total.
            completed += result.bytes;
            events_.yield(progress(completed, total));
        }

        events_.yield(Outcome::verifying());
        // The last look at the token: from here on a cancelled install still runs through to the
        // swap.
        if (token_.isCancelled())
            return failed(cancelledReason);
        // The marker goes in before the swap, so the folder that takes the destination's place is
        // complete the moment it appears.
        if (auto error = writeFileAtomicallyReportingError(staging_ / ProModelInstaller::markerName, catalog_.version))
            return failed(error->message);
        if (auto error = ensurePrivateDirectoryReportingError(destination_.parent_path()))
            return failed(error->message);
        if (auto error = swap_.replace(staging_, destination_))
            return failed(*error);
        fs::remove_all(staging_, ignored);
        return Outcome::installed(catalog_.version);
    }

    std::string reasonFor(const HttpDownloadFailure& failure, const ProModelFile& file) const
    {
        // Aborting through shouldAbort comes back as a download failure, so the token is asked
        // first and the user reads about the cancellation instead of a transfer error.
        if (token_.isCancelled())
            return cancelledReason;
        switch (failure.kind) {
        case HttpDownloadFailure::Kind::httpStatus: return ProModelError::serverStatus(file.name, failure.statusCode).message;
        case HttpDownloadFailure::Kind::cannotOpenFile: return ProModelError::cannotWrite(file.name).message;
        case HttpDownloadFailure::Kind::tooLarge: return ProModelError::tooLarge(file.name).message;
        default: return failure.description;
        }
    }

    ProModelInstallEvent progress(std::int64_t completed, std::int64_t total) const
    {
        const double seconds = std::chrono::duration<double>(clock_->now() - start_).count();
        std::optional<double> rate;
        // Holds the rate back until the average has some time behind it: 3,000,000 bytes after 2
        // seconds give 1,500,000 B/s, while after 0.5 seconds there is no rate yet.
        if (completed >= 1 && seconds > 0.75)
            rate = static_cast<double>(completed) / seconds;
        return ProModelInstallEvent::progress(completed, total, rate);
    }

    ProModelCatalog catalog_;
    fs::path destination_;
    fs::path staging_;
    const ChannelProducer<ProModelInstallEvent>& events_;
    CancellationToken token_;
    bool unlessCurrent_;
    std::shared_ptr<Clock> clock_;
    HttpDownloader downloader_;
    ProModelFolderSwap swap_;
    Clock::Duration start_{};
};

} // namespace

// A trailing slash leaves the path without a filename, so it is dropped first: "/models/pro/"
// gives "/models/pro.partial" rather than a folder inside the destination. Staying beside the
// destination matters because rename cannot move a folder across file systems.
fs::path ProModelInstaller::stagingFolder(const fs::path& destination)
{
    fs::path folder = destination.lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    return folder.parent_path() / (folder.filename().string() + ".partial");
}

ChannelConsumer<ProModelInstallEvent> ProModelInstaller::install(const ProModelCatalog& catalog,
                                                                 const fs::path& destination)
{
    return stream([catalog, destination](const EventProducer& events) {
        Install(catalog, destination, events, currentCancellation(), false).run();
    });
}

ChannelConsumer<ProModelInstallEvent> ProModelInstaller::installUnlessCurrent(const ProModelCatalog& catalog,
                                                                              const fs::path& destination)
{
    return stream([catalog, destination](const EventProducer& events) {
        Install(catalog, destination, events, currentCancellation(), true).run();
    });
}

ChannelConsumer<ProModelInstallEvent> ProModelInstaller::stream(std::function<void(const EventProducer&)> work)
{
    auto [producer, consumer] = Channel<ProModelInstallEvent>::make();
    CancellationToken token;
    // Registered before the task is submitted, so an early cancellation is not missed. A normal
    // finish leaves the token alone.
    producer.onTermination([token](ChannelTermination reason) {
        if (reason == ChannelTermination::cancelled)
            token.cancel();
    });
    dependency<WorkerPool>()->submit(
        [producer, work = std::move(work)] {
            work(producer);
            producer.finish();
        },
        token);
    // The explicit move is needed because consumer is a structured binding, which a return
    // statement does not move by itself.
    return std::move(consumer);
}

std::optional<std::string> ProModelInstaller::installedVersion(const fs::path& folder)
{
    const auto bytes = readWholeFile(folder / markerName, markerSizeLimit);
    if (!bytes)
        return std::nullopt;
    auto version = text::trimmed(*bytes);
    if (version.empty())
        return std::nullopt;
    return version;
}

void ProModelInstaller::remove(const fs::path& folder)
{
    auto& lock = destinationLock(folder);
    // Nobody can cancel this fresh token, so acquire returns only once it holds the lock and its
    // result needs no check. Calling remove from a thread that already holds this destination
    // would wait forever.
    lock.acquire(CancellationToken());
    HeldDestination held(lock);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace orvane
