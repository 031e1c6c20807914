/*
 * Runs the insertion engine against a fake desktop and checks three things after each insertion:
 * the reported outcome, what the fakes recorded, and how much simulated time was spent waiting.
 * The engine tries accessibility first, then a paste chord, then the Paste menu item, and at worst
 * leaves the text on the clipboard. What it learns about an app's accessibility steers later
 * insertions by the same engine, so tests that loop over cases build a new desk for each one.
 */
#include "InsertionKit/AppIdentity.hpp"
#include "InsertionKit/InsertionEngine.hpp"
#include "Platform/Accessibility/FakeAccessibility.hpp"
#include "Platform/Pasteboard/FakePasteboard.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using R = InsertionRoute;

constexpr std::int32_t editorPID = 100;
constexpr std::int32_t otherPID = 200;

// An editor in front with a focused text field, and another app behind it.
struct Desk {
    std::shared_ptr<FakeAccessibility> ax = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeSyntheticInput> input = std::make_shared<FakeSyntheticInput>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<ImmediateClock> clock = std::make_shared<ImmediateClock>();
    // Must stay below the fakes: members are initialised in the order they are declared, and
    // makeEngine copies the pointers above.
    std::unique_ptr<InsertionEngine> engine = makeEngine();

    WorkspaceApp editorApp{"org.example.Editor", "Editor", editorPID, {"Utility", "TextEditor"}, "editor", "Editor"};
    WorkspaceApp otherApp{"org.example.Other", "Other", otherPID, {}, "other", "Other"};
    // Derived from editorApp, so it has to be declared after it.
    TargetApp editor = AppIdentity::targetApp(editorApp);

    std::shared_ptr<FakeAccessibleNode> window = fakeNode(AccessibleRole::window, "Editor", editorPID);
    std::shared_ptr<FakeAccessibleNode> field = window->add(fakeNode(AccessibleRole::text));
    std::shared_ptr<FakeAccessibleNode> menuBar = fakeNode(AccessibleRole::menuBar, std::nullopt, editorPID);
    // Kept so that a test can disable the item, make its press fail, or recognise it among the
    // recorded presses.
    std::shared_ptr<FakeAccessibleNode> pasteItem;

    Desk()
    {
        workspace->apps = {editorApp, otherApp};
        workspace->frontmost = editorPID;
        field->editable = true;
        field->value = "Hello ";
        ax->focused = field;
        auto edit = menuBar->add(fakeNode(AccessibleRole::menuItem, "Edit"));
        auto menu = edit->add(fakeNode(AccessibleRole::menu));
        menu->add(fakeNode(AccessibleRole::menuItem, "Copy"));
        pasteItem = menu->add(fakeNode(AccessibleRole::menuItem, "Paste"));
        // Menu bars are looked up by process id; clearing this map takes the menu route away.
        ax->menuBars[editorPID] = menuBar;
    }

    std::unique_ptr<InsertionEngine> makeEngine()
    {
        return std::make_unique<InsertionEngine>(InsertionEngine::Layers{ax, workspace, input, pasteboard, clock});
    }

    // Inserts through the engine and also checks the clipboard, so each test that uses it proves
    // that the text can still be pasted by hand, whichever route was taken.
    InsertionOutcome insert(const std::optional<TargetApp>& target, const std::string& text = "world")
    {
        auto outcome = engine->insert(text, target);
        EXPECT_EQ(pasteboard->contents(), text) << "the text must stay on the clipboard";
        return outcome;
    }
};

// Inheriting from Desk gives each test its own engine with an empty memory and a clock at zero.
struct EngineTest : Desk, testing::Test {};

TEST_F(EngineTest, AccessibilityInsertsAndIsRemembered)
{
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::axInsert).learning(true));
    EXPECT_EQ(field->value, "Hello world");
    EXPECT_TRUE(input->chords.empty());
    EXPECT_EQ(clock->now(), 0ns) << "the accessibility route needs no pause";

    // A stored "false" does not override what this engine learned itself.
    engine->seed(InsertionMemory{{{"org.example.Editor", false}}});
    // Had the stored entry won, this would be a paste. The success is reported as learned again
    // because accessibility was really tried again.
    EXPECT_EQ(insert(editor, "again"), InsertionOutcome::inserted(R::axInsert).learning(true));
    EXPECT_EQ(ax->replacements, (std::vector<std::string>{"world", "again"}));
}

TEST_F(EngineTest, FieldWithoutEffectIsRefusedAndNotTriedAgain)
{
    // The fake records the replacement, but the engine counts it as refused because it had no
    // effect, and goes on to the paste chord within the same call.
    field->ignoresReplacement = true;
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::pasteSwap).learning(false));
    EXPECT_EQ(input->chords, std::vector<KeyChord>{KeyChord::paste});

    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::pasteSwap)) << "nothing new learned";
    EXPECT_EQ(ax->replacements.size(), 1u) << "an app that refused is not tried with accessibility again";
}

