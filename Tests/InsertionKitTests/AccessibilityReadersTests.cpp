/*
 * Checks three users of the accessibility tree against in-memory fakes: pressing Paste in an app's
 * menu bar, collecting the text of its window, and detecting a focused password field. Fixtures
 * register a root node under appPID first and the tests hang further nodes on it afterwards; this
 * works because the fake and the fixture share the same nodes. The results are then read from
 * return values or, for presses, from the list the fake records.
 */
#include "Base/Text.hpp"
#include "InsertionKit/MenuPaste.hpp"
#include "InsertionKit/ScreenTextReader.hpp"
#include "InsertionKit/SecureInputProbe.hpp"
#include "Platform/Accessibility/FakeAccessibility.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

constexpr std::int32_t appPID = 7;

// The whole title has to match after spaces and tabs at its ends are dropped, so "Edit menu" and
// "E dit" fail. A newline is not dropped, which is why "Édition\n" fails while "  édition\t"
// passes. Case folding must cover accented letters too.
TEST(MenuPaste, MatchesTitlesIgnoringBlanksAndCase)
{
    struct Case {
        const char* title;
        bool edit;
    };
    const Case cases[] = {
        {"Edit", true},         {"  édition\t", true}, {"ÉDITION", true}, {"編集", true},
        {"Édition\n", false},   {"Edit menu", false},  {"", false},       {"E dit", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuPaste::matches(c.title, MenuPaste::editTitles()), c.edit) << c.title;
    EXPECT_TRUE(MenuPaste::matches(" einfügen ", MenuPaste::pasteTitles()));
    EXPECT_TRUE(MenuPaste::matches("粘贴", MenuPaste::pasteTitles()));
}

// A menu bar of "File" and one or two "Edit" menus, the nested way (bar item → menu → items).
struct MenuBarFixture {
    FakeAccessibility ax;
    std::shared_ptr<FakeAccessibleNode> bar = fakeNode(AccessibleRole::menuBar, std::nullopt, appPID);

    // Returns the inner menu rather than the bar item, so callers can reach the entries as
    // children[0], children[1] and so on, in the order given.
    std::shared_ptr<FakeAccessibleNode> addMenu(const char* title, std::vector<const char*> items)
    {
        auto menu = bar->add(fakeNode(AccessibleRole::menuItem, title))->add(fakeNode(AccessibleRole::menu));
        for (const char* item : items)
            menu->add(fakeNode(AccessibleRole::menuItem, item));
        return menu;
    }

    MenuBarFixture() { ax.menuBars[appPID] = bar; }
};

// Three decoys surround the right entry: a Paste under File, blanks around the Edit title, and
// "Paste Special", which only starts with the wanted word. The recorded press must be the third
// child of the Edit menu.
TEST(MenuPaste, PressesTheFirstPasteOfAnEditMenu)
{
    MenuBarFixture f;
    f.addMenu("File", {"Paste"});
    auto edit = f.addMenu(" Edit ", {"Undo", "Paste Special", "Paste"});
    EXPECT_TRUE(MenuPaste::press(f.ax, appPID));
    ASSERT_EQ(f.ax.presses.size(), 1u);
    EXPECT_EQ(f.ax.presses[0], edit->children[2]);
}

// Here the bar holds the menu directly, without the menuItem that addMenu wraps around it.
TEST(MenuPaste, TakesAMenuThatIsItselfTheBarItem)
{
    MenuBarFixture f;
    auto edit = f.bar->add(fakeNode(AccessibleRole::menu, "Edit"));
    auto paste = edit->add(fakeNode(AccessibleRole::menuItem, "Paste"));
    EXPECT_TRUE(MenuPaste::press(f.ax, appPID));
    ASSERT_EQ(f.ax.presses.size(), 1u);
    EXPECT_EQ(f.ax.presses[0], paste);
}

TEST(MenuPaste, Failures)
{
    struct Case {
        const char* name;
        std::function<void(MenuBarFixture&)> arrange;
    };
    const Case cases[] = {
        {"no menu bar", [](MenuBarFixture& f) { f.ax.menuBars.clear(); }},
        {"no Edit menu", [](MenuBarFixture& f) { f.addMenu("File", {"Paste"}); }},
        {"unreadable bar", [](MenuBarFixture& f) {
             f.addMenu("Edit", {"Paste"});
             f.bar->childrenReadable = false;
         }},
        {"disabled Paste stops the search", [](MenuBarFixture& f) {
             // The second menu has an enabled Paste, yet press must still return false: the
             // disabled entry ends the search.
             f.addMenu("Edit", {"Paste"})->children[0]->enabled = false;
             f.addMenu("Edition", {"Paste"});
         }},
        {"press fails", [](MenuBarFixture& f) { f.addMenu("Edit", {"Paste"})->children[0]->pressSucceeds = false; }},
    };
    for (const auto& c : cases) {
        MenuBarFixture f;
        c.arrange(f);
        EXPECT_FALSE(MenuPaste::press(f.ax, appPID)) << c.name;
        // One press is tolerated because a refused press may still be recorded; a second would
        // mean press went on after a failure.
        EXPECT_LE(f.ax.presses.size(), 1u) << c.name;
    }
}

// An unknown state must not block pasting; only an explicit false does.
TEST(MenuPaste, UnreadableEnabledStateCountsAsEnabled)
{
    MenuBarFixture f;
    f.addMenu("Edit", {"Paste"})->children[0]->enabled = std::nullopt;
    EXPECT_TRUE(MenuPaste::press(f.ax, appPID));
}

struct WindowFixture {
    FakeAccessibility ax;
    std::shared_ptr<FakeAccessibleNode> window = fakeNode(AccessibleRole::window, std::nullopt, appPID);

    WindowFixture() { ax.windows[appPID] = window; }

    std::shared_ptr<FakeAccessibleNode> label(std::string text, std::shared_ptr<FakeAccessibleNode> parent = nullptr)
    {
        return (parent ? parent : window)->add(fakeNode(AccessibleRole::label, std::move(text)));
    }
    std::optional<std::string> read() { return ScreenTextReader::read(ax, appPID); }
};

// A node gives its name, description and value before its children, and children come before the
// next sibling. So "toolbar" is followed by the nested "Open", and only then by the field's "Path"
// and its value, joined by single spaces.
TEST(ScreenTextReader, ReadsTitlesDescriptionsAndValuesDepthFirst)
{
    WindowFixture f;
    f.window->name = "Notes";
    auto group = f.window->add(fakeNode(AccessibleRole::other));
    group->description = "toolbar";
    f.label("Open", group);
    auto field = f.window->add(fakeNode(AccessibleRole::text, "Path"));
    field->value = "src/main.cpp";
    f.label("Open"); // repeats are kept
    EXPECT_EQ(f.read(), "Notes toolbar Open Path src/main.cpp Open");
}

TEST(ScreenTextReader, SkipsPasswordFieldsButCountsThem)
{
    WindowFixture f;
    auto secret = f.window->add(fakeNode(AccessibleRole::passwordText, "Password"));
    secret->value = "hunter2";
    // Neither read nor counted: if this child used up one of the 400 elements, "last" would be the
    // 401st and be lost.
    f.label("inside", secret);
    for (int i = 0; i < 397; ++i)
        f.window->add(fakeNode(AccessibleRole::other));
    f.label("last");
    f.label("beyond");
    // window + password field + 397 + "last" = 400 elements
    EXPECT_EQ(f.read(), "last");
}

TEST(ScreenTextReader, CharacterLimits)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> lengths;
        std::optional<std::size_t> expectedCharacters;
    };
    const Case cases[] = {
        {"200 is taken", {200}, 200},
        {"201 is skipped and the walk goes on", {201, 5}, 5},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        for (auto length : c.lengths)
            f.label(std::string(length, 'x'));
        auto text = f.read();
        ASSERT_TRUE(text) << c.name;
        // Spaces are taken out because the reader may join pieces with them; the labels themselves
        // hold only x.
        std::size_t characters = text->size() - std::count(text->begin(), text->end(), ' ');
        EXPECT_EQ(characters, c.expectedCharacters) << c.name;
    }

}

