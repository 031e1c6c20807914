/*
 * Answers cleanup prompts with a local language model that is loaded on demand and dropped after
 * an idle delay. A request resolves the language to its folders, takes the held container or loads
 * a new one, restarts the release countdown and then generates. lock_ guards the held container,
 * its key and the current release token, while each container's own context mutex keeps model use
 * to one caller at a time.
 */
#include "Runners/MLXCleanupRunner.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "Store/WorkerPool.hpp"

namespace orvane {

std::shared_ptr<MLXCleanupRunner> MLXCleanupRunner::make(Environment environment)
{
    // client() and scheduleRelease() take pointers from the object itself, which works only while
    // a shared_ptr owns it.
    return std::shared_ptr<MLXCleanupRunner>(new MLXCleanupRunner(std::move(environment)));
}

std::shared_ptr<MLXCleanupRunner> MLXCleanupRunner::makeLive(std::shared_ptr<WorkerPool> workers)
{
    return make({
        .resolve = installedFolders,
        .engine = lm::LanguageModelEngine::live(lm::ThreadPool::configuredSize("ORVANE_LM_THREADS")),
        .clock = std::make_shared<LiveClock>(),
        .workers = std::move(workers),
    });
}

ProCleanupClient MLXCleanupRunner::client()
{
    // Both callbacks hold this pointer, so the runner lives as long as either does.
    auto runner = shared_from_this();
    return ProCleanupClient::live({
        [runner](const std::string& system, const std::string& user, DictationLanguage language) {
            return runner->clean(system, user, language);
        },
        [runner](DictationLanguage language) { runner->prewarm(language); },
    });
}

std::optional<MLXCleanupRunner::Folders> MLXCleanupRunner::installedFolders(DictationLanguage language)
{
    auto resolved = CleanupArtifactStore::resolve(language);
    if (!resolved) return std::nullopt;
    return Folders{resolved->modelDirectory, resolved->adapterDirectory};
}

lm::Result<std::shared_ptr<MLXCleanupRunner::Container>> MLXCleanupRunner::load(
    const std::filesystem::path& directory, const std::optional<std::filesystem::path>& adapter)
{
    // The adapter is part of the key, so the same model with another adapter is loaded afresh.
    ContainerKey key{directory, adapter};
    {
        std::lock_guard guard(lock_);
        if (container_ && loadedKey_ == key) return container_;
    }
    // The model held before stays held while the new one loads.
    auto model = environment_.engine.load(directory);
    if (!model) return lm::Error{model.error()};
    auto container = std::make_shared<Container>();
    container->model = model.value();
    if (adapter) {
        std::lock_guard context(container->context);
        if (auto error = container->model->applyAdapter(*adapter)) return *error;
    }
    // The held container is replaced only once the model and its adapter have both loaded; a
    // failure above leaves the earlier one in place.
    std::lock_guard guard(lock_);
    container_ = container;
    loadedKey_ = key;
    return container;
}

// Each call replaces the pending release, so the delay counts from the latest use: calls at 0 and
// 10 seconds release at 10 plus releaseDelay.
void MLXCleanupRunner::scheduleRelease()
{
    CancellationToken token;
    std::optional<CancellationToken> previous;
    {
        std::lock_guard guard(lock_);
        previous = releaseTask_;
        releaseTask_ = token;
    }
    if (previous) previous->cancel();
    // A weak pointer, so a waiting release does not keep the runner alive.
    std::weak_ptr<MLXCleanupRunner> weak = weak_from_this();
    auto clock = environment_.clock;
    // The deadline is taken here, not on the worker, so a busy pool cannot push the release later.
    const auto deadline = clock->now() + releaseDelay;
    environment_.workers->submit(
        [weak, clock, token, deadline] {
            if (!clock->sleepUntil(deadline, token)) return;
            auto self = weak.lock();
            if (!self) return;
            // The token is checked again under the lock, because a newer call may have cancelled
            // it after the sleep ended.
            std::lock_guard guard(self->lock_);
            // A generation still running keeps its own reference until it ends.
            if (!token.isCancelled()) self->container_.reset();
        },
        token);
}

// Returns no value when the folders are missing, the load or generation fails, or the answer is
// blank after trimming.
std::optional<std::string> MLXCleanupRunner::clean(const std::string& system, const std::string& user,
                                                   DictationLanguage language)
{
    auto folders = environment_.resolve ? environment_.resolve(language) : std::nullopt;
    if (!folders) return std::nullopt;
    auto container = load(folders->modelDirectory, folders->adapterDirectory);
    if (!container) return std::nullopt;
    scheduleRelease();

    // Taken on the calling thread and polled by the generation, so cancelling the surrounding work
    // can stop it early.
    const CancellationToken cancellation = currentCancellation();
    lm::Result<lm::Generation> generation = lm::Error{};
    {
        // Held for the whole generation, so a second request on the same container waits its turn.
        std::lock_guard context(container.value()->context);
        generation = container.value()->model->generate({{"system", system}, {"user", user}},
                                                        {.maxTokens = maxTokens, .prefillStep = prefillStep},
                                                        [cancellation] { return cancellation.isCancelled(); });
    }
    if (!generation) return std::nullopt;
    auto answer = text::trimmed(generation->text);
    if (answer.empty()) return std::nullopt;
    return answer;
}

void MLXCleanupRunner::prewarm(DictationLanguage language)
{
    auto folders = environment_.resolve ? environment_.resolve(language) : std::nullopt;
    if (!folders) return;
    (void)load(folders->modelDirectory, folders->adapterDirectory);
    // Runs even if the load failed, which restarts the countdown for a container held from before.
    scheduleRelease();
}

} // namespace orvane
