/*
 * Checks what a JsonFileStore loads, writes and preserves, using real files in a temporary folder
 * for each test. The tests put good or damaged bytes at the store's path, load or save through the
 * store, then look at both the main file and the copies kept beside it. A load that finds
 * unreadable bytes yields nothing but keeps those bytes under a numbered name, so that a later
 * save cannot destroy them.
 */
#include "OrvaneCore/Clients/JsonFileStore.hpp"
#include "Base/Json.hpp"
#include "Base/AtomicFile.hpp"
#include "OrvaneCore/Models/Scratchpad.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

// The id is fixed and the date is 12.5 so that the exact bytes of the saved file can be compared
// further down.
const Scratchpad onePad{{ScratchpadNote(testing::uuid("AAAAAAAA-0000-4000-8000-000000000001"), "x/y", Date(12.5))}};

TEST(JsonFileStore, MissingEmptyOrBrokenFilesLoadAsNothing)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    EXPECT_FALSE(store.load<Scratchpad>());

    // The cases fail at different stages: no bytes, JSON cut short, an array where an object is
    // needed, an object without notes, and bytes that are not UTF-8.
    for (const char* bytes : {"", "{\"notes\":[", "[]", "{}", "\xff\xfe"}) {
        writeFile(store.path(), bytes);
        EXPECT_FALSE(store.load<Scratchpad>()) << bytes;
    }
}

TEST(JsonFileStore, SavedRecordLoadsEqualFromCompactBytes)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    store.save(toJson(onePad));
    EXPECT_EQ(store.load<Scratchpad>(), onePad);
    // Reading the raw file pins the format as well as the content: no spaces, keys in this order,
    // the slash in x/y escaped, and modified written out although the note was built with one
    // date.
    EXPECT_EQ(readFile(store.path()),
              R"({"notes":[{"id":"AAAAAAAA-0000-4000-8000-000000000001","body":"x\/y","created":12.5,"modified":12.5}]})");
}

TEST(JsonFileStore, UnreadableBytesAreKeptBesideBeforeTheNextSaveReplacesThem)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    // This is well-formed JSON, but its note lacks the created and modified dates that a saved
    // note has. It therefore fails as a Scratchpad, not as JSON, and must still be kept.
    const std::string damaged = R"({"notes":[{"id":"AAAAAAAA-0000-4000-8000-000000000001","body":"lost?"}]})";
    writeFile(store.path(), damaged);

    EXPECT_FALSE(store.load<Scratchpad>());
    store.save(toJson(onePad));

    EXPECT_EQ(store.load<Scratchpad>(), onePad);
    EXPECT_EQ(readFile(JsonFileStore::unreadablePath(store.path())), damaged);
}

TEST(JsonFileStore, EachUnreadableVersionIsKeptOnceAndNeverOverwritten)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    const std::string first = R"({"notes":"first"})", second = R"({"notes":"second"})";
    writeFile(store.path(), first);
    EXPECT_FALSE(store.load<Scratchpad>());
    EXPECT_FALSE(store.load<Scratchpad>());   // the same bytes again: no second copy
    writeFile(store.path(), second);
    EXPECT_FALSE(store.load<Scratchpad>());

    EXPECT_EQ(readFile(JsonFileStore::unreadablePath(store.path())), first);
    EXPECT_EQ(readFile(JsonFileStore::unreadablePath(store.path(), 2)), second);
    EXPECT_FALSE(std::filesystem::exists(JsonFileStore::unreadablePath(store.path(), 3)));

    // With first and second already stored, this loop brings the number of different damaged files
    // to keptUnreadableVersions + 2, two more than the store keeps. Each pass writes a new number,
    // so none is skipped as a repeat.
    for (int version = 3; version <= JsonFileStore::keptUnreadableVersions + 2; ++version) {
        writeFile(store.path(), "{\"notes\":" + std::to_string(version) + "}");
        store.load<Scratchpad>();
    }
    // Once the slots are full the later damaged files are not copied: the earliest copy stays as
    // it was, and no slot is opened past the limit.
    EXPECT_EQ(readFile(JsonFileStore::unreadablePath(store.path())), first);
    EXPECT_FALSE(std::filesystem::exists(JsonFileStore::unreadablePath(store.path(), JsonFileStore::keptUnreadableVersions + 1)));
}

TEST(JsonFileStore, AFileTooLargeToReadIsKeptBeforeTheNextSave)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    writeFile(store.path(), "{\"notes\":[]}");
    // Sparse: past the read limit without writing it all.
    std::filesystem::resize_file(store.path(), defaultFileSizeLimit + 1);
    EXPECT_FALSE(store.load<Scratchpad>());
    store.save(toJson(onePad));
    store.waitUntilWritten();
    // The size is compared instead of the content, since the file is one byte past the limit for
    // reading.
    EXPECT_EQ(std::filesystem::file_size(JsonFileStore::unreadablePath(store.path())), defaultFileSizeLimit + 1);
    EXPECT_EQ(store.load<Scratchpad>(), onePad);
}

TEST(JsonFileStore, ARecordFollowedByANulAndMoreIsUnreadableAndKept)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    // The NUL is added as a single char because a string built from a plain literal would end
    // there, and the tail that makes this record damaged would be missing from the file.
    const std::string damaged = std::string(R"({"notes":[]})") + '\0' + "lost tail";
    writeFile(store.path(), damaged);
    EXPECT_FALSE(store.load<Scratchpad>());
    EXPECT_EQ(readFile(JsonFileStore::unreadablePath(store.path())), damaged);
}

TEST(JsonFileStore, EmptyOrMissingFilesLeaveNothingBeside)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    store.load<Scratchpad>();
    writeFile(store.path(), "");
    store.load<Scratchpad>();
    // Neither a missing file nor one of zero bytes has content to lose, so no copy is made for
    // them.
    EXPECT_FALSE(std::filesystem::exists(JsonFileStore::unreadablePath(store.path())));
}

TEST(JsonFileStore, UnencodableValueLeavesThePreviousFile)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "scratchpad.json");
    store.save(toJson(onePad));
    // JSON has no way to write infinity, so this value cannot be encoded. The save must give up
    // before it touches the file, which still holds onePad.
    store.save(Json{{"days", std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(store.load<Scratchpad>(), onePad);
}

TEST(JsonFileStore, FolderRemovedWhileRunningIsMadeAgain)
{
    TemporaryFolder folder;
    JsonFileStore store(folder / "Orvane" / "scratchpad.json");
    store.save(toJson(onePad));
    EXPECT_EQ(store.load<Scratchpad>(), onePad);
    // The same store object is used after its folder has gone, so the folder must be made as part
    // of a save and not just when the store is built.
    std::filesystem::remove_all(folder / "Orvane");
    EXPECT_FALSE(store.load<Scratchpad>());
    store.save(toJson(onePad));
    EXPECT_EQ(store.load<Scratchpad>(), onePad);
}

TEST(JsonFileStore, WriteFailureIsDropped)
{
    TemporaryFolder folder;
    // A regular file sits where the parent folder should be, so the folder cannot be made and the
    // write has to fail. The save must return normally all the same, and the load then finds
    // nothing.
    writeFile(folder / "blocker", "not a folder");
    JsonFileStore blocked(folder / "blocker" / "scratchpad.json");
    blocked.save(toJson(onePad));
    EXPECT_FALSE(blocked.load<Scratchpad>());
}

} // namespace
} // namespace orvane
