/*
 * Drives the scratchpad feature through a TestStore and checks its notes and when they are written
 * out. Typing changes the state at once but leaves savePending set until a pause on the clock ends
 * in SaveDue; opening, deleting, dictating and losing focus write a pending edit straight away.
 * The closures given to send and receive make the expected state, and the fakes record the saves.
 * Tests call start first, as the store is null before, and may call it again for a fresh store
 * over the same fakes.
 */
#include "OrvaneCore/Features/ScratchpadFeature.hpp"

#include "Support/RootFakes.hpp"
#include "Store/TestClock.hpp"
#include "Store/TestStore.hpp"
#include "Store/UuidGenerator.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::testing {
namespace {

using Pad = ScratchpadFeature;
using State = Pad::State;

class ScratchpadTest : public ::testing::Test {
protected:
    RootFakes fakes;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::unique_ptr<TestStore<Pad>> store;

    void start(State initial = {})
    {
        store = std::make_unique<TestStore<Pad>>(std::move(initial), [this](DependencyValues& values) {
            fakes.install(values);
            values.set<Clock>(clock);
        });
    }

    ScratchpadNote written{Uuid::random(), "groceries", Date(10)};
    // Only spaces and a newline, so it counts as blank although its body is not empty.
    ScratchpadNote blank{Uuid::random(), "  \n", Date(20)};