TEST_F(EngineTest, AccessibilityRefusals)
{
    struct Case {
        const char* name;
        std::function<void(Desk&)> arrange;
    };
    const Case cases[] = {
        {"not editable", [](Desk& t) { t.field->editable = false; }},
        {"cannot tell whether editable", [](Desk& t) { t.field->editable = std::nullopt; }},
        {"replacement rejected", [](Desk& t) { t.field->refusesReplacement = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desk per case, since a refusal learned in one case would send the next one
        // straight to pasting.
        Desk t;
        c.arrange(t);
        EXPECT_EQ(t.insert(t.editor), InsertionOutcome::inserted(R::pasteSwap).learning(false));
        // With the field working again, only the engine's memory can keep the second insertion on
        // the paste route.
        t.field->editable = true;
        t.field->refusesReplacement = false;
        t.insert(t.editor);
        EXPECT_LE(t.ax->replacements.size(), 1u) << "refusal is learned";
    }
}

TEST_F(EngineTest, WebAreaIsNoticedUpToElevenAncestorsAway)
{
    // 0 and 1 are the nearest positions, 11 is the last distance at which the web area is noticed,
    // and 12 is the first at which it is missed.
    for (int depth : {0, 1, 11, 12}) {
        SCOPED_TRACE(depth);
        Desk t;
        // web area → depth plain elements → the field; depth 0 makes the field itself the web area.
        auto top = fakeNode(AccessibleRole::webArea, std::nullopt, editorPID);
        auto parent = top;
        // Starts at 1 because the field itself is the last step down: depth 11 adds ten plain
        // elements and then the field, and depth 1 puts the field directly under the web area.
        for (int i = 1; i < depth; ++i)
            parent = parent->add(fakeNode(AccessibleRole::other));
        auto field = depth == 0 ? top : parent->add(fakeNode(AccessibleRole::text));
        // The field would accept text, so a refusal can only come from the web area above it.
        field->editable = true;
        field->value = "";
        t.ax->focused = field;
        auto expected = depth <= 11 ? R::pasteSwap : R::axInsert;
        EXPECT_EQ(t.insert(t.editor), InsertionOutcome::inserted(expected).learning(depth > 11));
        EXPECT_EQ(t.ax->replacements.size(), depth <= 11 ? 0u : 1u) << "a web area is refused without a change";
    }
}

TEST_F(EngineTest, FocusElsewhereIsInconclusiveAndLearnsNothing)
{
    // The focused element now belongs to another process than the target. That says nothing about
    // the editor's own accessibility, so the engine pastes without recording a result.
    field->processID = otherPID;
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::pasteSwap));
    EXPECT_TRUE(ax->replacements.empty());

    // No focused element at all is treated the same way.
    ax->focused = nullptr;
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::pasteSwap));

    // Same engine as above: if either earlier insertion had stored a refusal, this one would
    // paste.
    field->processID = editorPID;
    ax->focused = field;
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::axInsert).learning(true))
        << "nothing was learned, so it is tried again";
}

TEST_F(EngineTest, ClipboardThatDoesNotReadBackFallsToTheMenu)
{
    field->ignoresReplacement = true;
    // With -1 the text never shows up in the engine's checks. The paste chord is then held back,
    // since the app might paste something else, and the menu item is pressed instead.
    pasteboard->setReadsBeforeText(-1);
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::menuPaste).learning(false));
    EXPECT_TRUE(input->chords.empty());
    EXPECT_EQ(ax->presses.size(), 1u);
    EXPECT_EQ(ax->presses[0], pasteItem);
    EXPECT_EQ(clock->now(), 39ms) << "1 ms, then 2 ms after each of 19 more checks";
    EXPECT_EQ(pasteboard->reads(), 20);
}

TEST_F(EngineTest, ClipboardThatReadsBackLateStillPastes)
{
    field->ignoresReplacement = true;
    pasteboard->setReadsBeforeText(3);
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::pasteSwap).learning(false));
    // The checks fall at 1, 3 and 5 ms, so a total of 5 ms means the third one saw the text.
    EXPECT_EQ(clock->now(), 1ms + 2ms + 2ms);
}

