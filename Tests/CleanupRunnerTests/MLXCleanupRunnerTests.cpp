/*
 * Exercises how MLXCleanupRunner loads a model, keeps it between calls and lets it go after 180 s
 * without use. In the fixture tests the engine hands out ScriptedModel objects, which take their
 * answers from a shared Script and record there what they were asked, while a test clock replaces
 * real time. A call resolves the folders, loads or reuses a model and generates; the tests then
 * read the traces in the Script. The ProductFolder tests instead install marker files in a
 * temporary folder and check which folders are found and how the live runner answers.
 */
#include "Runners/MLXCleanupRunner.hpp"

#include "Store/TestClock.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

#include "Support/Eventually.hpp"
#include "Support/ProductFolderSandbox.hpp"

#include <thread>
#include "Store/WorkerPool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr auto english = DictationLanguage::english;
constexpr auto korean = DictationLanguage::korean;

// A model whose answers and failures the test writes, recording what it was asked.
struct Script {
    std::mutex mutex;
    std::vector<std::string> loads;            // folders, in order
    std::vector<std::string> adapters;         // adapter folders applied, in order
    std::set<std::string> brokenFolders;       // loading these fails
    std::set<std::string> brokenAdapters;      // applying these fails
    std::string answer = "Cleaned.";
    bool generationFails = false;
    // Makes a generation spin until its cancel check says yes, so it ends in an error; hold below
    // only delays it, and the answer still comes once hold is cleared.
    bool waitForCancel = false;
    // Atomic because generate polls it without the mutex while the test clears it from another
    // thread.
    std::atomic<bool> hold{false};  // generation waits while set
    std::atomic<int> modelsAlive{0}; // loaded models not yet destroyed
    std::vector<std::vector<lm::ChatMessage>> prompts;
    std::vector<lm::GenerationParameters> parameters;
};

class ScriptedModel final : public lm::TextModel {
public:
    // Sharing ownership of the script keeps it alive for as long as a model lives, so the
    // destructor can still count itself out.
    ScriptedModel(std::shared_ptr<Script> script, std::string folder) : script_(std::move(script)), folder_(std::move(folder))
    {
        ++script_->modelsAlive;
    }
    ~ScriptedModel() override { --script_->modelsAlive; }

    lm::Status applyAdapter(const fs::path& adapterFolder) override
    {
        std::lock_guard guard(script_->mutex);
        // Recorded before the failure check, so an adapter that does not fit is listed too.
        script_->adapters.push_back(adapterFolder.string());
        if (script_->brokenAdapters.contains(adapterFolder.string())) return lm::Error{"adapter does not fit"};
        return std::nullopt;
    }

    // Logs the request first and only then waits, so a test that sees an entry in prompts knows
    // the generation is under way. The mutex is held for the logging and again for reading the
    // answer, but not during the wait: a test must be able to lock it and look at prompts
    // meanwhile.
    lm::Result<lm::Generation> generate(const std::vector<lm::ChatMessage>& messages,
                                        const lm::GenerationParameters& parameters, const lm::CancelCheck& cancelled) override
    {
        bool wait;
        {
            std::lock_guard guard(script_->mutex);
            script_->prompts.push_back(messages);
            script_->parameters.push_back(parameters);
            if (script_->generationFails) return lm::Error{"generation failed"};
            wait = script_->waitForCancel;
        }
        while ((wait && !cancelled()) || script_->hold) std::this_thread::yield();
        // The wait also ends when hold is cleared, so the cancel check is asked again to tell a
        // cancelled call from one that may answer.
        if (cancelled()) return lm::Error{"Cancelled."};
        std::lock_guard guard(script_->mutex);
        lm::Generation generation;
        generation.text = script_->answer;
        return generation;
    }

private:
    std::shared_ptr<Script> script_;
    std::string folder_;
};

struct RunnerFixture : ::testing::Test {
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(50s);
    std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>();
    // Guards folders and resolved, since the resolver runs on whichever thread calls the runner,
    // while the test changes or reads them from its own.
    std::mutex foldersMutex;
    std::optional<MLXCleanupRunner::Folders> folders =
        MLXCleanupRunner::Folders{"/support/ProBase", fs::path("/support/ProAdapters/cleanup-en")};
    // The language of every resolve, in order.
    std::vector<DictationLanguage> resolved;
    std::shared_ptr<MLXCleanupRunner> runner;

