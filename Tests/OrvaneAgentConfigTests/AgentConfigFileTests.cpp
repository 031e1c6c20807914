/*
 * Exercises loading, saving and locking the agent config on a real file system. Each test gets its
 * own temporary root, with the config's location several folders below it that do not exist yet,
 * so a test first plants what it needs there: a file, a folder, a FIFO or nothing. Load results
 * are a variant of config or LoadError, lock results a variant of lock or SaveError, and save
 * returns an optional error. The tests check both the kind of outcome and the permissions left on
 * disk.
 */
#include "OrvaneAgentConfig/AgentConfigFile.hpp"

#include "Support/PlantedFifo.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class AgentConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and it
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "agent-config-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The parent folders are deliberately not created here: some tests check that they stay
        // absent, others that save or acquire makes them.
        location = root / "home" / ".local" / "share" / "Orvane" / "agent-config.json";
    }
    void TearDown() override
    {
        // Many tests leave nothing at the location, so errors go into a code that is dropped; the
        // throwing overloads would fail those tests during cleanup.
        std::error_code ignored;
        fs::permissions(location, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }

    void write(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static mode_t modeOf(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        // Keeps the permission bits and drops the file type bits that st_mode also carries, so the
        // result compares directly with 0600 or 0700.
        return info.st_mode & 07777;
    }

    fs::path root;
    fs::path location;
};

TEST_F(AgentConfigFileTest, MissingFileLoadsTheDefaultAndCreatesNothing)
{
    const auto loaded = AgentConfigFile::load(location);
    ASSERT_TRUE(std::holds_alternative<AgentConfig>(loaded));
    EXPECT_EQ(std::get<AgentConfig>(loaded), (AgentConfig{1}));
    // Not even the first missing parent folder may appear, since loading is a pure read.
    EXPECT_FALSE(fs::exists(root / "home"));
}

TEST_F(AgentConfigFileTest, LoadReturnsTheFileUnvalidated)
{
    // Holds a blank term, terms and triggers that differ only in case, and a disabled rule.
    // Validation would remove some of these, so getting them back unchanged shows that load does
    // not validate.
    write(location, R"({"version":1,"dictionary":["  ","a","A"],"rules":[{"kind":"snippet","trigger":"x","replacement":"1","enabled":true},{"kind":"snippet","trigger":"X","replacement":"2","enabled":false}]})");
    const auto loaded = AgentConfigFile::load(location);
    ASSERT_TRUE(std::holds_alternative<AgentConfig>(loaded));
    EXPECT_EQ(std::get<AgentConfig>(loaded),
              (AgentConfig{1, {"  ", "a", "A"}, {{"snippet", "x", "1", true}, {"snippet", "X", "2", false}}}));
}

TEST_F(AgentConfigFileTest, UndecodableFilesAreMalformed)
{
    // An empty file, a truncated object, and well-formed JSON whose rule lacks "enabled". The last
    // one shows that a wrong shape is reported as malformed too, not just broken syntax.
    for (const char* bytes : {"", "{", R"({"version":1,"dictionary":[],"rules":[{"kind":"snippet","trigger":"a","replacement":"b"}]})"}) {
        SCOPED_TRACE(bytes);
        write(location, bytes);
        const auto loaded = AgentConfigFile::load(location);
        ASSERT_TRUE(std::holds_alternative<AgentConfigFile::LoadError>(loaded));
        const auto& error = std::get<AgentConfigFile::LoadError>(loaded);
        EXPECT_EQ(error.kind, AgentConfigFile::LoadError::Kind::malformed);
        EXPECT_EQ(error.description(), "the config is not valid JSON: " + error.message);
    }
}

TEST_F(AgentConfigFileTest, AFileNestedTooDeepIsMalformedAndSaysWhere)
{
    const std::size_t depth = 100'000;
    // The text before the first bracket is 26 characters long, so the 512th bracket stands at
    // column 26 + 512 = 538, the column the message must name.
    write(location, R"({"version":1,"dictionary":)" + std::string(depth, '[') + std::string(depth, ']') + "}");
    const auto loaded = AgentConfigFile::load(location);
    ASSERT_TRUE(std::holds_alternative<AgentConfigFile::LoadError>(loaded));
    const auto& error = std::get<AgentConfigFile::LoadError>(loaded);
    EXPECT_EQ(error.kind, AgentConfigFile::LoadError::Kind::malformed);
    // The object is the first level, so the 512th bracket opens the 513th.
    EXPECT_EQ(error.description(),
              "the config is not valid JSON: parse error at line 1, column 538: nesting deeper than 512 levels");
}

TEST_F(AgentConfigFileTest, AFolderAtTheLocationIsUnreadable)
{
    fs::create_directories(location);
    const auto loaded = AgentConfigFile::load(location);
    ASSERT_TRUE(std::holds_alternative<AgentConfigFile::LoadError>(loaded));
    const auto& error = std::get<AgentConfigFile::LoadError>(loaded);
    EXPECT_EQ(error.kind, AgentConfigFile::LoadError::Kind::unreadable);
    EXPECT_EQ(error.description(), "could not read the config: Is a directory");
}

TEST_F(AgentConfigFileTest, AFileWithoutReadPermissionIsUnreadable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    write(location, "{}");
    // The file exists but cannot be opened, which must be told apart from a missing file: that one
    // loads as the default config.
    fs::permissions(location, fs::perms::none);
    const auto loaded = AgentConfigFile::load(location);
    ASSERT_TRUE(std::holds_alternative<AgentConfigFile::LoadError>(loaded));
    EXPECT_EQ(std::get<AgentConfigFile::LoadError>(loaded).description(), "could not read the config: Permission denied");
}

TEST_F(AgentConfigFileTest, SaveCreatesAPrivateFolderAndFileAndRoundTrips)
{
    const AgentConfig config{4, {"RunPod"}, {{"transform", "dot com", ".com", true}}};
    // An empty result means success, so the assertion is on false.
    ASSERT_FALSE(AgentConfigFile::save(config, location));
    EXPECT_EQ(modeOf(location.parent_path()), 0700u);
    EXPECT_EQ(modeOf(location), 0600u);
    EXPECT_EQ(read(location), *config.encoded());
    EXPECT_EQ(read(location).find("style"), std::string::npos);

    const auto loaded = AgentConfigFile::load(location);
    ASSERT_TRUE(std::holds_alternative<AgentConfig>(loaded));
    EXPECT_EQ(std::get<AgentConfig>(loaded), config);
}

TEST_F(AgentConfigFileTest, SaveReportsAFolderThatCannotBeMade)
{
    // Puts a regular file where the path needs the folder "share", so the "Orvane" folder below it
    // cannot be created.
    write(root / "home" / ".local" / "share", "a file where a folder belongs");
    const auto failure = AgentConfigFile::save(AgentConfig{}, location);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->message.empty());
}