TEST(ScreenTextReader, StopsOnceTheTotalReachesTheLimit)
{
    WindowFixture f;
    // 47 × 170 = 7,990 characters, then 150 (counted as user-perceived characters), then more.
    for (int i = 0; i < 47; ++i)
        f.label(std::string(170, 'a'));
    std::string accented;
    // The label has 150 visible characters but 300 code points. Counting code points or bytes
    // would put it over the 200 limit for one text, and it would be skipped instead of taking the
    // total to 7,990 + 150 = 8,140.
    for (int i = 0; i < 150; ++i)
        accented += "e\u0301"; // one character, two code points
    f.label(accented);
    f.label("after");
    auto read = f.read();
    ASSERT_TRUE(read);
    // 48 labels are joined by 47 spaces, so those are subtracted before comparing.
    EXPECT_EQ(text::graphemeCount(*read) - 47, 8140u) << "47 joining spaces aside";
    EXPECT_EQ(read->find("after"), std::string::npos);
}

TEST(ScreenTextReader, NothingRatherThanEmpty)
{
    WindowFixture f;
    // An empty name must give nullopt, not an empty string.
    f.window->add(fakeNode(AccessibleRole::other))->name = "";
    EXPECT_EQ(f.read(), std::nullopt);

    WindowFixture untrusted;
    untrusted.label("text");
    untrusted.ax.enabled = false;
    EXPECT_EQ(untrusted.read(), std::nullopt);

    WindowFixture noWindow;
    noWindow.ax.windows.clear();
    EXPECT_EQ(noWindow.read(), std::nullopt);
}

