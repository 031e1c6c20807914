/*
 * Keeps at most one loaded speech recogniser and hands it to callers, loading it on first need. A
 * client made here forwards its calls to one runner: transcribe goes through load, which returns
 * the held recogniser or asks the backend for one, and release drops it so that the next load
 * starts afresh. The mutex guards the held recogniser and the record of a failed load; loading and
 * transcribing run without it.
 */
#include "Runners/ParakeetSpeechRunner.hpp"

#include "OrvaneCore/Clients/ProModelClient.hpp"
#include "Platform/Log/Logger.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

#include "Base/Text.hpp"

#include <sys/stat.h>

namespace orvane {

namespace fs = std::filesystem;

namespace {

const Logger& logger()
{
    static const Logger log("pro-speech");
    return log;
}

// A client whose calls go through runner, a pointer that borrows or one that keeps.
template <class Runner>
ProSpeechClient clientOver(Runner runner)
{
    ProSpeechClient client;
    client.isAvailable = [runner] { return runner->isAvailable(); };
    client.transcribe = [runner](const std::vector<float>& samples) { return runner->transcribe(samples); };
    client.prewarm = [runner] { runner->load(); };
    client.unload = [runner] { runner->release(); };
    return client;
}

} // namespace

ParakeetSpeechRunner::ParakeetSpeechRunner(ProSpeechBackend backend, Locator speechDirectory,
                                           std::shared_ptr<Clock> clock)
    : backend_(std::move(backend)), speechDirectory_(std::move(speechDirectory)), clock_(std::move(clock))
{
}

std::shared_ptr<ParakeetSpeechRunner> ParakeetSpeechRunner::makeLive()
{
    return std::make_shared<ParakeetSpeechRunner>(ProSpeechBackend::live(), &ProModelLocation::speechDirectory,
                                                  std::make_shared<LiveClock>());
}

ProSpeechClient ParakeetSpeechRunner::clientKeeping(std::shared_ptr<ParakeetSpeechRunner> runner)
{
    return clientOver(std::move(runner));
}

// Combines the version with the marker's inode and modification time, so a reinstall of the same
// version can still be told apart. Seconds and nanoseconds join into one number: 2 s and 5 ns
// become 2000000005. If the marker cannot be examined there is no stamp.
std::optional<ParakeetSpeechRunner::MarkerStamp> ParakeetSpeechRunner::stamp(const fs::path& folder)
{
    const fs::path marker = folder / ProModelInstaller::markerName;
    struct stat info {};
    if (::stat(marker.c_str(), &info) != 0)
        return std::nullopt;
    return MarkerStamp{ProModelInstaller::installedVersion(folder).value_or(""),
                       static_cast<unsigned long long>(info.st_ino),
                       static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

std::shared_ptr<ProSpeechRecognizer> ParakeetSpeechRunner::load()
{
    std::optional<fs::path> folder;
    {
        std::lock_guard lock(mutex_);
        if (manager_)
            return manager_;
        if (loadFailed_) {
            // A reinstall writes a new marker; only then is the model worth another try.
            folder = speechDirectory_();
            // Two absent stamps compare equal too, so a failure without a marker stays blocked
            // until one appears.
            if (!folder || stamp(*folder) == failedStamp_)
                return nullptr;
            loadFailed_ = false;
            failedStamp_.reset();
        }
    }
    if (!folder)
        folder = speechDirectory_();
    if (!folder) {
        logger().notice("pro speech: no installed model");
        return nullptr;
    }
    const auto started = clock_->now();
    logger().notice("pro speech: loading from " + folder->filename().string());
    // Taken before the load, so a reinstall that lands while the load runs differs from this stamp
    // and allows another try.
    const auto markerBefore = stamp(*folder);
    auto loaded = backend_.load(ProSpeechConfiguration{}, *folder);
    std::lock_guard lock(mutex_);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        loadFailed_ = true;
        failedStamp_ = markerBefore;
        logger().error("pro speech load failed: " + *error);
        return nullptr;
    }
    // The load that finishes last is the one kept.
    manager_ = std::get<std::shared_ptr<ProSpeechRecognizer>>(loaded);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - started).count();
    logger().notice("pro speech model loaded in " + std::to_string(elapsed) + "ms");
    return manager_;
}

std::optional<std::string> ParakeetSpeechRunner::transcribe(const std::vector<float>& samples)
{
    // 4800 samples, exactly 0.3 s, are turned down before any model is loaded; 4801 pass.
    if (samples.size() < minimumSamples)
        return std::nullopt;
    // This copy of the pointer keeps the recogniser alive if release runs during the
    // transcription.
    const auto recognizer = load();
    if (!recognizer)
        return std::nullopt;
    auto result = recognizer->transcribe(samples);
    if (const auto* error = std::get_if<ProSpeechError>(&result)) {
        logger().error("pro speech failed: " + error->description);
        return std::nullopt;
    }
    // Whitespace alone counts as no text.
    auto text = text::trimmed(std::get<std::string>(result));
    if (text.empty())
        return std::nullopt;
    return text;
}

void ParakeetSpeechRunner::release()
{
    // Declared outside the locked block, so if this is the last owner the recogniser is destroyed
    // after the mutex is free.
    std::shared_ptr<ProSpeechRecognizer> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = std::move(manager_);
        manager_.reset();
    }
    if (dropped)
        logger().notice("pro speech model released");
}

bool ParakeetSpeechRunner::isAvailable() const
{
    // A backend without this function counts as able to run; the folder is looked up only when no
    // reason is given.
    if (backend_.unavailableReason && backend_.unavailableReason())
        return false;
    return speechDirectory_().has_value();
}

ProSpeechClient ParakeetSpeechRunner::client() { return clientOver(this); }

} // namespace orvane
