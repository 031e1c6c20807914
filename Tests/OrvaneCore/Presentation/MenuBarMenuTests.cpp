/*
 * Checks the menu built for the tray and the main window, along with its permission rows, recent
 * dictation labels, hotkey hint and status icon. Everything under test is a function from plain
 * inputs to plain values, so a case fills in an Inputs value and compares the items that come
 * back. Permission rows are tested twice: written by hand, to see how the menu renders each
 * remedy, and derived from an authorization snapshot, to see which rows arise. The helpers at the
 * top reduce items to titles or find one by its title.
 */
#include "OrvaneCore/Presentation/MenuBarMenu.hpp"

#include "Base/Text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using M = MenuBarMenu;
using Item = M::Item;

// Only the last byte varies, so ids are distinct for n from 0 to 255.
Uuid idOf(int n)
{
    Uuid::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    return Uuid(bytes);
}

// Record i carries idOf(i), which lets a test recognise by id which records were listed and in
// what order.
std::vector<M::Recent> records(int count)
{
    std::vector<M::Recent> out;
    for (int i = 0; i < count; ++i) out.push_back({idOf(i), "dictation " + std::to_string(i)});
    return out;
}

// The baseline in which dictation can start. Fields not named here keep their defaults, so tests
// add only what they are about.
M::Inputs ready()
{
    return {.status = M::Status::idle, .captureGranted = true, .accessibilityTrusted = true};
}

// Separators become "---" so that a comparison of titles also fixes where the groups are divided.
std::vector<std::string> titles(const std::vector<Item>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.kind == Item::Kind::separator ? "---" : item.title);
    return out;
}

// Returns a reference into the given list, so a result taken from a temporary list must be used
// within the same expression. A missing title records a failure but does not stop the test; the
// static empty item gives the caller something valid to read until then.
const Item& itemTitled(const std::vector<Item>& items, const std::string& title)
{
    for (const auto& item : items)
        if (item.title == title) return item;
    static const Item none;
    ADD_FAILURE() << "no item " << title;
    return none;
}

TEST(MenuBarMenu, EverythingGrantedShowsTheReadyLineAndNoPermissionRows)
{
    const auto items = M::items(ready());
    EXPECT_EQ(titles(items),
              (std::vector<std::string>{"Ready — hold right Alt to dictate", "Start Dictation", "---",
                                        "No dictations yet", "---", "Open Orvane Dazav", "Run Setup Again…", "---",
                                        "Send Feedback…", "Quit Orvane Dazav"}));
    // The status line is text, not a command, and so is the placeholder for an empty history.
    EXPECT_EQ(items[0].kind, Item::Kind::text);
    EXPECT_TRUE(itemTitled(items, "Start Dictation").enabled);
    EXPECT_EQ(itemTitled(items, "No dictations yet").kind, Item::Kind::text);
    EXPECT_EQ(itemTitled(items, "Open Orvane Dazav").shortcut, "Ctrl+,");
    EXPECT_EQ(itemTitled(items, "Quit Orvane Dazav").command, M::Command::quit);
    EXPECT_EQ(itemTitled(items, "Quit Orvane Dazav").shortcut, "Ctrl+Q");
}

// Rows that would lead nowhere are left out: the update item where no updater can check (the distribution
// updates the app), and the window's own item in the menu the main window carries.
TEST(MenuBarMenu, RowsThatCannotWorkWhereTheMenuIsAreLeftOut)
{
    // The two conditions are independent: the updater decides the update row, and being in the
    // main window drops the open row. Quit is expected in every case.
    struct Case {
        const char* name;
        bool canCheck, inMainWindow, showsUpdates, showsOpen;
    } cases[] = {
        {"tray, no updater", false, false, false, true},
        {"tray, updater", true, false, true, true},
        {"window's menu bar", false, true, false, false},
    };
    for (const auto& c : cases) {
        auto inputs = ready();
        inputs.canCheckForUpdates = c.canCheck;
        inputs.inMainWindow = c.inMainWindow;
        const auto all = titles(M::items(inputs));
        const auto has = [&](const char* title) { return std::ranges::find(all, title) != all.end(); };
        EXPECT_EQ(has("Check for Updates…"), c.showsUpdates) << c.name;
        EXPECT_EQ(has("Open Orvane Dazav"), c.showsOpen) << c.name;
        EXPECT_TRUE(has("Quit Orvane Dazav")) << c.name;
    }
    auto inputs = ready();
    inputs.canCheckForUpdates = true;
    EXPECT_TRUE(itemTitled(M::items(inputs), "Check for Updates…").enabled);
}