    State withNotes(std::optional<Uuid> open)
    {
        State s;
        s.scratchpad.notes = {blank, written};
        s.openNote = open;
        return s;
    }
    // A new incrementing generator gives the same first id each time, so a test can name the id
    // the feature draws for a new note.
    Uuid firstUuid() { return UuidGenerator::incrementing()(); }
};

TEST_F(ScratchpadTest, aNewNoteReusesAnOpenBlankNoteAndOtherwisePrunesBlankOnes)
{
    start(withNotes(blank.id));
    // No closure, so the state must stay as it is: the open note is already blank and is used
    // again, without a save.
    store->send(Pad::NewNoteTapped{});
    store->finish();
    EXPECT_EQ(fakes.scratchpad.saveCount(), 0u);

    start(withNotes(written.id));
    store->send(Pad::NewNoteTapped{}, [&](State& s) {
        s.scratchpad = Scratchpad{{written}}.addingNote(firstUuid(), fakes.now);
        s.openNote = firstUuid();
    });
    store->finish();
    EXPECT_EQ(fakes.scratchpad.saveCount(), 1u);
}

TEST_F(ScratchpadTest, openingSparesTheOpenedNoteOnly)
{
    start(withNotes(blank.id));
    store->send(Pad::OpenNoteTapped{written.id}, [&](State& s) {
        s.scratchpad.notes = {written};
        s.openNote = written.id;
    });
    start(withNotes(written.id));
    // The note being opened is spared although it is blank, so both notes stay.
    store->send(Pad::OpenNoteTapped{blank.id}, [&](State& s) { s.openNote = blank.id; });
    const Uuid unknown = Uuid::random();
    store->send(Pad::OpenNoteTapped{unknown}, [&](State& s) {
        // Blank is no longer the note being opened, so it goes; the unknown id still becomes the
        // open note though no note has it.
        s.scratchpad.notes = {written};
        s.openNote = unknown;
    });
}

TEST_F(ScratchpadTest, editsAndDeletesSaveAndForgetTheOpenNote)
{
    start(withNotes(written.id));
    store->send(Pad::EditNote{written.id, ""}, [&](State& s) {
        s.scratchpad = s.scratchpad.updatingNote(written.id, "", fakes.now);
        s.savePending = true;
    });
    // The delete writes at once and takes the waiting edit with it, so savePending drops with no
    // SaveDue.
    store->send(Pad::DeleteNoteTapped{blank.id}, [&](State& s) {
        s.scratchpad = s.scratchpad.removingNote(blank.id);
        s.savePending = false;
    });
    store->send(Pad::DeleteNoteTapped{written.id}, [&](State& s) {
        s.scratchpad.notes.clear();
        s.openNote.reset();
    });
    store->finish();
    EXPECT_EQ(fakes.scratchpad.lastSave(), Scratchpad{});
}

TEST_F(ScratchpadTest, steadyTypingReachesTheRootAtOnceAndIsSavedAFewTimesASecond)
{
    start(withNotes(written.id));
    std::string body;
    std::vector<std::string> saved;
    // Keys come 100 ms apart. The pause runs from the first unsaved edit and later ones do not
    // restart it, or steady typing would put off the save until the end: SaveDue arrives after
    // keys 2, 5 and 8 with the bodies abc, abcdef and abcdefghi, and key 9 is left for the last
    // pause.
    for (int key = 0; key < 10; ++key) {
        body += static_cast<char>('a' + key);
        store->send(Pad::EditNote{written.id, body}, [&](State& s) {
            s.scratchpad = s.scratchpad.updatingNote(written.id, body, fakes.now);
            s.savePending = true;
        });
        EXPECT_EQ(store->state().scratchpad.notes.front().body, body); // before any save
        clock->advance(std::chrono::milliseconds(100));
        if (key % 3 == 2) {
            store->receive(Pad::SaveDue{}, [](State& s) { s.savePending = false; });
            saved.push_back(body);
        }
    }
    clock->advance(Pad::saveDelay);
    store->receive(Pad::SaveDue{}, [](State& s) { s.savePending = false; });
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
        // Both rounds share the fakes, so earlier saves are cleared to let each round expect
        // exactly one.
        fakes.scratchpad.saves.setValue({});
        start(withNotes(written.id));
        store->send(Pad::FocusChanged{true}, [](State& s) { s.isFocused = true; });
        store->send(Pad::EditNote{written.id, "groceries: milk"}, [&](State& s) {
            s.scratchpad = s.scratchpad.updatingNote(written.id, "groceries: milk", fakes.now);
            s.savePending = true;
        });
        if (otherEdit) {
            // A note opened meanwhile is saved with the typed text; nothing waits any more.
            store->send(Pad::OpenNoteTapped{written.id}, [&](State& s) {
                s.scratchpad = s.scratchpad.pruningBlankNotes(written.id);
                s.savePending = false;
            });
        }
        // In the second round nothing is pending by now, so losing focus must not write again.
        store->send(Pad::FocusChanged{false}, [](State& s) {
            s.isFocused = false;
            s.savePending = false;
        });
        clock->advance(std::chrono::seconds(1)); // the cancelled pause sends nothing
        store->finish();
        ASSERT_EQ(fakes.scratchpad.saveCount(), 1u) << otherEdit;
        EXPECT_EQ(fakes.scratchpad.lastSave()->notes.front().body, "groceries: milk");
    }
}

TEST_F(ScratchpadTest, aDictationWhileTypingIsSavedWithTheTypedTextAtOnceAndOnlyOnce)
{
    start(withNotes(written.id));
    store->send(Pad::EditNote{written.id, "groceries: milk"}, [&](State& s) {
        s.scratchpad = s.scratchpad.updatingNote(written.id, "groceries: milk", fakes.now);
        s.savePending = true;
    });
    store->send(Pad::Dictated{"and eggs"}, [&](State& s) {
        // The expected text is built with a fresh generator and the fakes' time, so that ids and
        // dates match the feature's.
        s.scratchpad = s.scratchpad.appending("and eggs", written.id, fakes.now, UuidGenerator::incrementing());
        s.openNote = s.scratchpad.notes.front().id;
        s.savePending = false;
    });
    clock->advance(std::chrono::seconds(1)); // the typed edits' pause was cancelled by the save
    store->finish();
    ASSERT_EQ(fakes.scratchpad.saveCount(), 1u);
    EXPECT_EQ(fakes.scratchpad.lastSave(), store->state().scratchpad);
    EXPECT_NE(store->state().scratchpad.notes.front().body.find("milk"), std::string::npos);
}

} // namespace
} // namespace orvane::testing
