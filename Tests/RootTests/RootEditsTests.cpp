/*
 * Drives the root feature through edits of text rules, styles and scratchpad notes, and checks
 * both the state and what is saved. The fixtures supply known starting states; a test starts a
 * store with one and sends actions. The function passed with an action applies the state change
 * expected from it. Finishing the store comes before most checks on the saves recorded by the
 * fakes. The scratchpad tests also move a test clock, because typed text is saved after a delay.
 */
#include "RootTestSupport.hpp"

namespace orvane::testing {
namespace {

using Kind = TextRule::Kind;
using Style = StyleRules::Style;

class EditsTest : public RootTest {
protected:
    // The ids are random but fixed for one fixture, so repeated calls to withRules return equal
    // rules.
    TextRule snippet{Uuid::random(), Kind::snippet, "sig", "Best, Ana", true};
    TextRule transform{Uuid::random(), Kind::transform, "kube", "Kubernetes", true};

    State withRules()
    {
        State s = AppFeature::initialState();
        // Tests rely on this order: the snippet is rule 0 and the transform is rule 1.
        s.textRules = TextRules{{snippet, transform}};
        return s;
    }
};

TEST_F(EditsTest, everyRuleEditRefreshesTheSessionAndSaves)
{
    start(withRules());
    store->send(Feature::SetTextRuleEnabled{transform.id, false}, [&](State& s) {
        s.textRules.rules[1].isEnabled = false;
    });
    store->send(Feature::RemoveTextRule{snippet.id}, [&](State& s) {
        s.textRules.rules.erase(s.textRules.rules.begin());
    });
    store->finish();
    EXPECT_EQ(fakes.rules.lastSave(), store->state().textRules);
}

TEST_F(EditsTest, anEditThatChangesNothingStillWritesTheRules)
{
    // An emptied replacement, a blank trigger and two unknown ids: each is refused or finds no
    // rule to change.
    const std::vector<Feature::Action> edits{
        Feature::UpdateTextRule{snippet.id, "sig", ""},
        Feature::AddTextRule{TextRule::Kind::snippet, "   ", "x"},
        Feature::RemoveTextRule{Uuid::random()},
        Feature::SetTextRuleEnabled{Uuid::random(), false},
    };
    for (const auto& edit : edits) {
        // Fresh fakes and a fresh store per edit, so the comparison below proves exactly one save
        // for that edit, holding the unchanged rules.
        RootFakes f;
        TestStore<Feature> s(withRules(), [&](DependencyValues& d) { f.install(d); });
        s.send(edit);
        s.finish();
        EXPECT_EQ(f.rules.saves.value(), std::vector<TextRules>{withRules().textRules}) << edit;
    }
}

TEST_F(EditsTest, anAddedSnippetReplacesOneOfTheSameTriggerAndStandsLast)
{
    State initial = withRules();
    // Shares its trigger with the new snippet but is of another kind, so it must survive the
    // replacement.
    initial.textRules.rules.push_back(TextRule{Uuid::random(), Kind::transform, "SIG", "signature", true});
    start(initial);
    // The new rule's id is not known beforehand, so the test picks out single fields instead of
    // stating the full change.
    store->exhaustivity(Exhaustivity::off);
    store->send(Feature::AddTextRule{Kind::snippet, "SIG", "Cheers"});
    const auto& rules = store->state().textRules.rules;
    // The old snippet "sig" matches "SIG" despite the case and is removed, leaving the two
    // transforms, and the new rule is added last with a new id.
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].id, transform.id);
    EXPECT_EQ(rules[1].trigger, "SIG");
    EXPECT_EQ(rules[1].kind, Kind::transform);
    EXPECT_EQ(rules[2].replacement, "Cheers");
    EXPECT_NE(rules[2].id, snippet.id);
    store->skipReceivedActions();
}

TEST_F(EditsTest, resettingTransformsKeepsSnippetsAndBringsBackTheDictionary)
{
    State initial = withRules();
    // The empty term must not become a rule; Grafana becomes a transform that replaces the word
    // with itself.
    initial.settings.settings.voice.customDictionary = {"Grafana", ""};
    start(initial);
    store->exhaustivity(Exhaustivity::off);
    store->send(Feature::ResetTransformsTapped{});
    const auto& rules = store->state().textRules.rules;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], snippet);
    EXPECT_EQ(rules[1].trigger, "Grafana");
    EXPECT_EQ(rules[1].replacement, "Grafana");
    EXPECT_TRUE(rules[1].isEnabled);
    store->finish();
    // Dropping the old transforms and adding those from the dictionary counts as one write.
    EXPECT_EQ(fakes.rules.saveCount(), 1u);
}

