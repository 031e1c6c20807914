/*
 * Checks that a config watcher delivers the validated file on subscribing and reloads it 300 ms
 * after the last change it noticed. The fixture subscribes with a callback that counts notices,
 * while a Collector takes deliveries on a second thread. After a change, a test waits until the
 * notices are counted and the reload sleeps on the test clock, and only then advances that clock.
 * Advancing sooner would let a late notice set a new deadline and leave the reload waiting.
 */
#include "OrvaneCore/Clients/AgentConfigWatcher.hpp"

#include "OrvaneAgentConfig/AgentConfigFile.hpp"
#include "Store/TestClock.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Takes every delivery on a thread of its own, as the root's effect does.
class Collector {
public:
    explicit Collector(ChannelConsumer<AgentConfig> consumer) : consumer_(std::move(consumer))
    {
        // Started in the body, not the initializer list: the mutex, condition and list are
        // declared after thread_ and must exist before the thread uses them.
        thread_ = std::thread([this] {
            // The wait for the next config happens without the lock, so readers are not held up
            // between deliveries.
            while (auto config = consumer_.next(token_)) {
                std::lock_guard lock(mutex_);
                received_.push_back(std::move(*config));
                changed_.notify_all();
            }
            std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        });
    }
    // Destroying a thread that is still joinable would end the program.
    ~Collector() { stop(); }

    void stop()
    {
        token_.cancel();
        // The check allows a second call, as when a test stops the collector and the destructor
        // follows.
        if (thread_.joinable()) thread_.join();
    }

    // Real time here only bounds a wait for another thread; it never times the watcher.
    std::vector<AgentConfig> waitFor(std::size_t count, std::chrono::milliseconds bound = 5s)
    {
        std::unique_lock lock(mutex_);
        // The count is a total since the start, not of new arrivals. On timeout or end of stream
        // fewer may be returned, so callers check the size.
        changed_.wait_for(lock, bound, [&] { return received_.size() >= count || ended_; });
        return received_;
    }
    bool waitForEnd()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return ended_; });
    }
    std::vector<AgentConfig> received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    ChannelConsumer<AgentConfig> consumer_;
    CancellationToken token_;
    std::thread thread_;
    // Guards received_ and ended_, which both threads use.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AgentConfig> received_;
    bool ended_ = false;
};

AgentConfig configWith(std::vector<std::string> terms)
{
    auto config = AgentConfigFile::defaultConfig();
    config.dictionary = std::move(terms);
    return config;
}

void writeText(const fs::path& path, const std::string& text)
{
    // Writes in place, unlike an atomic save, so the tests expect one notice for it instead of
    // two.
    std::ofstream(path, std::ios::trunc) << text;
}

class AgentConfigWatcherTest : public ::testing::Test {
protected:
    TemporaryFolder home{"orvane-watcher"};
    // Built from home, as file is from folder, so the order of these members matters.
    fs::path folder = home.path() / "Orvane";
    fs::path file = folder / "agent-config.json";
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();

    std::mutex mutex;
    std::condition_variable noticedChanged;
    std::size_t notices = 0;
    // Running total of notices expected so far; two saves in a row raise it to 2 and then 4.
    std::size_t awaited = 0;

    ChannelConsumer<AgentConfig> subscribe()
    {
        // The callback uses the fixture, so a subscription must end before the fixture does. The
        // tests hold theirs in local variables.
        return AgentConfigWatcher::watching(file, clock, [this] {
                   std::lock_guard lock(mutex);
                   ++notices;
                   noticedChanged.notify_all();
               }).changes();
    }

    // An atomic save is noticed twice: the file moved into place, then its close under the
    // new name. Waiting for fewer would let the second notice move the deadline after the
    // test has advanced the clock.
    static constexpr std::size_t noticesOfASave = 2;

    // Waits until a change has been noticed as often as it will be, and the reload sleeps on
    // the test clock.
    bool waitForPendingReload(std::size_t noticesOfTheChange = noticesOfASave)
    {
        std::unique_lock lock(mutex);
        awaited += noticesOfTheChange;
        if (!noticedChanged.wait_for(lock, 5s, [&] { return notices >= awaited; })) return false;
        // Absorbs extra notices, so they are not counted towards the next change.
        awaited = notices;
        // Released before polling, or a further notice would block in the callback.
        lock.unlock();
        return waitForSleepers(1);
    }
    bool waitForSleepers(std::size_t count)
    {
        // Polls for about five seconds at most. A count of 0 shows that the reload is no longer
        // sleeping.
        for (int i = 0; i < 5000; ++i) {
            if (clock->sleeperCount() == count) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

TEST_F(AgentConfigWatcherTest, DeliversTheValidatedFileAtOnceWhenSubscribing)
{
    std::vector<std::string> terms;
    for (int i = 0; i < 2500; ++i) terms.push_back("term" + std::to_string(i));
    // A save returns something that tests false on success.
    ASSERT_FALSE(AgentConfigFile::save(configWith(terms), file));

    Collector collector(subscribe());
    auto received = collector.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dictionary.size(), AgentConfig::maxDictionaryEntries);
}

TEST_F(AgentConfigWatcherTest, CreatesTheMissingFolderAndDeliversAFileSavedLaterAfterTheDebounce)
{
    Collector collector(subscribe());
    EXPECT_TRUE(fs::is_directory(folder));

    ASSERT_FALSE(AgentConfigFile::save(configWith({"kubectl"}), file));
    ASSERT_TRUE(waitForPendingReload());
    // 299 ms and then 1 ms more pin the debounce to exactly 300 ms.
    clock->advance(299ms);
    EXPECT_TRUE(collector.received().empty());
    clock->advance(1ms);
    auto received = collector.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dictionary, std::vector<std::string>{"kubectl"});
}

TEST_F(AgentConfigWatcherTest, ABurstOfSavesEndsInOneReloadAfterTheLastSave)
{
    Collector collector(subscribe());
    for (const char* term : {"one", "two", "three"}) {
        ASSERT_FALSE(AgentConfigFile::save(configWith({term}), file));
        ASSERT_TRUE(waitForPendingReload());
        // Saves fall at 0, 100 and 200 ms, so the loop ends at 300 with the deadline at 500.
        // Advancing 199 reaches 499, still silent, and 1 more delivers.
        clock->advance(100ms);
    }
    // 100 ms after the third save: the reload waits until 300 ms after it.
    clock->advance(199ms);
    EXPECT_TRUE(collector.received().empty());
    clock->advance(1ms);
    auto received = collector.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dictionary, std::vector<std::string>{"three"});
}

