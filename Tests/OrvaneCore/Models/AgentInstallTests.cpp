/*
 * Checks how the command and the skill are installed into a user's home, how their sources are
 * found from the app's path, and how PATH is searched for the user's own bin folder. The install
 * tests work in a temporary folder that holds a made-up home and bundle, and compare both the
 * returned outcome and what is then on disk. The command goes in as a symbolic link and the skill
 * as a copy, so the two treat things already in their place differently. The PATH test changes the
 * environment of the whole process and puts it back.
 */
#include "OrvaneCore/Models/AgentInstall.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Kind = AgentInstall::Outcome::Kind;

// A file that cannot be opened reads as an empty string, so a comparison with expected text also
// fails when the file is missing.
std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the text is in the file before the next line runs. The folder must exist already.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }

class AgentInstallTest : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are built from it, in the order of
    // declaration.
    TemporaryFolder root{"orvane-install"};
    fs::path home = root.path() / "home";
    fs::path bundle = root.path() / "bundle";
    AgentInstall::Places places;

    // One test calls this a second time to undo its changes, so each step must also work on
    // folders and files that exist.
    void SetUp() override
    {
        fs::create_directories(home);
        fs::create_directories(bundle);
        writeText(bundle / "orvane", "#!/bin/sh\n");
        writeText(bundle / "SKILL.md", "skill v1\n");
        places = {.home = home, .cliSource = bundle / "orvane", .skillSource = bundle / "SKILL.md"};
    }
    fs::path link() const { return AgentInstall::cliLinkURL(home); }
};

TEST_F(AgentInstallTest, InstallingTheCommandMakesTheFolderAndTheLinkAndAgainReplacesIt)
{
    // The second run meets the link made by the first and must end with the same outcome and the
    // same link.
    for (int run = 0; run < 2; ++run) {
        auto outcome = AgentInstall::installCLI(places);
        EXPECT_EQ(outcome, AgentInstall::Outcome::installed(link().string()));
        EXPECT_TRUE(outcome.text.ends_with(".local/bin/orvane"));
        EXPECT_TRUE(fs::is_symlink(link()));
        // Reads the target stored in the link itself, which must be the bundle's file by its full
        // path.
        EXPECT_EQ(fs::read_symlink(link()), bundle / "orvane");
        EXPECT_TRUE(AgentInstall::isCLIInstalled(places));
    }
}

TEST_F(AgentInstallTest, ADanglingLinkOfOursIsRepairedAndCountsAsNotInstalled)
{
    ASSERT_EQ(AgentInstall::installCLI(places).kind, Kind::installed);
    // Removes only the target. The link stays behind and points at nothing, which must not count
    // as installed.
    fs::remove(bundle / "orvane");
    EXPECT_FALSE(AgentInstall::isCLIInstalled(places));

    // The link was never removed, so this install finds its own earlier link in place and must
    // accept it.
    writeText(bundle / "orvane", "#!/bin/sh\n");
    EXPECT_EQ(AgentInstall::installCLI(places).kind, Kind::installed);
    EXPECT_TRUE(AgentInstall::isCLIInstalled(places));
}

