#include "Base/AtomicFile.hpp"

#include "TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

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
        std::sort(names.begin(), names.end());
        return names;
    }

    static unsigned mode(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    static void writePlain(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    TemporaryFolder folder{"orvane-atomic"};
    const fs::path root = folder.path();
};

TEST_F(AtomicFileTest, WritesAPrivateFileAndLeavesNoTemporaryBehind)
{
    const fs::path target = root / "settings.json";
    const std::string bytes = std::string("{\"a\":1}\0tail", 12);
    ASSERT_FALSE(writeFileAtomicallyReportingError(target, bytes));
    EXPECT_EQ(readWholeFile(target), bytes);
    EXPECT_EQ(mode(target), 0600u);
    EXPECT_EQ(entries(root), (std::vector<std::string>{"settings.json"}));
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileWhole)
{
    const fs::path target = root / "history.json";
    writePlain(target, std::string(10000, 'x'));
    ::chmod(target.c_str(), 0644);
    ASSERT_TRUE(writeFileAtomically(target, "[]"));
    EXPECT_EQ(readWholeFile(target), "[]");
    EXPECT_EQ(mode(target), 0600u);
    ASSERT_TRUE(writeFileAtomically(target, ""));
    EXPECT_EQ(readWholeFile(target), "");
    EXPECT_EQ(entries(root), (std::vector<std::string>{"history.json"}));
}

TEST_F(AtomicFileTest, ReplacesALinkInsteadOfWritingThroughIt)
{
    const fs::path elsewhere = root / "elsewhere.txt";
    writePlain(elsewhere, "keep");
    const fs::path target = root / "link.json";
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
        auto result = readWholeFileReportingError(c.path, 99);
        ASSERT_TRUE(std::holds_alternative<FileError>(result)) << c.path;
        EXPECT_EQ(std::get<FileError>(result).code, c.code) << c.path;
        EXPECT_FALSE(readWholeFile(c.path, 99)) << c.path;
    }
    EXPECT_EQ(readWholeFile(root / "big", 100), std::string(100, 'b'));

    writePlain(root / "secret", "s");
    ::chmod((root / "secret").c_str(), 0);
    if (::geteuid() != 0) {
        auto denied = readWholeFileReportingError(root / "secret");
        ASSERT_TRUE(std::holds_alternative<FileError>(denied));
        EXPECT_EQ(std::get<FileError>(denied).code, EACCES);
        EXPECT_EQ(std::get<FileError>(denied).message, "Permission denied");
    }
}

TEST_F(AtomicFileTest, PrivateDirectoriesAreCreated0700AndNeverALink)
{
    const fs::path nested = root / "a" / "b" / "Orvane";
    ASSERT_FALSE(ensurePrivateDirectoryReportingError(nested));
    EXPECT_EQ(mode(root / "a"), 0700u);
    EXPECT_EQ(mode(nested), 0700u);
    EXPECT_TRUE(ensurePrivateDirectory(nested));
    EXPECT_TRUE(ensurePrivateDirectory(root / "a" / "b" / "Orvane" / ""));

    fs::create_directory(root / "shared");
    fs::permissions(root / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(ensurePrivateDirectory(root / "shared"));
    EXPECT_EQ(mode(root / "shared"), 0750u);  // an existing folder is the user's to keep

    fs::create_directory_symlink(root / "a", root / "moved-home");
    EXPECT_TRUE(ensurePrivateDirectory(root / "moved-home" / "c"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "c"));

    auto linked = ensurePrivateDirectoryReportingError(root / "moved-home");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->code, ELOOP);
    writePlain(root / "file", "x");
    auto notFolder = ensurePrivateDirectoryReportingError(root / "file" / "sub");
    ASSERT_TRUE(notFolder);
    EXPECT_EQ(notFolder->code, ENOTDIR);
}

} // namespace
} // namespace orvane