    void SetUp() override
    {
        // The resolver reads the fixture on each call, so a test can change what is installed
        // between two calls. The engine captures the script itself rather than the fixture, and
        // passes it on to the models it makes.
        runner = MLXCleanupRunner::make({
            .resolve =
                [this](DictationLanguage language) {
                    std::lock_guard guard(foldersMutex);
                    resolved.push_back(language);
                    return folders;
                },
            .engine = {[script = script](const fs::path& folder) -> lm::Result<std::shared_ptr<lm::TextModel>> {
                std::lock_guard guard(script->mutex);
                // Logged ahead of the failure check, so loadCount counts attempts and not
                // successes.
                script->loads.push_back(folder.string());
                if (script->brokenFolders.contains(folder.string())) return lm::Error{"malformed folder"};
                return std::shared_ptr<lm::TextModel>(std::make_shared<ScriptedModel>(script, folder.string()));
            }},
            .clock = clock,
            .workers = workers,
        });
    }

    void TearDown() override
    {
        // A release timer sleeps on the test clock and cannot finish while that clock stands
        // still. The clock is therefore run before waiting, for at most 2 s, until the tracked
        // tasks are done, so that none runs on into the next test.
        runner.reset();
        clock->run();
        detail::TaskTracker::waitUntilQuiescent(2000ms);
    }

    void setFolders(std::optional<MLXCleanupRunner::Folders> value)
    {
        std::lock_guard guard(foldersMutex);
        folders = std::move(value);
    }

    // Whether the runner still holds a model: the scripted models live only as long as someone holds them.
    bool holdsModel() const { return script->modelsAlive.load() > 0; }

    std::size_t loadCount()
    {
        std::lock_guard guard(script->mutex);
        return script->loads.size();
    }
};

TEST_F(RunnerFixture, LoadsOnceForCallsWithinTheIdleTimeAndReleasesAfterTheLast)
{
    EXPECT_EQ(runner->clean("system", "user", english), "Cleaned.");
    clock->advance(100s);
    EXPECT_EQ(runner->clean("system", "user again", english), "Cleaned.");
    EXPECT_EQ(loadCount(), 1u);
    // 200 s after the first call but 100 s after the second, which rescheduled the release.
    clock->advance(100s);
    EXPECT_TRUE(holdsModel());
    // Now 280 s after the first call and 180 s after the second, which is the idle limit. The next
    // call must load again, and must apply the adapter again to the fresh model.
    clock->advance(80s);
    EXPECT_FALSE(holdsModel());
    EXPECT_EQ(runner->clean("system", "user", english), "Cleaned.");
    EXPECT_EQ(loadCount(), 2u);
    std::lock_guard guard(script->mutex);
    EXPECT_EQ(script->adapters, (std::vector<std::string>{"/support/ProAdapters/cleanup-en", "/support/ProAdapters/cleanup-en"}));
}

TEST_F(RunnerFixture, AsksTheModelWithTheSystemAndUserTextsUnderTheGenerationLimits)
{
    ASSERT_TRUE(runner->clean("Clean up.", "Clean up the following dictation", english));
    // Held to the end of the test, because messages refers into the script's own vector.
    std::lock_guard guard(script->mutex);
    ASSERT_EQ(script->prompts.size(), 1u);
    const auto& messages = script->prompts[0];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role, "system");
    EXPECT_EQ(messages[0].content, "Clean up.");
    EXPECT_EQ(messages[1].role, "user");
    EXPECT_EQ(messages[1].content, "Clean up the following dictation");
    EXPECT_EQ(script->parameters[0].maxTokens, 1024);
    EXPECT_EQ(script->parameters[0].prefillStep, 512);
}

TEST_F(RunnerFixture, LoadsTheMergedModelWithoutAnAdapterAndReloadsWhenTheLanguageChanges)
{
    setFolders(MLXCleanupRunner::Folders{"/support/ProModel", std::nullopt});
    ASSERT_TRUE(runner->clean("s", "u", english));
    setFolders(MLXCleanupRunner::Folders{"/support/ProBase", fs::path("/support/ProAdapters/cleanup-ko")});
    ASSERT_TRUE(runner->clean("s", "u", korean));
    // Resolves a third time but finds the folders of the model already held, so it adds to
    // resolved and not to loads.
    runner->prewarm(korean);
    {
        std::lock_guard guard(foldersMutex);
        EXPECT_EQ(resolved, (std::vector<DictationLanguage>{english, korean, korean}));
    }
    std::lock_guard guard(script->mutex);
    EXPECT_EQ(script->loads, (std::vector<std::string>{"/support/ProModel", "/support/ProBase"}));
    EXPECT_EQ(script->adapters, std::vector<std::string>{"/support/ProAdapters/cleanup-ko"});
}