TEST_F(AgentConfigFileTest, EditLockIsExclusiveUntilReleased)
{
    // Tries the lock through a descriptor of its own. flock belongs to the open file description,
    // so a second open conflicts even within one process. If the lock is free the probe takes it
    // for a moment, and closing the descriptor gives it back. There is no O_CREAT, so the lock
    // file must already exist, also after the release.
    auto probe = [&] {
        const int fd = ::open(AgentConfigFile::EditLock::lockPath(location).c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return taken;
    };
    {
        auto lock = AgentConfigFile::EditLock::acquire(location);
        ASSERT_TRUE(std::holds_alternative<AgentConfigFile::EditLock>(lock));
        EXPECT_EQ(modeOf(location.parent_path()), 0700u);
        EXPECT_EQ(modeOf(AgentConfigFile::EditLock::lockPath(location)), 0600u);
        EXPECT_TRUE(probe());
        // The moved-from lock is still alive during the next probe, so ownership must have passed
        // to the new object without the lock being let go.
        auto moved = std::move(std::get<AgentConfigFile::EditLock>(lock));
        EXPECT_TRUE(probe());
    }
    EXPECT_FALSE(probe());
}

TEST_F(AgentConfigFileTest, AFifoInPlaceOfTheLockOrTheFileIsRefusedAtOnce)
{
    std::filesystem::create_directories(location.parent_path());
    testing::PlantedFifo lockFifo(AgentConfigFile::EditLock::lockPath(location));
    ASSERT_TRUE(lockFifo.planted());
    std::optional<std::variant<AgentConfigFile::EditLock, AgentConfigFile::SaveError>> lock;
    // Opening a FIFO can block until the other end is opened, so the call has to come back without
    // anyone doing that. The optional stays empty if acquire never produced a result.
    EXPECT_TRUE(lockFifo.returnsOnItsOwn([&] { lock.emplace(AgentConfigFile::EditLock::acquire(location)); }));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(std::holds_alternative<AgentConfigFile::SaveError>(*lock));

    testing::PlantedFifo fileFifo(location);
    ASSERT_TRUE(fileFifo.planted());
    std::optional<std::variant<AgentConfig, AgentConfigFile::LoadError>> loaded;
    EXPECT_TRUE(fileFifo.returnsOnItsOwn([&] { loaded.emplace(AgentConfigFile::load(location)); }));
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(std::holds_alternative<AgentConfigFile::LoadError>(*loaded));
    // A FIFO counts as unreadable, not malformed: its contents are never judged as JSON.
    EXPECT_EQ(std::get<AgentConfigFile::LoadError>(*loaded).kind, AgentConfigFile::LoadError::Kind::unreadable);
}

TEST_F(AgentConfigFileTest, UrlIsInTheProductFolder)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, because changing the variable may invalidate the pointer getenv
    // returned. The pointer itself is still tested below to tell an unset variable from an empty
    // one.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    EXPECT_EQ(AgentConfigFile::url(), root / "data" / "Orvane" / "agent-config.json");
    // Asking for the path must not create the folder.
    EXPECT_FALSE(fs::exists(root / "data"));
    if (saved)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace orvane
