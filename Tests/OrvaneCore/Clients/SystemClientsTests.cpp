/*
 * Checks the clients that touch the desktop: starting at login, opening links, opening settings
 * pages and passing on app activations. The login and link tests work on real files in temporary
 * folders, and a small script takes the place of the system's link opener. The settings tests
 * choose a command from a made-up set of installed programs, so their results do not depend on the
 * machine. The activation test drives two streams from one source.
 */
#include "OrvaneCore/Clients/AppActivationClient.hpp"
#include "OrvaneCore/Clients/LoginItemClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/WorkspaceClient.hpp"

#include "Base/AtomicFile.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <set>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Pane = PermissionAdvisory::SettingsPane;

class LoginItemTest : public ::testing::Test {
protected:
    TemporaryFolder home{"orvane-login"};
    // Neither config nor autostart exists yet, so enabling has to create both. The members are
    // initialised in order: the folder, the entry's path, then the client that uses it.
    fs::path entry = home.path() / "config" / "autostart" / std::string(LoginItemClient::entryName);
    LoginItemClient client = LoginItemClient::autostartEntry(entry, "/usr/bin/orvane-dazav");
};

TEST_F(LoginItemTest, EnablingWritesAnAutostartEntryAndDisablingRemovesIt)
{
    EXPECT_FALSE(client.isEnabled());
    EXPECT_TRUE(client.setEnabled(true));
    EXPECT_TRUE(client.isEnabled());
    auto text = readWholeFile(entry);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Exec=\"/usr/bin/orvane-dazav\"\n"), std::string::npos) << *text;

    EXPECT_TRUE(client.setEnabled(false));
    EXPECT_FALSE(client.isEnabled());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(client.setEnabled(false));  // already off
}

TEST_F(LoginItemTest, AFolderThatCannotBeWrittenIsReportedAsFailure)
{
    fs::create_directories(entry.parent_path());
    fs::permissions(entry.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write in spite of the folder's mode, so the check would fail there for no good
    // reason.
    if (::geteuid() != 0) {
        EXPECT_FALSE(client.setEnabled(true));
    }
    // Gives the rights back so that the folder can be removed.
    fs::permissions(entry.parent_path(), fs::perms::owner_all);

    // A file where the folder belongs.
    fs::remove_all(home.path() / "config");
    // Here the parent folder cannot be created at all, which fails for root as well.
    std::ofstream(home.path() / "config") << "x";
    EXPECT_FALSE(client.setEnabled(true));
}

TEST(LoginItemEntry, ExecQuotesThePathAndUserSwitchesAreRespected)
{
    struct ExecCase {
        const char* program;
        const char* exec;
    };
    // Exec is escaped twice, once for the quoted argument and once for the desktop file's string
    // value. A dollar sign first becomes \$ and then \\$ in the file, and a single backslash ends
    // up as four. A percent sign is doubled because a single one starts a field code.
    const ExecCase execs[] = {
        {"/opt/Orvane Dazav/bin/app", "Exec=\"/opt/Orvane Dazav/bin/app\""},
        {"/o/$x`y\"z", "Exec=\"/o/\\\\$x\\\\`y\\\\\"z\""},
        {"/o/a\\b", "Exec=\"/o/a\\\\\\\\b\""},
        {"/o/100%", "Exec=\"/o/100%%\""},
    };
    for (const auto& c : execs) {
        auto text = LoginItemClient::entryText(c.program);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(std::string(c.exec) + "\n"), std::string::npos) << *text;
    }
    // A path with a line break gives no entry, as the break would end the Exec line.
    EXPECT_EQ(LoginItemClient::entryText("/o/new\nline"), std::nullopt);

    struct StartsCase {
        const char* text;
        bool starts;
    };
    // Only keys in the Desktop Entry group count, so Hidden=true under an action does not switch
    // the entry off. Text without that group starts nothing.
    const StartsCase starts[] = {
        {"[Desktop Entry]\nExec=x\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=x\n", true},
        {"not an entry\n", false},
    };
    for (const auto& c : starts) EXPECT_EQ(LoginItemClient::entryStartsApp(c.text), c.starts) << c.text;
}