TEST(MenuBarMenu, PermissionRowsFollowTheirRemedy)
{
    const M::PermissionRow micOff{M::SettingsPane::microphone, "Microphone access is off", "Open Microphone Settings",
                                  M::Remedy::openSettings};
    const M::PermissionRow speechBlocked{M::SettingsPane::speechRecognition,
                                         "Speech Recognition access is blocked on this computer", "",
                                         M::Remedy::blocked,
                                         "No speech model is installed \u2014 install pocketsphinx-en-us"};
    const M::PermissionRow micAsk{M::SettingsPane::microphone, "Microphone access hasn’t been asked for yet",
                                  "Allow Microphone", M::Remedy::request};
    const M::PermissionRow axOff{M::SettingsPane::accessibility, "Accessibility access is off",
                                 "Open Accessibility Settings", M::Remedy::openSettings};

    {
        // The status line takes the title of the permission row, and the row's action follows
        // directly below. Capture is not granted in these inputs, which is what disables the start
        // item.
        M::Inputs in{.status = M::Status::degraded, .permissionRows = {micOff}, .accessibilityTrusted = true};
        const auto items = M::items(in);
        EXPECT_EQ(titles(items)[0], "Microphone access is off");
        EXPECT_EQ(items[1].title, "Open Microphone Settings");
        EXPECT_EQ(items[1].command, M::Command::openSettingsPane);
        EXPECT_EQ(items[1].pane, M::SettingsPane::microphone);
        EXPECT_EQ(items[2].kind, Item::Kind::separator);
        EXPECT_FALSE(itemTitled(items, "Start Dictation").enabled);
        // Called only for its check: it fails the test if the row is absent.
        itemTitled(items, "Set Up Permissions…");
    }
    {
        // A blocked step has nothing to click, so its row is dimmed text that shows the remedy
        // instead of an action title.
        M::Inputs in{.status = M::Status::degraded, .permissionRows = {speechBlocked}, .accessibilityTrusted = true};
        const auto items = M::items(in);
        EXPECT_EQ(items[1].kind, Item::Kind::text);
        EXPECT_TRUE(items[1].dimmed);
        // The status line names the step; the dimmed row under it says what to do, not the same again.
        EXPECT_EQ(items[0].title, speechBlocked.title);
        EXPECT_EQ(items[1].title, speechBlocked.remedyText);
        EXPECT_FALSE(itemTitled(items, "Start Dictation").enabled);
    }
    {
        // Two missing permissions give two action rows under a single status line, which puts the
        // separator at index 3. Asking for access and opening a settings pane are different
        // commands, so the remedy decides which one a row carries.
        M::Inputs in{.status = M::Status::degraded, .permissionRows = {micAsk, axOff}};
        const auto items = M::items(in);
        EXPECT_EQ(items[1].command, M::Command::requestCapture);
        EXPECT_EQ(items[2].pane, M::SettingsPane::accessibility);
        EXPECT_EQ(items[3].kind, Item::Kind::separator);
    }
    {
        // Listening while Accessibility is missing: the row stays, the item stops.
        M::Inputs in{.status = M::Status::listening, .dictationActive = true, .permissionRows = {axOff},
                     .captureGranted = true};
        const auto items = M::items(in);
        EXPECT_EQ(items[0].title, "Listening…");
        EXPECT_EQ(items[1].title, "Open Accessibility Settings");
        // Stopping must remain possible during a dictation even when a permission is missing, or
        // the user could not end it from the menu.
        EXPECT_TRUE(itemTitled(items, "Stop Dictation").enabled);
        EXPECT_EQ(itemTitled(items, "Stop Dictation").command, M::Command::stopListening);
    }
    // With no rows to take a title from, the degraded status falls back to a general sentence.
    EXPECT_EQ(M::statusLine({.status = M::Status::degraded}), "Needs permissions");
}

