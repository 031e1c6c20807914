#pragma once

// Runs the downloadable Pro cleanup model: loads the model installed for the language it is asked
// for (the shared base with the language's adapter, or the older merged English model),
// answers a system and a user text greedily, and lets the model go 180 s after it was last put to
// use. One caller at a time touches its fields; loading and generating run outside the lock, and
// the model itself is used by one generation at a time. Every failure ends as no text.

#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneLM/LanguageModel.hpp"
#include "Store/Cancellation.hpp"
#include "Store/Clock.hpp"
#include "Store/WorkerPool.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orvane {

class MLXCleanupRunner : public std::enable_shared_from_this<MLXCleanupRunner> {
public:
    // The folders a cleanup run loads.
    struct Folders {
        std::filesystem::path modelDirectory;
        std::optional<std::filesystem::path> adapterDirectory;
    };

    struct Environment {
        // The installed folders for a language, read afresh at every call.
        std::function<std::optional<Folders>(DictationLanguage language)> resolve;
        lm::LanguageModelEngine engine;
        std::shared_ptr<Clock> clock;
        // Where the idle release waits.
        std::shared_ptr<WorkerPool> workers;
    };

    static constexpr std::chrono::seconds releaseDelay{180};
    static constexpr int maxTokens = 1024;
    static constexpr int prefillStep = 512;

    static std::shared_ptr<MLXCleanupRunner> make(Environment environment);
    // The app's runner: the live engine on ORVANE_LM_THREADS workers (one per physical core by
    // default) over the installed cleanup artifacts.
    static std::shared_ptr<MLXCleanupRunner> makeLive(std::shared_ptr<WorkerPool> workers);
    // The live Pro cleanup client over this runner, which it keeps alive.
    ProCleanupClient client();
    // The installed folders for the language, or nothing.
    static std::optional<Folders> installedFolders(DictationLanguage language);

    // The model's answer, trimmed, or nothing. The calling effect's cancellation stops generation.
    std::optional<std::string> clean(const std::string& system, const std::string& user, DictationLanguage language);
    // Loads the model for the language, if one is installed.
    void prewarm(DictationLanguage language);

private:
    struct ContainerKey {
        std::filesystem::path directory;
        std::optional<std::filesystem::path> adapter;
        bool operator==(const ContainerKey&) const = default;
    };
    // A loaded model and the lock that gives one piece of work at a time access to it.
    struct Container {
        std::shared_ptr<lm::TextModel> model;
        std::mutex context;
    };

    explicit MLXCleanupRunner(Environment environment) : environment_(std::move(environment)) {}
    lm::Result<std::shared_ptr<Container>> load(const std::filesystem::path& directory,
                                                 const std::optional<std::filesystem::path>& adapter);
    void scheduleRelease();

    Environment environment_;
    mutable std::mutex lock_;
    std::shared_ptr<Container> container_;
    std::optional<CancellationToken> releaseTask_;
    std::optional<ContainerKey> loadedKey_;
};

} // namespace orvane