// The install must fail and leave the entry alone, whether it is a file, a folder with content or
// a link to something else.
TEST_F(AgentInstallTest, SomethingTheUserPutAtTheLinkPlaceIsNeverDeleted)
{
    struct Case {
        const char* name;
        void (*make)(const fs::path& link, const fs::path& root);
    };
    const Case cases[] = {
        {"a plain file", [](const fs::path& l, const fs::path&) { writeText(l, "user's own script\n"); }},
        {"a folder", [](const fs::path& l, const fs::path&) { fs::create_directories(l / "inside"); }},
        {"a link to another program", [](const fs::path& l, const fs::path& r) {
             writeText(r / "mytool", "x");
             fs::create_symlink(r / "mytool", l);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases write straight to the link's place, so its folder has to exist first.
        fs::create_directories(link().parent_path());
        c.make(link(), root.path());
        // Looks at the entry itself without following it, so the third case is seen as a link and
        // not as the file behind it.
        const auto before = fs::symlink_status(link()).type();

        auto outcome = AgentInstall::installCLI(places);
        EXPECT_EQ(outcome.kind, Kind::failed);
        // The message must name the path that is in the way, so the user can find it.
        EXPECT_NE(outcome.text.find(link().string()), std::string::npos) << outcome.text;
        EXPECT_EQ(fs::symlink_status(link()).type(), before);
        // Frees the place for the next case. On a link this removes the link and not its target.
        fs::remove_all(link());
    }
}

TEST_F(AgentInstallTest, FailuresAreOutcomesNamingTheCause)
{
    places.cliSource.reset();
    EXPECT_EQ(AgentInstall::installCLI(places), AgentInstall::Outcome::failed("The command is missing from this build of Orvane."));
    places.skillSource.reset();
    EXPECT_EQ(AgentInstall::installSkill(places), AgentInstall::Outcome::failed("The skill is missing from this build of Orvane."));
    // A missing source must be noticed before any folder is made in the home.
    EXPECT_FALSE(fs::exists(home / ".local"));
    EXPECT_FALSE(fs::exists(home / ".claude"));

    // A home the user cannot write: the folder cannot be made.
    SetUp();
    // Read and search stay allowed and only writing is taken away, so the failure comes from
    // creating the folder.
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by permission bits, so as root the installs would not fail here.
    if (::geteuid() != 0) {
        EXPECT_EQ(AgentInstall::installCLI(places).kind, Kind::failed);
        EXPECT_EQ(AgentInstall::installSkill(places).kind, Kind::failed);
    }
    fs::permissions(home, fs::perms::owner_all);
}

TEST_F(AgentInstallTest, InstallingTheSkillTwiceLeavesOneCopyOfTheNewer)
{
    ASSERT_EQ(AgentInstall::installSkill(places), AgentInstall::Outcome::installed(AgentInstall::skillURL(home).string()));
    writeText(bundle / "SKILL.md", "skill v2\n");
    ASSERT_EQ(AgentInstall::installSkill(places).kind, Kind::installed);
    EXPECT_EQ(readText(AgentInstall::skillURL(home)), "skill v2\n");
    EXPECT_TRUE(AgentInstall::isSkillInstalled(places));
    // Counts the entries beside the skill: the second install may leave no backup or temporary
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(AgentInstall::skillURL(home).parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AgentInstallTest, ALinkAtTheSkillPlaceIsReplacedWithoutTouchingItsTarget)
{
    writeText(root.path() / "notes.md", "user's notes\n");
    fs::create_directories(AgentInstall::skillURL(home).parent_path());
    // Writing through this link would overwrite the user's notes, so the install has to replace
    // the link itself.
    fs::create_symlink(root.path() / "notes.md", AgentInstall::skillURL(home));
    ASSERT_EQ(AgentInstall::installSkill(places).kind, Kind::installed);
    EXPECT_EQ(readText(root.path() / "notes.md"), "user's notes\n");
    EXPECT_FALSE(fs::is_symlink(AgentInstall::skillURL(home)));
}

TEST_F(AgentInstallTest, ACommandInstalledIntoTheHomesOwnBinIsAlreadyInPlace)
{
    // cmake --install with the prefix ~/.local puts the program itself where the link would go.
    fs::create_directories(link().parent_path());
    writeText(link(), "#!/bin/sh\n");
    // Source and link place are now one path. Linking as usual would replace the program with a
    // link to itself, so the install must report success and leave the file alone.
    places.cliSource = link();
    EXPECT_EQ(AgentInstall::installCLI(places), AgentInstall::Outcome::installed(link().string()));
    // The status is taken without following links; otherwise a link to a regular file would pass
    // as well.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link())));
    EXPECT_EQ(readText(link()), "#!/bin/sh\n");
    EXPECT_TRUE(AgentInstall::isCLIInstalled(places));
}

TEST(AgentInstallPlaces, TheCommandAndSkillAreFoundWhereTheInstallAndTheBuildPutThem)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string executable;
        std::optional<std::string> command;
        std::optional<std::string> skill;
    };
    // The files to create, the app among them, and what should be found from it. A file that is
    // absent gives no value, as with the command that is not built yet.
    const Case cases[] = {
        {"installed into a prefix",
         {"bin/orvane-dazav", "bin/orvane", "share/orvane/SKILL.md"},
         "bin/orvane-dazav",
         "bin/orvane",
         "share/orvane/SKILL.md"},
        {"a build tree",
         {"Orvane_Voice/orvane-dazav", "Sources/orvane-cli/orvane", "share/orvane/SKILL.md"},
         "Orvane_Voice/orvane-dazav",
         "Sources/orvane-cli/orvane",
         "share/orvane/SKILL.md"},
        {"a build tree whose command is not built yet",
         {"Orvane_Voice/orvane-dazav", "share/orvane/SKILL.md"},
         "Orvane_Voice/orvane-dazav",
         std::nullopt,
         "share/orvane/SKILL.md"},
        {"the app alone", {"opt/orvane-dazav"}, "opt/orvane-dazav", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so files from an earlier layout cannot be found by a later one.
        TemporaryFolder root{"orvane-places"};
        for (const auto& file : c.files) {
            fs::create_directories((root.path() / file).parent_path());
            writeText(root.path() / file, file);
        }
        const auto places = AgentInstall::Places::forExecutable(root.path() / c.executable, root.path() / "home");
        EXPECT_EQ(places.home, root.path() / "home");
        // Turns a path relative to the case's folder into a full one and keeps "not found" as an
        // empty optional.
        const auto expected = [&](const std::optional<std::string>& file) -> std::optional<fs::path> {
            return file ? std::optional(root.path() / *file) : std::nullopt;
        };
        EXPECT_EQ(places.cliSource, expected(c.command));
        EXPECT_EQ(places.skillSource, expected(c.skill));
    }
}

TEST(AgentInstallPlaces, ThisBuildsCommandAndSkillAreFoundFromItsApp)
{
    // The real build folder, passed in as a macro. The command and the skill must have been built
    // before this runs, since a missing file is not reported as found.
    const fs::path build = ORVANE_BUILD_DIR;
    const auto places = AgentInstall::Places::forExecutable(build / "Orvane_Voice" / "orvane-dazav", std::nullopt);
    EXPECT_EQ(places.cliSource, build / "Sources" / "orvane-cli" / "orvane");
    EXPECT_EQ(places.skillSource, build / "share" / "orvane" / "SKILL.md");
}

TEST(AgentInstallPath, APieceEndingInTheUsersLocalBinCounts)
{
    struct Case {
        std::optional<std::string_view> path;
        bool onPath;
    };
    // Each piece between colons is judged by its ending alone, so no home folder is needed. A
    // trailing slash or a missing dot in ".local" is no match, and neither is an empty piece, an
    // empty path or an unset one.
    const Case cases[] = {
        {"/usr/bin:/bin:/home/ana/.local/bin", true},
        {"/home/ana/.local/bin:/usr/bin", true},
        {"/usr/bin::/bin", false},
        {"/home/ana/.local/bin/", false},
        {"/home/ana/local/bin", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(AgentInstall::isOnPath(c.path), c.onPath) << c.path.value_or("(unset)");
}

TEST(AgentInstallPath, ReadsTheProcessPath)
{
    const char* saved = std::getenv("PATH");
    // Copied because the text getenv points to may change once setenv runs.
    const std::string original = saved ? saved : "";
    ::setenv("PATH", "/usr/bin:/tmp/someone/.local/bin", 1);
    EXPECT_TRUE(AgentInstall::isOnPath());
    ::setenv("PATH", "/usr/bin:/bin", 1);
    EXPECT_FALSE(AgentInstall::isOnPath());
    ::unsetenv("PATH");
    EXPECT_FALSE(AgentInstall::isOnPath());
    // If PATH was unset at the start, the unsetenv above already left it that way.
    if (saved) ::setenv("PATH", original.c_str(), 1);
}

} // namespace
} // namespace orvane
