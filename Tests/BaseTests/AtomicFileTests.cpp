/*
 * Checks the file helpers against a real temporary folder: atomic replacement, size-limited reads,
 * opening regular files only, private directories and descriptor ownership. The fixture's own
 * helpers plant files and inspect names and modes with plain library calls, so the results do not
 * rest on the code under test. The calls that report an error as an optional value give an empty
 * one on success, which is why ASSERT_FALSE there means that the call worked.
 */
#include "Base/AtomicFile.hpp"

#include "Support/PlantedFifo.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <variant>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    std::vector<std::string> entries(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so names are sorted before being compared with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Uses lstat, so a link would report its own mode and not its target's. The mask removes the
    // file type: 0100600 becomes 0600.
    static unsigned mode(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    // The temporary stream closes at the end of the statement, so the bytes are in the file when
    // this returns.
    static void writePlain(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Must stay above root, since members are initialised in declaration order and root is taken
    // from it.
    TemporaryFolder folder{"orvane-atomic"};
    const fs::path root = folder.path();
};

TEST_F(AtomicFileTest, WritesAPrivateFileAndLeavesNoTemporaryBehind)
{
    const fs::path target = root / "settings.json";
    // The length is given because the text holds a zero byte, where a plain literal would end: 7
    // bytes of JSON, the zero and 4 of "tail" make 12.
    const std::string bytes = std::string("{\"a\":1}\0tail", 12);
    ASSERT_FALSE(writeFileAtomicallyReportingError(target, bytes));
    EXPECT_EQ(readWholeFile(target), bytes);
    EXPECT_EQ(mode(target), 0600u);
    // Listing the whole folder also catches a temporary file under whatever name.
    EXPECT_EQ(entries(root), (std::vector<std::string>{"settings.json"}));
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileWhole)
{
    const fs::path target = root / "history.json";
    // The old content is much longer than the new, so leftover bytes would show if the file were
    // only partly overwritten. Its wider mode must not survive either.
    writePlain(target, std::string(10000, 'x'));
    ::chmod(target.c_str(), 0644);
    ASSERT_TRUE(writeFileAtomically(target, "[]"));
    EXPECT_EQ(readWholeFile(target), "[]");
    EXPECT_EQ(mode(target), 0600u);
    // Empty content is a valid write, and reading it back gives an empty string rather than no
    // value.
    ASSERT_TRUE(writeFileAtomically(target, ""));
    EXPECT_EQ(readWholeFile(target), "");
    EXPECT_EQ(entries(root), (std::vector<std::string>{"history.json"}));
}

TEST_F(AtomicFileTest, ReplacesALinkInsteadOfWritingThroughIt)
{
    const fs::path elsewhere = root / "elsewhere.txt";
    writePlain(elsewhere, "keep");
    const fs::path target = root / "link.json";
    // The link points at a file with known content, so a write that followed it would change
    // "keep".
    fs::create_symlink(elsewhere, target);
    ASSERT_TRUE(writeFileAtomically(target, "new"));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(readWholeFile(target), "new");
    EXPECT_EQ(readWholeFile(elsewhere), "keep");
}

TEST_F(AtomicFileTest, RefusesFoldersItCannotWriteSafely)
{
    fs::create_directory(root / "real");
    fs::create_directory_symlink(root / "real", root / "linked");
    fs::create_directory(root / "target-is-folder.json");
    // Each row breaks one rule: the parent is a link, the parent is missing, the target is a
    // folder, and the last component is "..", which also names a folder.
    const struct {
        fs::path target;
        int code;
    } cases[] = {
        {root / "linked" / "a.json", ELOOP},
        {root / "missing" / "a.json", ENOENT},
        {root / "target-is-folder.json", EISDIR},
        {root / "real" / "..", EISDIR},
    };
    for (const auto& c : cases) {
        auto error = writeFileAtomicallyReportingError(c.target, "x");
        ASSERT_TRUE(error) << c.target;
        EXPECT_EQ(error->code, c.code) << c.target;
        EXPECT_FALSE(error->message.empty());
    }
    // A refused write must leave nothing behind, neither in the folders it was aimed at nor beside
    // them.
    EXPECT_TRUE(entries(root / "real").empty());
    EXPECT_TRUE(entries(root / "target-is-folder.json").empty());
    EXPECT_EQ(entries(root), (std::vector<std::string>{"linked", "real", "target-is-folder.json"}));
}

TEST_F(AtomicFileTest, ReadFailuresCarryTheirReason)
{
    writePlain(root / "big", std::string(100, 'b'));
    ::mkfifo((root / "fifo").c_str(), 0600);
    fs::create_directory(root / "folder");
    const struct {
        fs::path path;
        int code;
    } cases[] = {
        {root / "missing.json", ENOENT},
        {root / "folder", EISDIR},
        {root / "big", EFBIG},
        {root / "fifo", EINVAL},  // must not block waiting for a writer
    };
    for (const auto& c : cases) {
        // The limit of 99 is one byte less than "big" holds. The other rows must fail for their
        // own reasons, whatever the limit.
        auto result = readWholeFileReportingError(c.path, 99);
        ASSERT_TRUE(std::holds_alternative<FileError>(result)) << c.path;
        EXPECT_EQ(std::get<FileError>(result).code, c.code) << c.path;
        EXPECT_FALSE(readWholeFile(c.path, 99)) << c.path;
    }
    // The limit is inclusive: 100 bytes are still read with a limit of 100.
    EXPECT_EQ(readWholeFile(root / "big", 100), std::string(100, 'b'));

    writePlain(root / "secret", "s");
    ::chmod((root / "secret").c_str(), 0);
    // Root may read files whatever their permission bits, so the denial can only be expected for
    // other users.
    if (::geteuid() != 0) {
        auto denied = readWholeFileReportingError(root / "secret");
        ASSERT_TRUE(std::holds_alternative<FileError>(denied));
        EXPECT_EQ(std::get<FileError>(denied).code, EACCES);
        EXPECT_EQ(std::get<FileError>(denied).message, "Permission denied");
    }
}

TEST_F(AtomicFileTest, AWriteRemovesTemporaryFilesLeftByKilledWrites)
{
    const fs::path target = root / "usage-stats.json";
    // Moves the modification time back, which makes a file look abandoned without the test having
    // to wait.
    const auto age = [](const fs::path& path, std::chrono::seconds by) {
        fs::last_write_time(path, fs::last_write_time(path) - by);
    };
    // Left by a killed writer: old and locked by nobody.
    writePlain(root / ".usage-stats.json.0badf00d.tmp", "half");
    age(root / ".usage-stats.json.0badf00d.tmp", std::chrono::seconds(60));
    // Held by a writer still at work, and one just made: both stay.
    writePlain(root / ".usage-stats.json.11111111.tmp", "busy");
    age(root / ".usage-stats.json.11111111.tmp", std::chrono::seconds(60));
    const int busy = ::open((root / ".usage-stats.json.11111111.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    // A flock lock belongs to this open of the file, so it conflicts with a lock tried through
    // another descriptor even in the same process.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    // Unlocked but not aged, so only its recent time can protect it.
    writePlain(root / ".usage-stats.json.22222222.tmp", "new");
    // Another file's temporary and names that only look alike are not this write's business.
    writePlain(root / ".history.json.33333333.tmp", "other");
    // Lacks the eight-character part between the name and ".tmp", so it does not have the shape of
    // this target's temporaries.
    writePlain(root / ".usage-stats.json.tmp", "odd");
    age(root / ".history.json.33333333.tmp", std::chrono::seconds(60));
    age(root / ".usage-stats.json.tmp", std::chrono::seconds(60));

    ASSERT_FALSE(writeFileAtomicallyReportingError(target, "{}"));
    ::close(busy);
    // Of the planted files only the one ending in 0badf00d.tmp is gone: it was the only one that
    // was old, unlocked and named for this target.
    EXPECT_EQ(entries(root), (std::vector<std::string>{".history.json.33333333.tmp", ".usage-stats.json.11111111.tmp",
                                                       ".usage-stats.json.22222222.tmp", ".usage-stats.json.tmp",
                                                       "usage-stats.json"}));
}

TEST_F(AtomicFileTest, OpensOnlyRegularFilesAndNeverHangsOnAFifo)
{
    testing::PlantedFifo fifo(root / "in-flight.json");
    ASSERT_TRUE(fifo.planted());
    struct Case {
        const char* name;
        int flags;
    };
    // An ordinary open for reading or writing waits until a FIFO's other end is opened, so these
    // flags would hang without special handling.
    for (const Case& c : {Case{"read", O_RDONLY}, Case{"write", O_WRONLY | O_CREAT | O_TRUNC}, Case{"read and create", O_RDONLY | O_CREAT}}) {
        // Starts out holding a descriptor, so the check for an error below cannot pass unless the
        // call stored one.
        std::variant<FileDescriptor, FileError> opened;
        EXPECT_TRUE(fifo.returnsOnItsOwn([&] { opened = openRegularFile(fifo.path(), c.flags); })) << c.name;
        ASSERT_TRUE(std::holds_alternative<FileError>(opened)) << c.name;
        const int code = std::get<FileError>(opened).code;
        // Either code is right: a non-blocking open for writing gets ENXIO when a FIFO has no
        // reader, while a FIFO that does open is turned down with EINVAL.
        EXPECT_TRUE(code == EINVAL || code == ENXIO) << c.name << ": " << code;
    }
    auto folderOpen = openRegularFile(root, O_RDONLY);
    ASSERT_TRUE(std::holds_alternative<FileError>(folderOpen));
    EXPECT_EQ(std::get<FileError>(folderOpen).code, EISDIR);

    // A regular file comes back blocking, and truncated only when asked.
    writePlain(root / "plain", "12345");
    auto kept = openRegularFile(root / "plain", O_RDWR);
    ASSERT_TRUE(std::holds_alternative<FileDescriptor>(kept));
    // Later reads and writes expect ordinary blocking behaviour, so the non-blocking flag must not
    // remain on the descriptor.
    EXPECT_EQ(::fcntl(std::get<FileDescriptor>(kept).get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(fs::file_size(root / "plain"), 5u);
    ASSERT_TRUE(std::holds_alternative<FileDescriptor>(openRegularFile(root / "plain", O_WRONLY | O_TRUNC)));
    EXPECT_EQ(fs::file_size(root / "plain"), 0u);
}

TEST(FileDescriptor, ClosesOnceAndMovesOwnership)
{
    // pipe puts the read end in ends[0] and the write end in ends[1].
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    FileDescriptor reader(ends[0]);
    {
        FileDescriptor writer(ends[1]);
        // Ownership passes to moved and leaves writer empty, so only one of the two closes the
        // descriptor at the end of this scope.
        FileDescriptor moved = std::move(writer);
        EXPECT_FALSE(writer.valid());
        EXPECT_EQ(moved.get(), ends[1]);
    }
    // The write end is closed: the read end sees the end of the stream, and was not closed twice.
    char byte = 0;
    // Zero means the end of the stream, which a pipe reports only once no write end is open. Had
    // the move lost the descriptor, this read would wait forever.
    EXPECT_EQ(::read(reader.get(), &byte, 1), 0);
    // release gives up ownership without closing, so the number must still be open when fcntl asks
    // about it.
    const int raw = reader.release();
    EXPECT_FALSE(reader.valid());
    EXPECT_GE(::fcntl(raw, F_GETFD), 0);
    FileDescriptor again(raw);
    EXPECT_EQ(again.close(), 0);
    // After the explicit close the number is no longer an open descriptor, and fcntl fails.
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
}

TEST_F(AtomicFileTest, PrivateDirectoriesAreCreated0700AndNeverALink)
{
    const fs::path nested = root / "a" / "b" / "Orvane";
    // Creates the missing parents as well, and the outermost one must be just as private as the
    // last.
    ASSERT_FALSE(ensurePrivateDirectoryReportingError(nested));
    EXPECT_EQ(mode(root / "a"), 0700u);
    EXPECT_EQ(mode(nested), 0700u);
    // Repeating the call on an existing folder succeeds, with a trailing slash too.
    EXPECT_TRUE(ensurePrivateDirectory(nested));
    EXPECT_TRUE(ensurePrivateDirectory(root / "a" / "b" / "Orvane" / ""));

    fs::create_directory(root / "shared");
    // These bits add up to 0750, which differs from 0700 and so would reveal a changed mode.
    fs::permissions(root / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(ensurePrivateDirectory(root / "shared"));
    EXPECT_EQ(mode(root / "shared"), 0750u);  // an existing folder is the user's to keep

    // A link further up the path is followed, so "c" is created inside "a". Only a link as the
    // last component is refused, with ELOOP below.
    fs::create_directory_symlink(root / "a", root / "moved-home");
    EXPECT_TRUE(ensurePrivateDirectory(root / "moved-home" / "c"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "c"));

    auto linked = ensurePrivateDirectoryReportingError(root / "moved-home");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->code, ELOOP);
    writePlain(root / "file", "x");
    // A regular file in the parent's place cannot hold a folder, and the reason must reach the
    // caller as ENOTDIR.
    auto notFolder = ensurePrivateDirectoryReportingError(root / "file" / "sub");
    ASSERT_TRUE(notFolder);
    EXPECT_EQ(notFolder->code, ENOTDIR);
}

} // namespace
} // namespace orvane