TEST_F(RunnerFixture, AFailedLoadAnswersNothingAndKeepsTheModelHeldBefore)
{
    ASSERT_TRUE(runner->clean("s", "u", english));
    script->brokenAdapters.insert("/support/ProAdapters/cleanup-zh");
    setFolders(MLXCleanupRunner::Folders{"/support/ProBase", fs::path("/support/ProAdapters/cleanup-zh")});
    // The base folder loads here and only its adapter fails. The new pair must not replace the
    // held model until both steps have succeeded.
    EXPECT_EQ(runner->clean("s", "u", english), std::nullopt);
    script->brokenFolders.insert("/support/ProModel");
    setFolders(MLXCleanupRunner::Folders{"/support/ProModel", std::nullopt});
    EXPECT_EQ(runner->clean("s", "u", english), std::nullopt);
    EXPECT_TRUE(holdsModel());

    // Back on the first folders, the held model serves without a load.
    setFolders(MLXCleanupRunner::Folders{"/support/ProBase", fs::path("/support/ProAdapters/cleanup-en")});
    EXPECT_EQ(runner->clean("s", "u", english), "Cleaned.");
    // One load for the first call, one for the base whose adapter failed and one for the broken
    // folder make 3; the last call adds none.
    EXPECT_EQ(loadCount(), 3u);
    // The failed loads scheduled no release: the model goes 180 s after the successful calls.
    clock->advance(180s);
    EXPECT_FALSE(holdsModel());
}

// The release timer starts on a worker, which reaches the test clock a moment after the call returns.
bool waitForSleepers(const TestClock& clock, std::size_t count)
{
    testing::eventually([&] { return clock.sleeperCount() >= count; }, 5s);
    // The wait ends at count or more, but the result asks for exactly count: with 2 sleepers where
    // 1 is expected, this is false. It is false as well when the wait runs out with too few.
    return clock.sleeperCount() == count;
}

TEST_F(RunnerFixture, AFailedLoadSchedulesNoReleaseButAFailedPrewarmDoes)
{
    script->brokenFolders.insert("/support/ProBase");
    EXPECT_EQ(runner->clean("s", "u", english), std::nullopt);
    EXPECT_EQ(clock->sleeperCount(), 0u);
    runner->prewarm(english);
    EXPECT_FALSE(holdsModel());
    EXPECT_TRUE(waitForSleepers(*clock, 1));
    // A failure is not remembered: the prewarm tries the same folder again, which makes the second
    // attempt.
    EXPECT_EQ(loadCount(), 2u);
}

TEST_F(RunnerFixture, PrewarmLoadsSoTheNextCleanStartsAtOnce)
{
    runner->prewarm(english);
    // Checked with no waiting, as prewarm returns only after the load is done.
    EXPECT_TRUE(holdsModel());
    EXPECT_EQ(runner->clean("s", "u", english), "Cleaned.");
    EXPECT_EQ(loadCount(), 1u);
}

TEST_F(RunnerFixture, WithNothingInstalledNothingIsLoadedAndAnEarlierModelIsStillReleased)
{
    ASSERT_TRUE(runner->clean("s", "u", english));
    setFolders(std::nullopt);
    clock->advance(100s);
    EXPECT_EQ(runner->clean("s", "u", english), std::nullopt);
    runner->prewarm(english);
    EXPECT_EQ(loadCount(), 1u);
    // 100 s and 80 s make the 180 s since the one successful call. Had either call without folders
    // put the release off, the model would still be held here.
    clock->advance(80s);
    EXPECT_FALSE(holdsModel());
}

TEST_F(RunnerFixture, TrimsTheAnswerAndTreatsBlankAnswersAndFailuresAsNothing)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"\n\n  Send it to Sarah.\n ", "Send it to Sarah."},
        {" \n\t\n ", std::nullopt},
        {"", std::nullopt},
        {"a\nb", "a\nb"},
    };
    // Only white space at the ends is cut, so the line break inside "a\nb" stays, and an answer
    // with nothing left becomes no answer at all.
    for (const auto& [answer, expected] : cases) {
        {
            std::lock_guard guard(script->mutex);
            script->answer = answer;
        }
        EXPECT_EQ(runner->clean("s", "u", english), expected) << answer;
    }
    script->generationFails = true;
    EXPECT_EQ(runner->clean("s", "u", english), std::nullopt);
    // The model stays loaded and its release scheduled.
    EXPECT_TRUE(holdsModel());
    EXPECT_EQ(loadCount(), 1u);
    // Five calls have been made by now, four from the table and the failed one, yet a single timer
    // remains: each call moves the release instead of adding another.
    EXPECT_TRUE(waitForSleepers(*clock, 1));
}