TEST_F(EditsTest, styleChoicesReachTheSessionAndAreSavedWithTheSettings)
{
    start();
    const auto prose = StyleRules{}.setting(Style::prose, "Org.Gnome.TextEditor");
    store->send(Feature::SetStyle{"Org.Gnome.TextEditor", Style::prose}, [&](State& s) {
        s.settings.settings.styleRules = prose;
    });
    // A style for an empty application id is ignored, so the state stays as it was.
    store->send(Feature::SetStyle{"", Style::code}, [](State&) {});
    store->finish();
    EXPECT_EQ(fakes.settings.lastSave()->styleRules, prose);
    start(store->state());
    // The id is in lower case here, yet it finds the entry made above, and choosing automatic
    // removes that entry instead of storing it.
    store->send(Feature::SetStyle{"org.gnome.texteditor", Style::automatic}, [&](State& s) {
        s.settings.settings.styleRules = {};
    });
    store->finish();
    EXPECT_EQ(fakes.settings.lastSave()->styleRules, StyleRules{});
}

class ScratchpadTest : public RootTest {
protected:
    ScratchpadNote written{Uuid::random(), "groceries", Date(10)};
    // Spaces and a line break alone count as blank, so this note is open to pruning.
    ScratchpadNote blank{Uuid::random(), "  \n", Date(20)};

    State withNotes(std::optional<Uuid> open)
    {
        State s = AppFeature::initialState();
        s.scratchpad.notes = {blank, written};
        s.openNote = open;
        return s;
    }
    // A new generator on each call, so the result is the same first id each time, which is the one
    // the store gives to its new note.
    Uuid firstUuid() { return UuidGenerator::incrementing()(); }
};

TEST_F(ScratchpadTest, aNewNoteReusesAnOpenBlankNoteAndOtherwisePrunesBlankOnes)
{
    start(withNotes(blank.id));
    // No change is stated: the open note is still blank, so it is used again and nothing is saved.
    store->send(Feature::NewNoteTapped{});
    store->finish();
    EXPECT_EQ(fakes.scratchpad.saveCount(), 0u);

    start(withNotes(written.id));
    store->send(Feature::NewNoteTapped{}, [&](State& s) {
        // The blank note is gone from the expected value because it was not the open one.
        s.scratchpad = Scratchpad{{written}}.addingNote(firstUuid(), fakes.now);
        s.openNote = firstUuid();
    });
    store->finish();
    EXPECT_EQ(fakes.scratchpad.saveCount(), 1u);
}

TEST_F(ScratchpadTest, openingSparesTheOpenedNoteOnly)
{
    start(withNotes(blank.id));
    store->send(Feature::OpenNoteTapped{written.id}, [&](State& s) {
        s.scratchpad.notes = {written};
        s.openNote = written.id;
    });
    start(withNotes(written.id));
    // The opened note is blank but stays, since opening a note protects it from pruning.
    store->send(Feature::OpenNoteTapped{blank.id}, [&](State& s) { s.openNote = blank.id; });
    const Uuid unknown = Uuid::random();
    // An unknown id protects no note, so the blank one is pruned, yet the id is still taken as the
    // open note.
    store->send(Feature::OpenNoteTapped{unknown}, [&](State& s) {
        s.scratchpad.notes = {written};
        s.openNote = unknown;
    });
}

TEST_F(ScratchpadTest, editsAndDeletesSaveAndForgetTheOpenNote)
{
    start(withNotes(written.id));
    // Emptying the text keeps the note and merely marks a save as pending; it does not delete it.
    store->send(Feature::EditNote{written.id, ""}, [&](State& s) {
        s.scratchpad = s.scratchpad.updatingNote(written.id, "", fakes.now);
        s.scratchpadSavePending = true;
    });
    // A deletion clears the pending mark, as the save it makes also carries the earlier edit.
    store->send(Feature::DeleteNoteTapped{blank.id}, [&](State& s) {
        s.scratchpad = s.scratchpad.removingNote(blank.id);
        s.scratchpadSavePending = false;
    });
    store->send(Feature::DeleteNoteTapped{written.id}, [&](State& s) {
        s.scratchpad.notes.clear();
        s.openNote.reset();
    });
    store->finish();
    EXPECT_EQ(fakes.scratchpad.lastSave(), Scratchpad{});
}