TEST_F(AgentConfigWatcherTest, BrokenJsonDeliversNothingAndTheMendedFileIsDelivered)
{
    ASSERT_FALSE(AgentConfigFile::save(configWith({"git"}), file));
    Collector collector(subscribe());
    ASSERT_EQ(collector.waitFor(1).size(), 1u);

    writeText(file, "{\"version\": 1, \"dictionary\": [");
    ASSERT_TRUE(waitForPendingReload(1));
    clock->advance(300ms);
    // The broken file's reload must have woken before the next save, or both changes would share
    // one debounce.
    ASSERT_TRUE(waitForSleepers(0));

    ASSERT_FALSE(AgentConfigFile::save(configWith({"git", "npm"}), file));
    ASSERT_TRUE(waitForPendingReload());
    clock->advance(300ms);
    auto received = collector.waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].dictionary, (std::vector<std::string>{"git", "npm"}));
}

TEST_F(AgentConfigWatcherTest, ASaveThatLeavesTheContentAsItWasDeliversNothing)
{
    ASSERT_FALSE(AgentConfigFile::save(configWith({"git"}), file));
    Collector collector(subscribe());
    ASSERT_EQ(collector.waitFor(1).size(), 1u);

    // The same content written again, then a real change: only the change is delivered.
    ASSERT_FALSE(AgentConfigFile::save(configWith({"git"}), file));
    ASSERT_TRUE(waitForPendingReload());
    clock->advance(300ms);
    ASSERT_TRUE(waitForSleepers(0));
    ASSERT_FALSE(AgentConfigFile::save(configWith({"make"}), file));
    ASSERT_TRUE(waitForPendingReload());
    clock->advance(300ms);
    auto received = collector.waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    // Had the unchanged content been delivered, it would stand here as "git".
    EXPECT_EQ(received[1].dictionary, std::vector<std::string>{"make"});
}

TEST_F(AgentConfigWatcherTest, OnlyTheAgentConfigFileAndTheFolderItselfConcernTheWatch)
{
    struct Case {
        const char* entry;
        bool concerns;
    };
    // The empty name stands for the folder itself. The last two names contain the config's name,
    // so a loose match would fail.
    for (const auto& c : std::vector<Case>{{"agent-config.json", true},
                                           {"", true},
                                           {"settings.json", false},
                                           {".agent-config.json.tmp-1", false},
                                           {"agent-config.json.lock", false}}) {
        EXPECT_EQ(AgentConfigWatcher::concernsFile(c.entry, "agent-config.json"), c.concerns) << c.entry;
    }
}

TEST_F(AgentConfigWatcherTest, AFolderRemovedAndMadeAgainIsFollowed)
{
    Collector collector(subscribe());
    fs::remove_all(folder);
    // Removing the folder is expected to give one notice.
    ASSERT_TRUE(waitForPendingReload(1));
    clock->advance(300ms);
    ASSERT_TRUE(waitForSleepers(0));

    ASSERT_FALSE(AgentConfigFile::save(configWith({"cargo"}), file));
    ASSERT_TRUE(waitForPendingReload(1));
    // The folder's return is noticed first; whether the save is noticed as well depends on
    // how far it got before the new watch was in place, and each notice moves the deadline
    // on. Let the debounce run out as often as the watcher asks, as real time would.
    std::vector<AgentConfig> received;
    for (int i = 0; i < 20 && received.empty(); ++i) {
        clock->advance(300ms);
        // A short real wait per round, so the loop can go on to advance the clock again if the
        // deadline moved.
        received = collector.waitFor(1, 100ms);
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dictionary, std::vector<std::string>{"cargo"});
}

TEST_F(AgentConfigWatcherTest, AFolderThatCannotBeMadeEndsTheStreamAtOnce)
{
    writeText(home.path() / "Orvane", "a file where the folder belongs");
    auto consumer = subscribe();
    // Called directly without a collector: the stream must already be over, or this would block.
    EXPECT_EQ(consumer.next(), std::nullopt);
}

TEST_F(AgentConfigWatcherTest, EndingTheSubscriptionDropsThePendingReload)
{
    Collector collector(subscribe());
    ASSERT_FALSE(AgentConfigFile::save(configWith({"go"}), file));
    ASSERT_TRUE(waitForPendingReload());
    collector.stop();
    // Checked without polling: by the time stop returns, the sleeping reload must be gone.
    EXPECT_EQ(clock->sleeperCount(), 0u);
    // Well past the 300 ms at which the reload would have fired.
    clock->advance(1s);
    EXPECT_TRUE(collector.received().empty());
}

} // namespace
} // namespace orvane
