/*
 * Checks what a JsonFileStore writes when several threads save at once: a save that arrives during
 * a running write must not be lost to an older one, and the file must end up holding one whole
 * record. The first test replaces the file write with a callback that it can hold on a condition
 * variable, and the second lets eight threads save to a real file and reads the result back.
 */
#include "OrvaneCore/Clients/JsonFileStore.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Models/Scratchpad.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// The first write is held until the test lets it go, so the saves that arrive meanwhile race it.
TEST(JsonFileStoreConcurrency, ANewerSaveIsNeverOverwrittenByAnOlderOne)
{
    TemporaryFolder folder;
    std::mutex mutex;
    std::condition_variable changed;
    bool firstWriteStarted = false;
    bool releaseFirstWrite = false;
    std::vector<std::string> written;

    JsonFileStore store(folder / "usage.json", [&](const std::filesystem::path&, std::string_view bytes) {
        std::unique_lock lock(mutex);
        written.emplace_back(bytes);
        // Only the first write is held. The wait gives up the mutex while it sleeps, so the main
        // thread can lock it to see firstWriteStarted and later set releaseFirstWrite.
        if (written.size() == 1) {
            firstWriteStarted = true;
            changed.notify_all();
            changed.wait(lock, [&] { return releaseFirstWrite; });
        }
        return true;
    });

    std::thread slow([&] { store.save(Json{{"v", 1}}); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return firstWriteStarted; });
    }
    std::thread second([&] { store.save(Json{{"v", 2}}); });
    second.join(); // returns at once: the running writer takes its bytes
    store.save(Json{{"v", 3}});
    {
        std::lock_guard lock(mutex);
        releaseFirstWrite = true;
        changed.notify_all();
    }
    slow.join();
    store.waitUntilWritten();

    // Three saves give two writes: 3 took the place of 2 while 1 was still being held, so 2 never
    // reaches the writer.
    EXPECT_EQ(written, (std::vector<std::string>{R"({"v":1})", R"({"v":3})"}));
}

TEST(JsonFileStoreConcurrency, ManySaversLeaveOneCompleteRecord)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    std::vector<std::thread> savers;
    for (int i = 0; i < 8; ++i)
        savers.emplace_back([&, i] {
            for (int j = 0; j < 20; ++j)
                store.save(toJson(Scratchpad{{ScratchpadNote(Uuid::random(), std::to_string(i * 100 + j), Date(j))}}));
        });
    for (auto& saver : savers)
        saver.join();
    store.waitUntilWritten();
    const auto loaded = store.load<Scratchpad>();
    ASSERT_TRUE(loaded);
    // Each of the 160 saves carries a pad with a single note, so one note means one saver's
    // record, not a blend.
    EXPECT_EQ(loaded->notes.size(), 1u);
}

} // namespace
} // namespace orvane