// The first key after a save starts the wait, and later keys do not restart it. Keys at 0, 100 and
// 200 ms are thus saved together at 300 ms, as "abc". The next saves hold "abcdef" and
// "abcdefghi", and the tenth key waits for the final advance.
TEST_F(ScratchpadTest, steadyTypingReachesTheRootAtOnceAndIsSavedAFewTimesASecond)
{
    start(withNotes(written.id));
    std::string body;
    std::vector<std::string> saved;
    for (int key = 0; key < 10; ++key) {
        body += static_cast<char>('a' + key);
        store->send(Feature::EditNote{written.id, body}, [&](State& s) {
            s.scratchpad = s.scratchpad.updatingNote(written.id, body, fakes.now);
            s.scratchpadSavePending = true;
        });
        // The edited note is expected at the front, although the blank one stood there at the
        // start.
        EXPECT_EQ(store->state().scratchpad.notes.front().body, body); // before any save
        clock->advance(std::chrono::milliseconds(100));
        if (key % 3 == 2) {
            store->receive(Feature::ScratchpadSaveDue{}, [](State& s) { s.scratchpadSavePending = false; });
            saved.push_back(body);
        }
    }
    // The tenth key began a wait of its own, of which the loop's last step covered 100 ms; a full
    // delay is enough to end it.
    clock->advance(AppFeature::scratchpadSaveDelay);
    store->receive(Feature::ScratchpadSaveDue{}, [](State& s) { s.scratchpadSavePending = false; });
    saved.push_back(body);
    store->finish();

    std::vector<std::string> bodies;
    for (const auto& pad : fakes.scratchpad.saves.value())
        bodies.push_back(pad.notes.front().body);
    EXPECT_EQ(bodies, saved); // four writes for ten keys over 1.2 s, the last one holding every key
    EXPECT_EQ(bodies.back(), "abcdefghij");
}

TEST_F(ScratchpadTest, leavingThePageWritesPendingEditsAtOnce)
{
    for (const bool otherEdit : {false, true}) {
        // Both rounds share the same fakes, so the saves of the first must be cleared before the
        // second is counted.
        fakes.scratchpad.saves.setValue({});
        start(withNotes(written.id));
        store->send(Feature::ScratchpadFocusChanged{true}, [](State& s) {
            s.scratchpadIsFocused = true;
            s.dictation.capturingToScratchpad = true;
        });
        store->send(Feature::EditNote{written.id, "groceries: milk"}, [&](State& s) {
            s.scratchpad = s.scratchpad.updatingNote(written.id, "groceries: milk", fakes.now);
            s.scratchpadSavePending = true;
        });
        if (otherEdit) {
            // A note opened meanwhile is saved with the typed text; nothing waits any more.
            store->send(Feature::OpenNoteTapped{written.id}, [&](State& s) {
                s.scratchpad = s.scratchpad.pruningBlankNotes(written.id);
                s.scratchpadSavePending = false;
            });
        }
        // Without the other action, leaving the page makes the save itself; with it, the text is
        // already written and leaving must not add a second save.
        store->send(Feature::ScratchpadFocusChanged{false}, [](State& s) {
            s.scratchpadIsFocused = false;
            s.dictation.capturingToScratchpad = false;
            s.scratchpadSavePending = false;
        });
        clock->advance(std::chrono::seconds(1)); // the cancelled pause sends nothing
        store->finish();
        // One save in both rounds shows that the text was neither lost nor written twice.
        ASSERT_EQ(fakes.scratchpad.saveCount(), 1u) << otherEdit;
        EXPECT_EQ(fakes.scratchpad.lastSave()->notes.front().body, "groceries: milk");
    }
}

// Focus and the dictation target change together in both directions, so a dictation begun after
// leaving the page is not captured to the scratchpad.
TEST_F(ScratchpadTest, focusSetsWhereTheNextDictationGoes)
{
    start();
    store->send(Feature::ScratchpadFocusChanged{true}, [](State& s) {
        s.scratchpadIsFocused = true;
        s.dictation.capturingToScratchpad = true;
    });
    store->send(Feature::ScratchpadFocusChanged{false}, [](State& s) {
        s.scratchpadIsFocused = false;
        s.dictation.capturingToScratchpad = false;
    });
}

} // namespace
} // namespace orvane::testing