// A stand-in xdg-open records the arguments it was given, one per line-free record.
TEST(Workspace, ALinkReachesTheOpenerAsOneArgumentAndNoShellReadsIt)
{
    TemporaryFolder bin("orvane-xdg-open");
    const fs::path record = bin.path() / "arguments";
    {
        // The inner block closes the stream, so the whole script is written before it is run.
        std::ofstream script(bin.path() / "xdg-open");
        // Writes the argument count and then each argument, each ended by a zero byte, so a line
        // break inside the link cannot be taken for the end of an argument.
        script << "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > '" << record.string() << "'\n";
    }
    fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
    // Copied into a string at once, because the pointer may no longer be valid after setenv.
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (bin.path().string() + ":" + savedPath).c_str(), 1);

    const auto client = WorkspaceClient::live();
    const fs::path pwned = bin.path() / "pwned";
    // Holds spaces, quotes, a line break and two command substitutions. If a shell read the link,
    // the file pwned would appear.
    const std::string link = "mailto:a@b?subject=x y&body=$(touch " + pwned.string() + "); `touch " + pwned.string() +
                             "` 'q' \"d\"\n";
    EXPECT_TRUE(client.openURL(link));
    // Read right after openURL returns, so this relies on the opener having finished by then.
    std::ifstream in(record, std::ios::binary);
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(recorded.str(), std::string("1") + '\0' + link + '\0');
    EXPECT_FALSE(fs::exists(pwned));

    // Removed so that a new record could only come from the opener being run again.
    fs::remove(record);
    EXPECT_FALSE(client.openURL("--manual")) << "a link that reads as an option is refused";
    EXPECT_FALSE(fs::exists(record));
    ::setenv("PATH", savedPath.c_str(), 1);
}

TEST(SettingsPanes, EachPaneOpensTheFirstInstalledDesktopPage)
{
    using Argv = std::vector<std::string>;
    struct Case {
        Pane pane;
        std::set<std::string> installed;
        std::optional<Argv> argv;
    };
    // The order of preference belongs to the client, not to the set: with both desktops installed,
    // the GNOME page wins. Speech recognition has no page even where GNOME is installed, and
    // pavucontrol serves only the microphone.
    const Case cases[] = {
        {Pane::microphone, {"gnome-control-center", "systemsettings"}, Argv{"gnome-control-center", "sound"}},
        {Pane::microphone, {"systemsettings"}, Argv{"systemsettings", "kcm_pulseaudio"}},
        {Pane::microphone, {"pavucontrol"}, Argv{"pavucontrol", "--tab=4"}},
        {Pane::accessibility, {"gnome-control-center"}, Argv{"gnome-control-center", "universal-access"}},
        {Pane::accessibility, {"pavucontrol"}, std::nullopt},
        {Pane::speechRecognition, {"gnome-control-center"}, std::nullopt},
        {Pane::microphone, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto argv = OpenSettingsPaneClient::command(c.pane, [&](const std::string& p) { return c.installed.count(p) > 0; });
        EXPECT_EQ(argv, c.argv) << rawValue(c.pane);
    }
}

TEST(SettingsPanes, WithoutADesktopProgramTheAppsOwnSettingsOpen)
{
    bool ownOpened = false;
    auto client = OpenSettingsPaneClient::live([&] { ownOpened = true; });
    // This pane has no desktop page, so the fallback runs on any machine and no real program is
    // started.
    client.open(Pane::speechRecognition);
    EXPECT_TRUE(ownOpened);
}

TEST(AppActivation, EveryOpenStreamGetsOneElementPerActivationUntilItStops)
{
    auto source = std::make_shared<AppActivationClient::Source>();
    auto client = AppActivationClient::of(source);
    auto first = client.activations();
    auto second = client.activations();
    source->activated();
    EXPECT_TRUE(first.next());
    EXPECT_TRUE(second.next());

    // Stopped before the next activation, so the second stream's next reports the end, while the
    // first stream still gets its element.
    second.stop();
    source->activated();
    EXPECT_TRUE(first.next());
    EXPECT_FALSE(second.next());
}

} // namespace
} // namespace orvane