TEST_F(EngineTest, NoRouteLeavesTheTextOnTheClipboard)
{
    struct Case {
        const char* name;
        std::function<void(Desk&)> arrange;
    };
    // Each case closes the routes in turn: the field ignores the replacement, the chord cannot be
    // sent, and the menu route fails in its own way.
    const Case cases[] = {
        {"events cannot be made, no menu bar",
         [](Desk& t) {
             t.field->ignoresReplacement = true;
             t.input->failing = true;
             t.ax->menuBars.clear();
         }},
        {"disabled Paste item",
         [](Desk& t) {
             t.field->ignoresReplacement = true;
             t.input->failing = true;
             t.pasteItem->enabled = false;
         }},
        {"Paste press fails",
         [](Desk& t) {
             t.field->ignoresReplacement = true;
             t.input->failing = true;
             t.pasteItem->pressSucceeds = false;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk t;
        c.arrange(t);
        // The refusal is still reported although nothing was inserted, because the accessibility
        // attempt did take place before the other routes failed.
        EXPECT_EQ(t.insert(t.editor), InsertionOutcome::copiedOnly().learning(false));
        // Left for the user to paste, also with Shift+Insert in a terminal.
        EXPECT_EQ(t.pasteboard->selection(), std::optional<std::string>("world"));
    }
}

TEST_F(EngineTest, TargetThatQuitGetsOnlyTheClipboard)
{
    workspace->frontmost = otherPID;
    // The target's process is no longer in the list. The engine must not ask for activation, nor
    // send the text to the other app, which now has the front.
    workspace->apps = {otherApp};
    EXPECT_EQ(insert(editor), InsertionOutcome::copiedOnly());
    EXPECT_TRUE(workspace->activations.empty());
    EXPECT_TRUE(ax->replacements.empty());
    EXPECT_TRUE(input->chords.empty());
    EXPECT_TRUE(ax->presses.empty());
}

TEST_F(EngineTest, TargetIsBroughtForwardWithinTwoHundredMilliseconds)
{
    struct Case {
        int queriesUntilFront;
        InsertionOutcome expected;
        std::chrono::nanoseconds waited;
    };
    // The engine looks again every 5 ms: a delay of 3 costs 15 ms, and 39 costs 195 ms, the last
    // that fits. A delay of 40 reaches the 200 ms limit and gives up, as does -1, which never
    // comes to the front.
    const Case cases[] = {
        {0, InsertionOutcome::inserted(R::axInsert).learning(true), 0ms},
        {3, InsertionOutcome::inserted(R::axInsert).learning(true), 15ms},
        {39, InsertionOutcome::inserted(R::axInsert).learning(true), 195ms},
        {40, InsertionOutcome::copiedOnly(), 200ms},
        {-1, InsertionOutcome::copiedOnly(), 200ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queriesUntilFront);
        Desk t;
        // Another app has the front, so even the case with no delay needs an activation request.
        t.workspace->frontmost = otherPID;
        t.workspace->activationDelay = c.queriesUntilFront;
        EXPECT_EQ(t.insert(t.editor), c.expected);
        // Activation is requested once and then only waited for, not repeated.
        EXPECT_EQ(t.workspace->activations, std::vector<std::int32_t>{editorPID});
        // The accessibility route adds no pause of its own, so the clock shows just the wait for
        // the front.
        EXPECT_EQ(t.clock->now(), c.waited);
    }
}

TEST_F(EngineTest, SecureInput)
{
    struct Case {
        const char* name;
        bool trusted;
        std::optional<bool> pasteEnabled; // nothing: no menu bar
        InsertionOutcome expected;
    };
    // For a password field the menu is the only route. When it is closed the outcome is
    // blockedBySecureInput rather than copiedOnly, and no case learns anything about
    // accessibility.
    const Case cases[] = {
        {"menu paste", true, true, InsertionOutcome::inserted(R::menuPaste)},
        {"disabled Paste", true, false, InsertionOutcome::blockedBySecureInput()},
        {"no menu", true, std::nullopt, InsertionOutcome::blockedBySecureInput()},
        {"untrusted", false, true, InsertionOutcome::blockedBySecureInput()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk t;
        // The role of the focused element is what makes the engine treat the input as secure.
        t.field->role = AccessibleRole::passwordText;
        t.ax->enabled = c.trusted;
        if (c.pasteEnabled)
            t.pasteItem->enabled = *c.pasteEnabled;
        else
            t.ax->menuBars.clear();
        EXPECT_EQ(t.insert(t.editor), c.expected);
        EXPECT_TRUE(t.ax->replacements.empty());
        EXPECT_TRUE(t.input->chords.empty()) << "no paste chord into a password field";
    }
}

TEST_F(EngineTest, UntrustedOnlyCopies)
{
    // Each round takes away one of the two things the engine needs, accessibility or synthetic
    // input. Lacking either one closes every route, including the one that would still work by
    // itself.
    for (bool accessibility : {false, true}) {
        Desk t;
        t.ax->enabled = accessibility;
        t.input->available = !accessibility;
        EXPECT_EQ(t.insert(t.editor), InsertionOutcome::copiedOnly());
        EXPECT_TRUE(t.ax->replacements.empty());
        EXPECT_TRUE(t.input->chords.empty());
        EXPECT_TRUE(t.ax->presses.empty());
    }
}

// Nothing had the focus when the dictation began: whatever is in front by now is not where it was
// meant to go, so nothing is sent anywhere and the user is told the text is on the clipboard.
TEST_F(EngineTest, WithoutTargetTheTextOnlyGoesToTheClipboard)
{
    for (std::optional<std::int32_t> front : {std::optional(editorPID), std::optional<std::int32_t>()}) {
        SCOPED_TRACE(front ? "an app came forward since" : "nothing in front");
        Desk t;
        t.workspace->frontmost = front;
        // In the first round the editor is in front with a field that would take the text, so this
        // also shows that the engine does not fall back to the frontmost app.
        EXPECT_EQ(t.insert(std::nullopt), InsertionOutcome::copiedOnly());
        EXPECT_TRUE(t.input->chords.empty());
        EXPECT_TRUE(t.ax->replacements.empty());
        EXPECT_TRUE(t.ax->presses.empty());
        EXPECT_TRUE(t.workspace->activations.empty());
    }
}

// Terminals paste the primary selection on Shift+Insert, so a terminal, known by its entry or by its
// window class alone, is given the text there as well; other apps keep the user's selection.
TEST_F(EngineTest, TerminalsGetTheTextAsTheSelectionAndTheTerminalChord)
{
    struct Case {
        const char* name;
        WorkspaceApp app;
        bool terminal;
    };
    const Case cases[] = {
        {"xterm by its entry", {"debian-xterm", "XTerm", 300, {"System", "TerminalEmulator"}, "xterm", "XTerm"}, true},
        {"st by its class alone", {std::nullopt, "st-256color", 300, {}, "st-256color", "St"}, true},
        {"an editor", {"org.example.Notes", "Notes", 300, {"Utility", "TextEditor"}, "notes", "Notes"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk t;
        t.workspace->apps.push_back(c.app);
        t.workspace->frontmost = 300;
        t.ax->focused = nullptr; // no accessibility tree to insert through
        // Without a focused element the accessibility attempt is inconclusive, so all three apps
        // are pasted into and nothing is learned; only the chord and the selection differ.
        EXPECT_EQ(t.insert(AppIdentity::targetApp(c.app)), InsertionOutcome::inserted(R::pasteSwap));
        EXPECT_EQ(t.input->chords, std::vector<KeyChord>{c.terminal ? KeyChord::terminalPaste : KeyChord::paste});
        // An app that is not a terminal gets the selection only when no route worked, as in
        // NoRouteLeavesTheTextOnTheClipboard.
        EXPECT_EQ(t.pasteboard->selection(), c.terminal ? std::optional<std::string>("world") : std::nullopt);
    }
}

TEST_F(EngineTest, SeedingFillsOnlyWhatTheEngineHasNotLearned)
{
    engine->seed(InsertionMemory{{{"org.example.Editor", false}}});
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::pasteSwap));
    EXPECT_TRUE(ax->replacements.empty()) << "a fresh engine adopts the stored entry";

    // Seeding merges: unknown apps come in, known ones stay.
    engine->seed(InsertionMemory{{{"org.example.Editor", true}, {"org.example.Other", false}}});
    EXPECT_EQ(insert(editor), InsertionOutcome::inserted(R::pasteSwap));
    EXPECT_TRUE(ax->replacements.empty());
}

TEST_F(EngineTest, TypingKeystrokes)
{
    EXPECT_EQ(engine->typeKeystrokes("a\r\nb\nç"), AttemptOutcome::succeeded);
    // A line break is typed as a carriage return, and the pair \r\n gives one, not two. The ç
    // arrives as a single code point, not as its separate UTF-8 bytes.
    EXPECT_EQ(input->typed, U"a\rb\nç");
    // Events that cannot be made are reported as refused.
    input->failing = true;
    EXPECT_EQ(engine->typeKeystrokes("x"), AttemptOutcome::refused);
}

TEST_F(EngineTest, FrontmostAppCarriesTheMappedCategory)
{
    auto front = engine->frontmostApp();
    ASSERT_TRUE(front);
    // The desktop entry's categories Utility and TextEditor come back as one category identifier.
    EXPECT_EQ(*front, (TargetApp{"org.example.Editor", "Editor", editorPID, "public.app-category.productivity"}));
    workspace->frontmost = std::nullopt;
    EXPECT_EQ(engine->frontmostApp(), std::nullopt);
}

} // namespace
} // namespace orvane
