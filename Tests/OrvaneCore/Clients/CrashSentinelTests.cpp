#include "OrvaneCore/Clients/CrashSentinelStore.hpp"

#include "Support/PlantedFifo.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Base/AtomicFile.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace orvane {
namespace {

std::string golden(const std::string& name)
{
    auto bytes = readWholeFile(std::filesystem::path(ORVANE_TEST_DATA_DIR) / "golden" / name);
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or("");
}

void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const CrashSentinel cleanupAtQuarter{CrashSentinel::Stage::cleanup, Date(787593600.25), "0.1.0"};

TEST(CrashSentinelStore, markWritesTheCompactFormAndLoadReadsItBack)
{
    TemporaryFolder folder("sentinel");
    // The product folder does not exist yet: mark creates it.
    auto path = folder.path() / "Orvane" / "in-flight.json";
    auto store = CrashSentinelStore::file(path);

    store.mark(cleanupAtQuarter);
    EXPECT_EQ(readWholeFile(path), golden("in-flight.json"));
    EXPECT_EQ(store.load(), cleanupAtQuarter);
    EXPECT_TRUE(std::filesystem::exists(path));  // loading leaves the file alone

    store.clear();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(store.load(), std::nullopt);
    store.clear();  // nothing there: still quiet
}

TEST(CrashSentinelStore, aSecondMarkReplacesTheFirst)
{
    TemporaryFolder folder("sentinel");
    auto store = CrashSentinelStore::file(folder.path() / "in-flight.json");
    store.mark(cleanupAtQuarter);
    CrashSentinel later{CrashSentinel::Stage::recognition, Date(787593700.5), "unknown"};
    store.mark(later);
    EXPECT_EQ(store.load(), later);
}

TEST(CrashSentinelStore, aFifoInItsPlaceIsNeitherWrittenNorWaitedOn)
{
    TemporaryFolder folder("sentinel");
    testing::PlantedFifo fifo(folder.path() / "in-flight.json");
    ASSERT_TRUE(fifo.planted());
    auto store = CrashSentinelStore::file(fifo.path());
    EXPECT_TRUE(fifo.returnsOnItsOwn([&] { store.mark(cleanupAtQuarter); }));
    std::optional<CrashSentinel> loaded = cleanupAtQuarter;
    EXPECT_TRUE(fifo.returnsOnItsOwn([&] { loaded = store.load(); }));
    EXPECT_EQ(loaded, std::nullopt);
}

TEST(CrashSentinelStore, readsWhatItCanAndLeavesUnreadableFilesInPlace)
{
    struct Case {
        const char* name;
        std::string content;
        std::optional<CrashSentinel> expected;
    };
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"not JSON", "stage=cleanup", std::nullopt},
        {"no version", R"({"stage":"cleanup","startedAt":787593600.25})", std::nullopt},
        {"no stage", R"({"startedAt":787593600.25,"version":"0.1.0"})", std::nullopt},
        {"stage in other case", R"({"stage":"Cleanup","startedAt":787593600.25,"version":"0.1.0"})", std::nullopt},
        {"date as text", R"({"stage":"cleanup","startedAt":"787593600.25","version":"0.1.0"})", std::nullopt},
        {"version as number", R"({"stage":"cleanup","startedAt":787593600.25,"version":1})", std::nullopt},
        {"an array", R"([1,2,3])", std::nullopt},
        {"other order", R"({"version":"0.1.0","startedAt":787593600.25,"stage":"cleanup"})", cleanupAtQuarter},
        {"extra members", R"({"stage":"cleanup","pid":42,"startedAt":787593600.25,"version":"0.1.0"})",
         cleanupAtQuarter},
        {"recognition", R"({"stage":"recognition","startedAt":1,"version":"2.0"})",
         CrashSentinel{CrashSentinel::Stage::recognition, Date(1), "2.0"}},
    };
    TemporaryFolder folder("sentinel");
    auto path = folder.path() / "in-flight.json";
    auto store = CrashSentinelStore::file(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(path, c.content);
        EXPECT_EQ(store.load(), c.expected);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

TEST(CrashPolicy, skipsOnlyTheStageThatWasInterrupted)
{
    CrashSentinel recognition{CrashSentinel::Stage::recognition, Date(0), "unknown"};
    EXPECT_FALSE(CrashPolicy::wasInterrupted(CrashSentinel::Stage::cleanup, std::nullopt));
    EXPECT_TRUE(CrashPolicy::wasInterrupted(CrashSentinel::Stage::cleanup, cleanupAtQuarter));
    EXPECT_FALSE(CrashPolicy::wasInterrupted(CrashSentinel::Stage::cleanup, recognition));
    EXPECT_TRUE(CrashPolicy::wasInterrupted(CrashSentinel::Stage::recognition, recognition));
}

TEST(CrashPolicy, noticeTextsNameWhatWasSwitchedOff)
{
    EXPECT_EQ(CrashPolicy::noticeText(CrashSentinel::Stage::cleanup),
              "Orvane closed unexpectedly while polishing your last dictation, so it has switched that step off. "
              "Dictation still works and still fixes spacing, capitals and your dictionary words — it just will not "
              "rephrase. Turn it back on in Settings once you have updated.");
    EXPECT_EQ(CrashPolicy::noticeText(CrashSentinel::Stage::recognition),
              "Orvane closed unexpectedly while starting Pro Dazav, so it has switched back to the built-in "
              "recogniser. Dictation still works. Turn Pro Dazav back on in Settings once you have updated.");
}

} // namespace
} // namespace orvane