TEST(SecureInputProbe, APasswordFieldInFocusIsSecureInputOfItsApp)
{
    FakeAccessibility ax;
    FakeWorkspace workspace;
    workspace.apps = {WorkspaceApp{"org.example.Login", "Login", appPID, {}, "login", "Login"}};
    workspace.frontmost = appPID;
    // Named differently from the workspace entry "Login", so the checks below can tell which
    // source the owner name came from.
    auto app = fakeNode(AccessibleRole::application, "login-tool", appPID);
    auto field = app->add(fakeNode(AccessibleRole::window))->add(fakeNode(AccessibleRole::passwordText));

    EXPECT_FALSE(SecureInputProbe::isActive(ax));
    EXPECT_EQ(SecureInputProbe::secureInputOwnerName(ax, workspace), std::nullopt);

    ax.focused = field;
    EXPECT_TRUE(SecureInputProbe::isActive(ax));
    EXPECT_EQ(SecureInputProbe::secureInputOwnerName(ax, workspace), "Login");

    // Not the app in front: its accessibility tree names it.
    workspace.frontmost = std::nullopt;
    EXPECT_EQ(SecureInputProbe::secureInputOwnerName(ax, workspace), "login-tool");

    // Same node, still focused: only its role changes, so the answer must follow the current role.
    field->role = AccessibleRole::text;
    EXPECT_FALSE(SecureInputProbe::isActive(ax));
}

TEST(SecureInputProbe, Explanations)
{
    EXPECT_EQ(SecureInputProbe::explanation(std::nullopt),
              "This is a secure field — your desktop blocks typing into it. Press Ctrl+V to paste.");
    // Terminals get their own wording and Shift+Insert; the other explanations suggest Ctrl+V.
    for (const char* terminal : {"Terminal", "iTerm2"})
        EXPECT_EQ(SecureInputProbe::explanation(std::string(terminal)),
                  std::string("Something in ") + terminal +
                      " is asking for a password, so your desktop is blocking typing until it finishes. "
                      "Press Shift+Insert to paste.");
    EXPECT_EQ(SecureInputProbe::explanation(std::string("Vault")),
              "Vault has a password field in focus, so your desktop is blocking typing into it. "
              "Press Ctrl+V to paste — or move the focus out of the field if it is there by mistake.");
    EXPECT_FALSE(SecureInputProbe::terminalSecureKeyboardEntry("Terminal"));
}

} // namespace
} // namespace orvane