TEST_F(RunnerFixture, CancellingTheCallingEffectStopsTheGeneration)
{
    script->waitForCancel = true;
    CancellationToken token;
    std::promise<std::optional<std::string>> result;
    auto answer = result.get_future();
    std::atomic<bool> started{false};
    workers->submit(
        [&] {
            started = true;
            result.set_value(runner->clean("s", "u", english));
        },
        token);
    while (!started) std::this_thread::yield();
    // Cancelling waits until the model has been asked, so that it meets a running generation and
    // not a load. The guard is released on every turn of the loop, which lets generate take the
    // mutex to log its prompt.
    while (true) {
        std::lock_guard guard(script->mutex);
        if (!script->prompts.empty()) break;
    }
    token.cancel();
    ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(answer.get(), std::nullopt);
    // Cancelling ends the generation only; the model stays loaded for the next call.
    EXPECT_TRUE(holdsModel());
}

TEST_F(RunnerFixture, AReleaseDuringAGenerationLeavesThatGenerationItsModel)
{
    script->hold = true;
    std::optional<std::string> answer;
    // Runs on its own thread because the call blocks while hold is set, and this thread has to
    // move the clock meanwhile.
    std::thread caller([&] { answer = runner->clean("s", "u", english); });
    while (true) {
        std::lock_guard guard(script->mutex);
        if (!script->prompts.empty()) break;
    }
    // The release falls due in the middle of the generation. The runner drops its reference, but
    // the running call has its own, which keeps the model alive until the call is over.
    clock->advance(180s);
    EXPECT_TRUE(holdsModel()) << "the generation still has its model";
    script->hold = false;
    // Joined before answer is read, as the other thread writes it.
    caller.join();
    EXPECT_EQ(answer, "Cleaned.");
    EXPECT_FALSE(holdsModel()) << "released once the generation let go of it";
    EXPECT_EQ(runner->clean("s", "u", english), "Cleaned.");
    EXPECT_EQ(loadCount(), 2u);
}

// The product folder of the live stores, pointed at a fresh temporary folder.
class ProductFolder : public ::testing::Test {
protected:
    fs::path product() const { return sandbox_.product(); }
    // A folder holding only the marker an install writes last.
    void install(const std::string& folder) const { sandbox_.install(folder, "v1"); }

private:
    testing::ProductFolderSandbox sandbox_;
};

TEST_F(ProductFolder, TheSharedRunnerResolvesTheInstalledFoldersOfTheLocalesLanguage)
{
    struct Case {
        const char* name;
        std::vector<std::string> installed;
        std::optional<std::string> locale;
        // Empty when no usable folders are expected; the inner optional is empty when the model is
        // to run without an adapter.
        std::optional<std::pair<std::string, std::optional<std::string>>> expected; // model, adapter
    };
    // A missing locale counts as English. The older ProModel serves English alone, so Korean gets
    // nothing from it, and an adapter is of no use without ProBase.
    const Case cases[] = {
        {"nothing installed", {}, std::nullopt, std::nullopt},
        {"older English model", {"ProModel"}, std::nullopt, std::pair{"ProModel", std::nullopt}},
        {"base with the English adapter wins", {"ProModel", "ProBase", "ProAdapters/cleanup-en"}, "en-US",
         std::pair{"ProBase", std::optional<std::string>("ProAdapters/cleanup-en")}},
        {"Korean with only the older model", {"ProModel"}, "ko-KR", std::nullopt},
        {"Korean adapter", {"ProBase", "ProAdapters/cleanup-ko", "ProAdapters/cleanup-en"}, "ko-KR",
         std::pair{"ProBase", std::optional<std::string>("ProAdapters/cleanup-ko")}},
        {"an adapter without its base", {"ProAdapters/cleanup-en"}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Clears what the previous case installed, which could otherwise satisfy this one.
        fs::remove_all(product());
        for (const auto& folder : c.installed) install(folder);
        const auto folders = MLXCleanupRunner::installedFolders(ProCleanupClient::language(c.locale));
        ASSERT_EQ(folders.has_value(), c.expected.has_value()) << c.name;
        // Past the assertion, no folders here means that none were expected, so there is nothing
        // further to compare.
        if (!folders) continue;
        EXPECT_EQ(folders->modelDirectory, product() / c.expected->first) << c.name;
        const auto adapter = c.expected->second ? std::optional(product() / *c.expected->second) : std::nullopt;
        EXPECT_EQ(folders->adapterDirectory, adapter) << c.name;
    }
}

TEST_F(ProductFolder, TheLiveRunnerAnswersNothingWithoutAModelItCanLoad)
{
    const auto runner = MLXCleanupRunner::makeLive(std::make_shared<WorkerPool>());
    // No folders are found, so the call ends before any load; the second call below finds the
    // marker, gets as far as the engine and fails there, with the same empty answer.
    EXPECT_EQ(runner->clean("system", "user", english), std::nullopt); // nothing installed
    // A marker without the model's files: the real engine fails to load it, and nothing is held.
    install("ProModel");
    EXPECT_EQ(runner->clean("system", "user", english), std::nullopt);
}

} // namespace
} // namespace orvane
