/*
 * Sends finished dictations into the root feature and checks where each one leaves a mark:
 * history, usage counts, insertion memory, learned terms, the scratchpad or the setup. `dictated`
 * builds the action, `historyEntry` builds the record expected from it, and the fakes' save counts
 * tell which stores were written. Exhaustive tests spell out the whole state change in the closure
 * given to `send`, so an unlisted change fails them; tests that turn exhaustivity off check just
 * the fields they name. Expected identifiers come from `firstUuid`, which fits the first
 * identifier a fresh store gives out.
 */
#include "RootTestSupport.hpp"
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"


namespace orvane::testing {
namespace {

using Delivery = DictationRecord::Delivery;

// As the dictation reports it: a dictation into the app's own window went to the scratchpad.
Feature::Action dictated(std::string text, std::optional<TargetApp> target, InsertionOutcome outcome)
{
    // Read before `target` is moved into the action below. A missing target gives false, so a
    // dictation with nowhere to go is not marked for the scratchpad.
    const bool intoScratchpad = target && target->bundleID == ownApp.bundleID;
    return Feature::Dictation{DictationFeature::Delegate{
        DictationFeature::Dictated{std::move(text), std::move(target), outcome, intoScratchpad}}};
}

// Builds the record the root should have made. The identifier and date are passed in, because the
// store takes them from its own dependencies and the two must agree for the comparison to hold.
DictationRecord historyEntry(std::string text, std::optional<TargetApp> target, Delivery delivery, Uuid id, Date date)
{
    std::optional<std::string> label;
    // The name is preferred and the bundle identifier stands in for it: a target without a name is
    // labelled "org.example.Tool". Without a target, both the label and the identifier stay empty.
    if (target)
        label = target->localizedName ? target->localizedName : target->bundleID;
    return DictationRecord{id, std::move(text), date, label, target ? target->bundleID : std::nullopt, delivery};
}

// Makes a new generator on each call, so the result is the first identifier of the sequence every
// time. It matches a record only if the store under test has drawn no identifier before it.
Uuid firstUuid() { return UuidGenerator::incrementing()(); }

class RecordsTest : public RootTest {};

TEST_F(RecordsTest, everyOutcomeReachesHistoryUsageAndInsertionMemoryByItsTable)
{
    struct Case {
        const char* name;
        InsertionOutcome outcome;
        Delivery delivery;
        // Empty when the outcome taught nothing about the target; the memory is then neither
        // changed nor saved.
        std::optional<bool> remembered;
    };
    const auto inserted = [](InsertionRoute route) { return InsertionOutcome::inserted(route); };
    // History is coarser than the route: paste swap and menu paste share one delivery, as do the
    // clipboard route and a plain copy. What is remembered follows `learning` alone, so a paste
    // swap gives false after a refusal and nothing without one.
    const Case cases[] = {
        {"ax insert", inserted(InsertionRoute::axInsert).learning(true), Delivery::axInsert, true},
        {"paste swap after a refusal", inserted(InsertionRoute::pasteSwap).learning(false), Delivery::pasteSwap, false},
        {"paste swap, nothing learned", inserted(InsertionRoute::pasteSwap), Delivery::pasteSwap, std::nullopt},
        {"menu paste after a refusal", inserted(InsertionRoute::menuPaste).learning(false), Delivery::pasteSwap, false},
        {"typed", inserted(InsertionRoute::typeKeystrokes), Delivery::typed, std::nullopt},
        {"clipboard route", inserted(InsertionRoute::clipboardOnly), Delivery::clipboardOnly, std::nullopt},
        {"copied only after a refusal", InsertionOutcome::copiedOnly().learning(false), Delivery::clipboardOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New fakes for each row keep the save counts at that row's own, and the new store starts
        // its identifiers over.
        RootFakes f;
        TestStore<Feature> s(AppFeature::initialState(), [&](DependencyValues& d) { f.install(d); });
        s.send(dictated("ship the build", editor, c.outcome), [&](State& st) {
            // Index 0, because the newest record stands at the front of the history.
            st.history.records.insert(historyEntry("ship the build", editor, c.delivery, firstUuid(), f.now), 0);
            // "ship the build" is three words, counted under the target's display name and not its
            // bundle identifier.
            st.usageStats = UsageStats{}.record(3, "Text Editor", f.now, f.calendar);
            if (c.remembered)
                st.insertionMemory.axWorks["org.gnome.TextEditor"] = *c.remembered;
        });
        // Lets the store's effects end before the save counts are read.
        s.finish();
        EXPECT_EQ(f.usage.saveCount(), 1u);
        EXPECT_EQ(f.memory.saveCount(), c.remembered ? 1u : 0u);
        EXPECT_EQ(f.history.saveCount(), 1u);
        EXPECT_EQ(f.learned.saveCount(), 0u) << "no technical tokens";
    }
}

// The starting state opens several ways for the text to be kept: a focused scratchpad, a capture
// bound for it and a setup at its proof gate. The closure lists the usage change alone, so a
// history record, a new note or a proof in the setup would fail the test.
TEST_F(RecordsTest, aSecureFieldKeepsNoTextAnywhereButIsCounted)
{
    State initial = AppFeature::initialState();
    initial.scratchpad.isFocused = true;
    initial.dictation.capturingToScratchpad = true;
    initial.onboarding = OnboardingFeature::State{};
    initial.onboarding->mode = OnboardingFeature::Mode::replaying(OnboardingGate::proveIt);
    start(initial);
    // The text holds something to learn: a flag like `--force` becomes a term in the next test, so
    // no save of learned terms here means that `--password` was held back. Usage still counts the
    // three words.
    store->send(dictated("hunter2 --password `s3cret-token`", ownApp, InsertionOutcome::blockedBySecureInput()),
                [&](State& s) { s.usageStats = UsageStats{}.record(3, "Orvane Dazav", fakes.now, fakes.calendar); });
    store->finish();
    EXPECT_EQ(fakes.history.saveCount(), 0u);
    EXPECT_EQ(fakes.learned.saveCount(), 0u);
    EXPECT_EQ(fakes.scratchpad.saveCount(), 0u);
    EXPECT_EQ(fakes.usage.saveCount(), 1u);
}

TEST_F(RecordsTest, technicalTokensAreLearnedAndTheDigestsFollow)
{
    State initial = AppFeature::initialState();
    initial.learnedTerms = LearnedTerms{{{"migrate_db", 2}, {"gpt4o", 7}}};
    start(initial);
    const std::string text = "run migrate_db with gpt4o and --force";
    store->send(dictated(text, editor, InsertionOutcome::inserted(InsertionRoute::axInsert).learning(true)),
                [&](State& s) {
                    // All six words count for usage, while three of them become terms. The known
                    // ones go up by one, 2 to 3 and 7 to 8, and `--force` loses its dashes and
                    // starts at 1.
                    s.usageStats = UsageStats{}.record(6, "Text Editor", fakes.now, fakes.calendar);
                    s.learnedTerms.counts["migrate_db"] = 3;
                    s.learnedTerms.counts["gpt4o"] = 8;
                    s.learnedTerms.counts["force"] = 1;
                    s.insertionMemory.axWorks["org.gnome.TextEditor"] = true;
                    s.history.records.insert(historyEntry(text, editor, Delivery::axInsert, firstUuid(), fakes.now), 0);
                });
    store->finish();
    EXPECT_EQ(fakes.learned.lastSave(), store->state().learnedTerms);
    // The settings read the one record: the term heard a third time shows at once.
    const auto words = LearnedWordsPresentation::make(store->state().learnedTerms);
    // Both terms known before get a chip. `force`, heard once so far, gets none and is the one
    // behind "+ 1 more".
    EXPECT_EQ(words.chips, (std::vector<std::string>{"gpt4o", "migrate_db"}));
    EXPECT_EQ(words.moreLine, "+ 1 more");
}

TEST_F(RecordsTest, withoutATargetOnlyHistoryAndUsageChange)
{
    State initial = AppFeature::initialState();
    // Focus and the capture flag both point to the scratchpad, yet the text stays out of it,
    // because `dictated` marks a dictation without a target as not meant for it.
    initial.scratchpad.isFocused = true;
    initial.dictation.capturingToScratchpad = true;
    start(initial);
    store->send(dictated("two words", std::nullopt, InsertionOutcome::copiedOnly()), [&](State& s) {
        s.history.records.insert(historyEntry("two words", std::nullopt, Delivery::clipboardOnly, firstUuid(), fakes.now), 0);
        s.usageStats = UsageStats{}.record(2, std::nullopt, fakes.now, fakes.calendar);
    });
    store->finish();
    EXPECT_EQ(fakes.scratchpad.saveCount(), 0u);
    EXPECT_EQ(fakes.memory.saveCount(), 0u);
}

TEST_F(RecordsTest, aTargetWithoutANameIsLabelledByItsIdentifierAndAKnownAnswerIsNotSavedAgain)
{
    const TargetApp unnamed{"org.example.Tool", std::nullopt, 9, std::nullopt};
    State initial = AppFeature::initialState();
    // The outcome below teaches the same `true`, so the memory stays equal. The closure leaves it
    // out for that reason, and no save follows.
    initial.insertionMemory.axWorks["org.example.Tool"] = true;
    start(initial);
    store->send(dictated("hello", unnamed, InsertionOutcome::inserted(InsertionRoute::axInsert).learning(true)),
                [&](State& s) {
                    s.history.records.insert(historyEntry("hello", unnamed, Delivery::axInsert, firstUuid(), fakes.now), 0);
                    // Usage falls back to the identifier in the same way as the history label.
                    s.usageStats = UsageStats{}.record(1, "org.example.Tool", fakes.now, fakes.calendar);
                });
    store->finish();
    EXPECT_EQ(fakes.memory.saveCount(), 0u);
}

TEST_F(RecordsTest, blankTextIsRecordedButNotCounted)
{
    State initial = AppFeature::initialState();
    initial.scratchpad.isFocused = true;
    initial.dictation.capturingToScratchpad = true;
    const ScratchpadNote note{Uuid::random(), "first", Date(1)};
    initial.scratchpad.scratchpad.notes = {note};
    start(initial);
    // Blank text adds nothing to the note's body, but the existing note becomes the open one and
    // the scratchpad is saved once. Usage is absent from the closure because there is no word to
    // count.
    store->send(dictated(" \n", ownApp, InsertionOutcome::copiedOnly()), [&](State& s) {
        s.scratchpad.openNote = note.id;
        // History keeps the blank text untrimmed. Its delivery is the scratchpad although the
        // outcome says copied, since the destination decides here.
        s.history.records.insert(historyEntry(" \n", ownApp, Delivery::scratchpad, firstUuid(), fakes.now), 0);
    });
    store->finish();
    EXPECT_EQ(fakes.usage.saveCount(), 0u);
    EXPECT_EQ(fakes.scratchpad.saveCount(), 1u);
}

TEST_F(RecordsTest, theScratchpadTakesTextDictatedIntoTheAppOnly)
{
    const ScratchpadNote open{Uuid::random(), "Notes:", Date(1)};
    struct Case {
        const char* name;
        std::optional<TargetApp> target;
        std::optional<Uuid> openNote;
        bool appends;
    };
    // The capture flag is set for the third row too, so it is the target, another app, that keeps
    // the text out there.
    for (const auto& c : {Case{"into the open note", ownApp, open.id, true},
                          Case{"no open note makes one", ownApp, std::nullopt, true},
                          Case{"another app", editor, open.id, false}}) {
        SCOPED_TRACE(c.name);
        RootFakes f;
        State initial = AppFeature::initialState();
        initial.scratchpad.isFocused = true;
        initial.dictation.capturingToScratchpad = true;
        initial.scratchpad.scratchpad.notes = {open};
        initial.scratchpad.openNote = c.openNote;
        TestStore<Feature> s(initial, [&](DependencyValues& d) { f.install(d); });
        s.exhaustivity(Exhaustivity::off);
        s.send(dictated("buy milk", c.target, InsertionOutcome::copiedOnly()));
        s.skipReceivedActions();
        const auto& st = s.state();
        // History says where the text went: kept in the scratchpad, or left on the clipboard.
        ASSERT_FALSE(st.history.records.empty());
        EXPECT_EQ(st.history.records[0].delivery, c.appends ? Delivery::scratchpad : Delivery::clipboardOnly);
        if (c.appends) {
            // Text joins an open note after a space, giving "Notes: buy milk". Without an open
            // note, a new one holding the text alone goes in front of the old one, which makes
            // two.
            EXPECT_EQ(st.scratchpad.scratchpad.notes.front().body, c.openNote ? "Notes: buy milk" : "buy milk");
            EXPECT_EQ(st.scratchpad.scratchpad.notes.size(), c.openNote ? 1u : 2u);
            EXPECT_EQ(st.scratchpad.openNote, st.scratchpad.scratchpad.notes.front().id);
            EXPECT_EQ(st.scratchpad.scratchpad.notes.front().id, c.openNote ? open.id : firstUuid())
                << "a new note takes the store's next identifier";
            EXPECT_EQ(f.scratchpad.saveCount(), 1u);
        } else {
            EXPECT_EQ(st.scratchpad.scratchpad, initial.scratchpad.scratchpad);
            EXPECT_EQ(f.scratchpad.saveCount(), 0u);
        }
    }
}

TEST_F(RecordsTest, theScratchpadFollowsWhereTheDictationBeganNotALaterFocusChange)
{
    State initial = AppFeature::initialState();
    initial.scratchpad.isFocused = true;
    initial.dictation.capturingToScratchpad = true;
    // The dictation is already past listening, so its destination was settled while the scratchpad
    // had the focus.
    initial.dictation.phase = DictationFeature::Phase::cleaning("buy milk");
    start(initial);
    // The editor loses focus while the dictation is being cleaned.
    store->send(Feature::Scratchpad{ScratchpadFeature::FocusChanged{false}}, [](State& s) { s.scratchpad.isFocused = false; });
    State during = store->state();
    // The finished dictation is sent by hand to a second store. The phase is set to idle first, as
    // no cleanup runs there to end it, and the changed focus is carried over with the state.
    during.dictation.phase = DictationFeature::Phase::idle();
    store = nullptr;
    RootFakes f;
    TestStore<Feature> s(during, [&](DependencyValues& d) {
        f.install(d);
        // Set after `install`, so that the fixture's clock is the one in force.
        d.set<Clock>(clock);
    });
    s.exhaustivity(Exhaustivity::off);
    s.send(dictated("buy milk", ownApp, InsertionOutcome::copiedOnly()));
    s.skipReceivedActions();
    ASSERT_EQ(s.state().scratchpad.scratchpad.notes.size(), 1u);
    EXPECT_EQ(s.state().scratchpad.scratchpad.notes.front().body, "buy milk");
    // Starting to listen reads the focus anew: it was lost above, so the flag goes from true to
    // false.
    s.send(Feature::StartListeningTapped{});
    EXPECT_FALSE(s.state().dictation.capturingToScratchpad) << "the next dictation goes where the focus is now";
    s.send(Feature::StopListeningTapped{});
    // Listening can leave effects running, so they are skipped where other tests would wait for
    // them to finish.
    s.skipInFlightEffects();
}

TEST_F(RecordsTest, theProofTextReachesTheSetupOnlyAtItsLastGate)
{
    // The same dictation is sent at both gates, so the gate alone explains a difference in
    // `proved`.
    for (auto gate : {OnboardingGate::proveIt, OnboardingGate::micCheck}) {
        RootFakes f;
        State initial = AppFeature::initialState();
        initial.onboarding = OnboardingFeature::State{};
        initial.onboarding->mode = OnboardingFeature::Mode::replaying(gate);
        TestStore<Feature> s(initial, [&](DependencyValues& d) { f.install(d); });
        s.exhaustivity(Exhaustivity::off);
        s.send(dictated("hello there", editor, InsertionOutcome::inserted(InsertionRoute::axInsert)));
        s.skipReceivedActions();
        // Must be filled at `proveIt` and empty at `micCheck`; one line checks both directions.
        EXPECT_EQ(s.state().onboarding->proved.has_value(), gate == OnboardingGate::proveIt);
    }
}

} // namespace
} // namespace orvane::testing