TEST(MenuBarMenu, PermissionRowsComeFromTheSnapshot)
{
    using S = CaptureAuthorization::Status;
    struct Case {
        S microphone;
        S speech;
        bool trusted;
        std::vector<std::string> titles;
        std::vector<M::Remedy> remedies;
    };
    // At most one capture row appears, and the microphone hides the speech step: undetermined with
    // restricted gives only the microphone row. The accessibility row is added after it whenever
    // trust is missing, so the last case has two rows.
    const Case cases[] = {
        {S::granted, S::granted, true, {}, {}},
        // A refusal and a missing model have no page in the desktop's settings: no button for either.
        {S::denied, S::granted, true, {"Microphone access is off"}, {M::Remedy::blocked}},
        {S::granted, S::denied, true, {"Speech Recognition access is blocked on this computer"}, {M::Remedy::blocked}},
        // Only one capture step: the microphone comes first.
        {S::undetermined, S::restricted, true, {"Microphone access hasn’t been asked for yet"}, {M::Remedy::request}},
        {S::granted, S::restricted, false,
         {"Speech Recognition access is blocked on this computer", "Accessibility access is off"},
         {M::Remedy::blocked, M::Remedy::openSettings}},
    };
    for (const auto& c : cases) {
        const auto rows = M::permissionRows({c.microphone, c.speech}, c.trusted);
        // Hides the titles() helper inside this loop; the loop below uses the helper again.
        std::vector<std::string> titles;
        std::vector<M::Remedy> remedies;
        for (const auto& row : rows) {
            titles.push_back(row.title);
            remedies.push_back(row.remedy);
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(remedies, c.remedies);
    }
    // A blocked step's row says what to do, so the degraded menu never shows one sentence twice.
    for (const auto& [mic, speech] : {std::pair{S::restricted, S::granted}, std::pair{S::denied, S::granted},
                                      std::pair{S::granted, S::restricted}}) {
        // Accessibility is left out as well, so the menu has to stay free of repeats with two
        // permission rows in it.
        const M::Inputs in{.status = M::Status::degraded, .permissionRows = M::permissionRows({mic, speech}, false)};
        auto shown = titles(M::items(in));
        // Separators repeat by design, so they go first. Sorting then brings equal titles
        // together, and adjacent_find returns the end only when no title occurs twice.
        std::erase(shown, "---");
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << shown.front();
    }
    EXPECT_EQ(M::permissionRows({S::undetermined, S::granted}, true)[0].actionTitle, "Allow Microphone");
    // An empty action title goes with a blocked step: there is no button to label.
    EXPECT_EQ(M::permissionRows({S::granted, S::denied}, true)[0].actionTitle, "");
    // A refusal is mended in the session, not by starting a sound server.
    EXPECT_NE(M::permissionRows({S::denied, S::granted}, true)[0].remedyText.find("your own desktop session"),
              std::string::npos);
}

TEST(MenuBarMenu, ListsTheFiveNewestDictations)
{
    auto in = ready();
    in.records = records(7);
    const auto items = M::items(in);
    std::vector<Uuid> listed;
    // Each copy item has to carry its record's id, because the optional is read here without a
    // check.
    for (const auto& item : items)
        if (item.command == M::Command::copyRecord) listed.push_back(*item.record);
    // The first five of the seven come back in the order given: the caller supplies the records
    // newest first.
    EXPECT_EQ(listed, (std::vector<Uuid>{idOf(0), idOf(1), idOf(2), idOf(3), idOf(4)}));
}

TEST(MenuBarMenu, RecentLabelsAreOneLineOfAtMostSixtyCharacters)
{
    const std::string sixty(60, 'a');
    struct Case {
        std::string text;
        std::string expected;
    };
    // Sixty characters fit unchanged. One more cuts the text to 57 and adds the ellipsis, 58 in
    // all. A line feed becomes a space while a carriage return before it stays, and spaces left at
    // the cut are not trimmed: 30 letters and 27 spaces remain of the last text.
    const Case cases[] = {
        {sixty, sixty},
        {sixty + "b", std::string(57, 'a') + "…"},
        {"first line\nsecond line", "first line second line"},
        {"keeps\r\ncarriage returns", "keeps\r carriage returns"},
        {std::string(30, 'x') + std::string(40, ' ') + "é", std::string(30, 'x') + std::string(27, ' ') + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(M::recentLabel(c.text), c.expected);
    }
    // Counted in user-perceived characters: 61 flags are cut to 57 and the ellipsis.
    std::string flags;
    for (int i = 0; i < 61; ++i) flags += "🇫🇷";
    // Each flag is two code points and eight bytes but one character to the reader. Counting
    // anything smaller would cut much earlier and could split a flag in half.
    EXPECT_EQ(text::graphemeCount(M::recentLabel(flags)), 58u);
}

TEST(MenuBarMenu, HotkeyHintNamesTheBinding)
{
    EXPECT_EQ(M::hotkeyHint(HotkeyBinding::rightOptionHold), "hold right Alt to dictate");
    // A toggle binding drops the word "hold", since the key is pressed once and not kept down. The
    // modifiers are named before the key.
    EXPECT_EQ(M::hotkeyHint({49, HotkeyModifiers::control | HotkeyModifiers::option, HotkeyActivation::toggle}),
              "Ctrl+Alt+Space to dictate");
}

TEST(MenuBarMenu, DegradedIconCutsABadgeOutOfTheCorner)
{
    using S = M::IconShape;
    EXPECT_EQ(M::icon(M::Status::idle),
              (std::vector<S>{{.kind = S::Kind::glyph, .rect = {{0, 0}, {18, 18}}, .amplitude = 0.62}}));
    EXPECT_EQ(M::icon(M::Status::listening).front().amplitude, 1.0);
    const auto shapes = M::icon(M::Status::degraded);
    // The order of the shapes matters: the clearing shape has to come after the glyph it cuts into
    // and before the badge, which it would otherwise erase.
    ASSERT_EQ(shapes.size(), 5u);
    // The glyph shrinks to 0.78 of its 18 points, 14.04, when it shares the icon with the badge.
    EXPECT_NEAR(shapes[0].rect.size.width, 14.04, 1e-9);
    EXPECT_EQ(shapes[1].blend, S::Blend::clear);
    EXPECT_NEAR(shapes[1].rect.midX(), 14.6, 1e-9);
    // The cleared area is 9 wide around x = 14.6 and reaches from 10.1 to 19.1, so it cuts into
    // the glyph, which is 14.04 wide, and runs past the icon's right edge. The next shape is 6.8
    // wide, which leaves a gap of 1.1 on each side if both share a centre.
    EXPECT_NEAR(shapes[1].rect.size.width, 9, 1e-9);
    EXPECT_NEAR(shapes[2].rect.size.width, 6.8, 1e-9);
    EXPECT_NEAR(shapes[3].rect.minX(), 13.92, 1e-9);
    EXPECT_NEAR(shapes[3].rect.minY(), 14.35, 1e-9);
    EXPECT_NEAR(shapes[4].rect.minY(), 12.4, 1e-9);
    EXPECT_EQ(M::accessibilityLabel(M::Status::degraded), "Orvane — needs permissions");
}

} // namespace
} // namespace orvane
