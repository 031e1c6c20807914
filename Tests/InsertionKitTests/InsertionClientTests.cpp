/*
 * Checks how an app is classified from its desktop data and how InsertionClient behaves when no
 * real operations are supplied. Inert and default-built clients return the same harmless values;
 * they differ in that the default one reports each call as an issue. An IssueRecorder alive during
 * the calls collects those reports.
 */
#include "InsertionKit/AppIdentity.hpp"
#include "InsertionKit/InsertionClient.hpp"
#include "Store/TestContext.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(AppIdentity, MapsDesktopCategoriesMostSpecificFirst)
{
    struct Case {
        std::vector<std::string> categories;
        std::optional<std::string> expected;
    };
    // A specific category wins wherever it stands in the list: "Utility" comes first in the second
    // row, but the result is developer-tools, and utilities appears only when "Utility" is alone.
    // Unknown or empty lists give nullopt.
    const Case cases[] = {
        {{"System", "TerminalEmulator"}, "public.app-category.developer-tools"},
        {{"Utility", "TextEditor", "Development"}, "public.app-category.developer-tools"},
        {{"Network", "InstantMessaging"}, "public.app-category.social-networking"},
        {{"Office", "Email"}, "public.app-category.productivity"},
        {{"Game", "ArcadeGame"}, "public.app-category.games"},
        {{"Utility"}, "public.app-category.utilities"},
        {{"X-Vendor"}, std::nullopt},
        {{}, std::nullopt},
        {{"terminalemulator"}, std::nullopt}, // desktop categories are case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppIdentity::appCategory(c.categories), c.expected) << ::testing::PrintToString(c.categories);
}

TEST(AppIdentity, RecognisesTerminals)
{
    struct Case {
        std::optional<std::string> desktopID;
        std::vector<std::string> categories;
        std::string instance;
        std::string className;
        bool terminal;
    };
    // One sign is enough. The first row is known by its category alone, the xterm row by its
    // window class alone, and the Console row has no TerminalEmulator category, so its ID or class
    // must decide.
    const Case cases[] = {
        {std::nullopt, {"System", "TerminalEmulator"}, "myterm", "MyTerm", true},
        {std::nullopt, {}, "xterm", "XTerm", true},
        {std::nullopt, {}, "urxvt", "URxvt", true},
        {std::nullopt, {}, "gnome-terminal-server", "Gnome-terminal", true},
        {std::nullopt, {}, "Alacritty", "Alacritty", true},
        {"org.wezfurlong.wezterm", {}, "org.wezfurlong.wezterm", "org.wezfurlong.wezterm", true},
        {"org.gnome.Console", {"GNOME", "GTK"}, "kgx", "Kgx", true},
        {"org.gnome.gedit", {"Utility", "TextEditor"}, "gedit", "Gedit", false},
        {std::nullopt, {}, "", "", false},
    };
    for (const auto& c : cases) {
        WorkspaceApp app{c.desktopID, std::nullopt, 1, c.categories, c.instance, c.className};
        EXPECT_EQ(AppIdentity::isTerminalEmulator(app), c.terminal) << c.className;
        // Which makes it a developer tool, dictated to as coding.
        EXPECT_EQ(AppIdentity::targetApp(app).category == "public.app-category.developer-tools", c.terminal) << c.className;
    }
}

TEST(InsertionClient, InertValueIsSilent)
{
    IssueRecorder recorder;
    auto client = InsertionClient::inert();
    EXPECT_EQ(client.frontmostApp(), std::nullopt);
    EXPECT_EQ(client.focusedWindowText(42), std::nullopt);
    // Even with a target app given, the inert client reports copiedOnly rather than a successful
    // insertion.
    EXPECT_EQ(client.insert("text", TargetApp{"app", "App", 42, std::nullopt}), InsertionOutcome::copiedOnly());
    client.seed(InsertionMemory{});
    EXPECT_TRUE(recorder.issues().empty());
}

TEST(InsertionClient, OmittedOperationsReportThemselves)
{
    IssueRecorder recorder;
    // No operations are set, so each call must both return its fallback and name itself in the
    // recorder.
    InsertionClient client;
    EXPECT_EQ(client.frontmostApp(), std::nullopt);
    EXPECT_EQ(client.focusedWindowText(42), std::nullopt);
    EXPECT_EQ(client.insert("text", std::nullopt), InsertionOutcome::copiedOnly());
    client.seed(InsertionMemory{});
    // The list is compared in order, so it must follow the order of the calls above.
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{
                                     "Unimplemented: 'InsertionClient.frontmostApp'",
                                     "Unimplemented: 'InsertionClient.focusedWindowText'",
                                     "Unimplemented: 'InsertionClient.insert'",
                                     "Unimplemented: 'InsertionClient.seed'",
                                 }));
}

TEST(InsertionClient, RegistryGivesTheReportingTestValueInTests)
{
    IssueRecorder recorder;
    // Nothing is registered here, so the lookup must give the reporting client, not the silent
    // inert one.
    auto client = dependency<InsertionClient>();
    EXPECT_EQ(client.insert("text", std::nullopt), InsertionOutcome::copiedOnly());
    EXPECT_EQ(recorder.issues(), std::vector<std::string>{"Unimplemented: 'InsertionClient.insert'"});
}

} // namespace
} // namespace orvane
