/*
 * Tests of effects, optional children, bindings, observation, dependencies and the test store's
 * own checks, driven by small features. A test sends an action with a closure that edits the
 * expected state, moves a TestClock forward to wake sleeping effects, then receives the actions
 * those effects sent. Actions left unreceived or effects left running make a TestStore fail when
 * it finishes, unless they are skipped or exhaustivity is off. Observation tests use a plain Store
 * with a manual queue instead and record what observers are told. Where a worker has to be done
 * first, the test waits for the task tracker to go quiet.
 */
#include "Fixtures.hpp"

#include "Store/LockIsolated.hpp"
#include "Store/TestClock.hpp"
#include "Store/TestStore.hpp"
#include "Store/UuidGenerator.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using fixtures::FormFeature;
using fixtures::HostFeature;
using fixtures::NoteFeature;
using fixtures::SheetFeature;
using fixtures::TimerFeature;

// Gives a test its own clock and timer store. The clock has to be declared first: members are
// built in declaration order, and the store's setup lambda reads it to install it as the store's
// Clock.
class EffectTest : public ::testing::Test {
protected:
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    TestStore<TimerFeature> store{TimerFeature::State{}, [this](DependencyValues& d) { d.set<Clock>(clock); }};
};

TEST_F(EffectTest, TimerTicksWhenTheClockReachesItsDeadline) {
    store.send(TimerFeature::Start{}, [](auto& s) { s.generation = 1; });
    // One millisecond short of the one-second deadline. Stop arrives in that gap, so the next 1ms
    // reaches the deadline of a timer that is already cancelled and ticks stays 0.
    clock->advance(999ms);
    store.send(TimerFeature::Stop{});
    clock->advance(1ms);
    EXPECT_EQ(store.state().ticks, 0);

    // Stop doesn't reset the generation, so this second start is number 2, and the tick received
    // below must carry 2 as well.
    store.send(TimerFeature::Start{}, [](auto& s) { s.generation = 2; });
    clock->advance(1s);
    store.receive(TimerFeature::Ticked{2}, [](auto& s) {
        s.ticks = 1;
        s.lastTick = 2;
    });
}

// The effect sends after its cancelled sleep; the send must be dropped.
TEST_F(EffectTest, CancelledEffectSendNeverReachesState) {
    store.send(TimerFeature::Start{}, [](auto& s) { s.generation = 1; });
    store.send(TimerFeature::Stop{});
    // Lets any remaining sleep run out, so that a tick that slipped through would turn up before
    // finish() and the check on ticks.
    clock->run();
    store.finish();
    EXPECT_EQ(store.state().ticks, 0);
}

// The effect has finished and its send is already queued on the main thread when it is cancelled.
TEST_F(EffectTest, CancelDropsASendAlreadyPosted) {
    store.send(TimerFeature::StartInstant{}, [](auto& s) { s.generation = 1; });
    // The worker must be done before the cancel, or Stop might catch the effect earlier and the
    // test would cover a different path. The non-empty queue then proves that the send is posted
    // but not yet delivered.
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(2s));
    ASSERT_FALSE(store.queue().isEmpty());
    store.send(TimerFeature::Stop{});
    store.finish();
    EXPECT_EQ(store.state().ticks, 0);
}

// The two starts are 500ms apart, so their deadlines lie at 1000ms and 1500ms. The clock ends at
// 1500ms: when the first timer is kept both tick, as 1 then 2, and when it is replaced only 2
// does.
TEST_F(EffectTest, CancelInFlightReplacesTheRunningEffect) {
    struct Case {
        bool replaceRunning;
        std::vector<int> ticks;
    };
    for (const Case& c : {Case{false, {1, 2}}, Case{true, {2}}}) {
        SCOPED_TRACE(c.replaceRunning ? "replacing" : "keeping");
        // A clock and store per case, since time and generation left over from the first case
        // would shift the numbers in the second.
        auto localClock = std::make_shared<TestClock>();
        TestStore<TimerFeature> local(TimerFeature::State{}, [&](DependencyValues& d) { d.set<Clock>(localClock); });
        local.send(TimerFeature::Start{c.replaceRunning}, [](auto& s) { s.generation = 1; });
        localClock->advance(500ms);
        local.send(TimerFeature::Start{c.replaceRunning}, [](auto& s) { s.generation = 2; });
        localClock->advance(1s);
        // Counts the ticks received so far. It differs from the generation in the replacing case,
        // where the first tick received has number 2.
        int count = 0;
        for (int generation : c.ticks) {
            ++count;
            local.receive(TimerFeature::Ticked{generation}, [&](auto& s) {
                s.ticks = count;
                s.lastTick = generation;
            });
        }
    }
}

// Logs the order in which actions are reduced. Burst merges two immediate sends with a worker's
// send placed between them, so the log tells list order apart from delivery order: "first",
// "second", "from worker".
struct SequenceFeature {
    struct State {
        std::vector<std::string> log;
        bool operator==(const State&) const = default;
    };
    struct Burst {
        bool operator==(const Burst&) const = default;
    };
    struct Logged {
        std::string entry;
        bool operator==(const Logged&) const = default;
    };
    using Action = std::variant<Burst, Logged>;

    static Effect<Action> reduce(State& state, const Action& action) {
        if (auto* logged = std::get_if<Logged>(&action)) {
            state.log.push_back(logged->entry);
            return Effect<Action>::none();
        }
        // Logged before the effects are returned, so "burst" has to come ahead of anything they
        // send.
        state.log.push_back("burst");
        return Effect<Action>::merge({
            Effect<Action>::send(Logged{"first"}),
            Effect<Action>::run([](Send<Action> send) { send(Logged{"from worker"}); }),
            Effect<Action>::send(Logged{"second"}),
        });
    }
};

TEST(Effects, ImmediateSendsFollowTheReduceInOrderBeforeWorkerSends) {
    TestStore<SequenceFeature> store(SequenceFeature::State{});
    store.send(SequenceFeature::Burst{}, [](auto& s) { s.log = {"burst"}; });
    store.receive(SequenceFeature::Logged{"first"}, [](auto& s) { s.log.push_back("first"); });
    store.receive(SequenceFeature::Logged{"second"}, [](auto& s) { s.log.push_back("second"); });
    // Matches by action type alone. The entry is still checked, because the closure must produce
    // the same log as the store's.
    store.receive<SequenceFeature::Logged>([](auto& s) { s.log.push_back("from worker"); });
}

// Looks at the mapped effect directly, with no store involved. The immediate 7 must already be
// stored as "7", while the run operation converts its 8 only when it sends.
TEST(Effects, MapLiftsSendsAndRunsIntoTheParentAction) {
    using Parent = std::variant<int, std::string>;
    auto child = Effect<int>::merge({Effect<int>::send(7), Effect<int>::run([](Send<int> send) { send(8); })});
    auto lifted = child.map<Parent>([](int value) { return std::to_string(value); });
    ASSERT_EQ(lifted.operations().size(), 2u);
    EXPECT_EQ(std::get<Effect<Parent>::SendOperation>(lifted.operations()[0]).action, Parent(std::string("7")));

    std::vector<Parent> sent;
    // Calls the work by hand on this thread with a Send that collects into the vector, so the
    // result is there as soon as the call returns. The tokens are fresh ones that nobody cancels.
    std::get<Effect<Parent>::RunOperation>(lifted.operations()[1])
        .work(Send<Parent>([&](Parent p) { sent.push_back(p); }, CancellationToken()), CancellationToken());
    EXPECT_EQ(sent, std::vector<Parent>{Parent(std::string("8"))});
}

// ---- optional child ---------------------------------------------------------

TEST(IfLet, ChildEffectsRunWhileItsStateIsPresent) {
    auto clock = std::make_shared<TestClock>();
    TestStore<HostFeature> store(HostFeature::State{}, [&](DependencyValues& d) { d.set<Clock>(clock); });
    store.send(HostFeature::Present{}, [](auto& s) { s.sheet = SheetFeature::State{}; });
    store.send(HostFeature::Sheet{SheetFeature::StartTimer{}});
    clock->advance(1s);
    // The child's tick comes back wrapped in Sheet, the host's action, and so passes through the
    // host's reduce to reach the sheet's state.
    store.receive(HostFeature::Sheet{SheetFeature::TimerTicked{}}, [](auto& s) { s.sheet->ticks = 1; });
}

TEST(IfLet, DismissingTheChildCancelsEveryEffectItStarted) {
    auto clock = std::make_shared<TestClock>();
    TestStore<HostFeature> store(HostFeature::State{}, [&](DependencyValues& d) { d.set<Clock>(clock); });
    store.send(HostFeature::Present{}, [](auto& s) { s.sheet = SheetFeature::State{}; });
    store.send(HostFeature::Sheet{SheetFeature::StartTimer{}});
    // A second timer, since SheetFeature gives its effects no cancel id. Dismissing has to stop
    // both, not just the latest.
    store.send(HostFeature::Sheet{SheetFeature::StartTimer{}});
    store.send(HostFeature::Dismiss{}, [](auto& s) { s.sheet.reset(); });
    clock->run();
    // finish() fails if a tick arrived or an effect is still running.
    store.finish();
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

TEST(IfLet, ChildActionWithoutChildStateIsReportedAndIgnored) {
    // Has to exist before the send, so that the issue raised by it is collected here and can be
    // compared.
    IssueRecorder issues;
    TestStore<HostFeature> store(HostFeature::State{});
    // No closure means no state change is expected. The sheet stays absent and no timer starts,
    // which finish() confirms.
    store.send(HostFeature::Sheet{SheetFeature::StartTimer{}});
    store.finish();
    EXPECT_EQ(issues.issues(),
              std::vector<std::string>{"A child action arrived while the child's optional state was absent."});
}

// ---- binding ---------------------------------------------------------------

TEST(Binding, StepAppliesTheValueBeforeReduce) {
    TestStore<FormFeature> store(FormFeature::State{});
    // The binding writes "Ada" to name, then reduce copies name into nameSeenByReduce. Were the
    // order reversed, the copy would still be the empty initial name.
    store.send(BindingAction<FormFeature::State>::set(&FormFeature::State::name, std::string("Ada"), "name"),
               [](auto& s) {
                   s.name = "Ada";
                   s.nameSeenByReduce = "Ada";
               });
}

// A child lent what it reads by its parent: the binding step still runs before its reduce.
struct TitledFeature {
    struct State {
        std::string name;
        std::string shown;
        bool operator==(const State&) const = default;
    };
    using Action = std::variant<BindingAction<State>>;
    static Effect<Action> reduce(State& state, const Action&, const std::string& title) {
        // Depends on the binding having run: with title "Dr" and name set to "Ada" this gives "Dr
        // Ada", but with the old empty name it would give "Dr " and the test would fail.
        state.shown = title + " " + state.name;
        return Effect<Action>::none();
    }
};

struct TitledParentFeature {
    struct State {
        std::string title = "Dr";
        TitledFeature::State child;
        bool operator==(const State&) const = default;
    };
    struct Child {
        TitledFeature::Action action;
        bool operator==(const Child&) const = default;
    };
    using Action = std::variant<Child>;
    static Effect<Action> reduce(State& state, const Action& action) {
        // Arguments after the case path go on to the child's reduce, so the title reaches it as a
        // parameter and needs no copy in the child's state.
        return reduceChild<TitledFeature>(state.child, action, casePath<&Child::action>, state.title);
    }
};

std::ostream& operator<<(std::ostream& out, const TitledParentFeature::State& s) {
    return out << "{title \"" << s.title << "\", name \"" << s.child.name << "\", shown \"" << s.child.shown << "\"}";
}

TEST(Binding, ALentChildHasItsBindingStepToo) {
    TestStore<TitledParentFeature> store(TitledParentFeature::State{});
    store.send(TitledParentFeature::Child{BindingAction<TitledFeature::State>::set(&TitledFeature::State::name,
                                                                                   std::string("Ada"), "name")},
               [](auto& s) {
                   s.child.name = "Ada";
                   s.child.shown = "Dr Ada";
               });
}

TEST(Binding, EqualityIsByFieldNameAndValue) {
    using B = BindingAction<FormFeature::State>;
    auto name = [](std::string value, std::string label) {
        return B::set(&FormFeature::State::name, std::move(value), std::move(label));
    };
    struct Case {
        B other;
        bool equal;
    };
    B reference = name("Ada", "name");
    // After the matching case, the rows change one part at a time: the value, the label, then the
    // member pointer under an unchanged label. Equality therefore needs all three to agree.
    for (const auto& [other, equal] : {
             Case{name("Ada", "name"), true},
             Case{name("Bea", "name"), false},
             Case{name("Ada", "title"), false},
             Case{B::set(&FormFeature::State::nameSeenByReduce, std::string("Ada"), "name"), false},
         }) {
        EXPECT_EQ(reference == other, equal) << ::testing::PrintToString(other);
    }
}

// ---- observation -------------------------------------------------------------

class ObservationTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    // Built from the queue above, which must stay declared first so that it is initialised by
    // then.
    Store<FormFeature> store{FormFeature::State{}, queue};
};

TEST_F(ObservationTest, EqualAssignmentReportsNothing) {
    std::vector<std::string> names;
    auto subscription = store.observe(&FormFeature::State::name, [&](const std::string& n) { names.push_back(n); });
    // Starting from an empty name, the five sends change it three times: to "a", to "b" and back
    // to "a". The repeats are equal assignments and add no report.
    for (const char* name : {"a", "a", "b", "b", "a"}) store.send(FormFeature::Rename{name});
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a"}));

    // Ends the subscription. The rename to "c" is a real change, so a count still at 3 shows that
    // the observer is gone.
    subscription.reset();
    store.send(FormFeature::Rename{"c"});
    EXPECT_EQ(names.size(), 3u);
}

// TouchTags marks the tags as edited, which gives one tags report and one whole-state report
// though the value is equal. Renaming to "" matches the initial name and adds nothing to either
// count.
TEST_F(ObservationTest, InPlaceEditIsReportedEvenWhenNothingChanged) {
    int tagReports = 0;
    int nameReports = 0;
    int stateReports = 0;
    auto tags = store.observe(&FormFeature::State::tags, [&](const auto&) { ++tagReports; });
    auto name = store.observe(&FormFeature::State::name, [&](const auto&) { ++nameReports; });
    auto whole = store.observeState([&](const auto&) { ++stateReports; });
    store.send(FormFeature::TouchTags{});
    store.send(FormFeature::Rename{""});
    EXPECT_EQ(tagReports, 1);
    EXPECT_EQ(nameReports, 0);
    EXPECT_EQ(stateReports, 1);
}

// Setting "hello" twice changes the text once but the revision twice, hence one text report and
// two state reports. The parent's rename leaves the note untouched and must not add a third.
TEST_F(ObservationTest, ChildStoreReportsItsOwnFields) {
    auto note = store.scope<NoteFeature>(&FormFeature::State::note, casePath<&FormFeature::Note::action>);
    std::vector<std::string> texts;
    int noteStateReports = 0;
    auto text = note.observe(&NoteFeature::State::text, [&](const std::string& t) { texts.push_back(t); });
    auto whole = note.observeState([&](const auto&) { ++noteStateReports; });

    note.send(NoteFeature::SetText{"hello"});
    note.send(NoteFeature::SetText{"hello"});  // text equal, revision changes
    store.send(FormFeature::Rename{"parent only"});

    EXPECT_EQ(texts, std::vector<std::string>{"hello"});
    EXPECT_EQ(noteStateReports, 2);
    EXPECT_EQ(note.state().revision, 2);
    EXPECT_EQ(store.state().note.text, "hello");
}

// The note's view is lent the form's name: it reads the parent's value as it is now, and is told only
// when what it shows of it changes.
TEST_F(ObservationTest, ALendingScopeReadsThePartOfTheParentItIsLentWhenAsked) {
    // Holds a reference, so lending copies no string. It is valid only as long as the form state
    // it points into.
    struct Lent {
        const std::string& name;
    };
    auto note = store.scope<NoteFeature>(&FormFeature::State::note,
                                         [](const FormFeature::State& form) { return Lent{form.name}; },
                                         casePath<&FormFeature::Note::action>);
    std::vector<std::size_t> lengths;
    // The observer follows the size computed from the lent name, not the name itself. The size
    // goes from 0 to 2 for "ab", stays 2 for "cd" and becomes 3 for "abc", so the reports are 2
    // and 3.
    auto length = note.observeReads([](const Lent& lent) { return lent.name.size(); },
                                    [&](std::size_t size) { lengths.push_back(size); });

    store.send(FormFeature::Rename{"ab"});
    EXPECT_EQ(note.reads().name, "ab");
    store.send(FormFeature::Rename{"cd"});   // the same length: nothing to tell
    note.send(NoteFeature::SetText{"hello"});
    store.send(FormFeature::Rename{"abc"});

    EXPECT_EQ(lengths, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(note.reads().name, "abc");
    EXPECT_EQ(note.state().text, "hello");
    length.reset();
    // The size drops from 3 to 0 here, which would be reported if the subscription were still
    // alive.
    store.send(FormFeature::Rename{""});
    EXPECT_EQ(lengths.size(), 2u);
}

TEST_F(ObservationTest, SendFromAnObserverRunsAfterTheCurrentAction) {
    std::vector<std::string> order;
    auto subscription = store.observe(&FormFeature::State::name, [&](const std::string& n) {
        order.push_back(n);
        // Sending only on "first" lets the chain end, as the report for "second" sends nothing
        // more. Both reports are in when the outer send returns, without the test running the
        // queue.
        if (n == "first") store.send(FormFeature::Rename{"second"});
    });
    store.send(FormFeature::Rename{"first"});
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(store.state().name, "second");
}

// ---- dependencies ------------------------------------------------------------

struct NumberClient {
    std::function<int()> fetch;
};

} // namespace

// The unnamed namespace is closed around this specialisation because a template can only be
// specialised in a namespace that encloses it.
template <>
struct DependencyKey<NumberClient> {
    static NumberClient liveValue() { return {[] { return 1; }}; }
    // Calling fetch in a test without an override reports an issue and returns -1, so the caller
    // carries on with a recognisable value.
    static NumberClient testValue() { return {unimplemented<int>("NumberClient.fetch", -1)}; }
};

namespace {

struct FetchFeature {
    struct State {
        int value = 0;
        bool operator==(const State&) const = default;
    };
    struct Fetch {
        bool operator==(const Fetch&) const = default;
    };
    struct Fetched {
        int value;
        bool operator==(const Fetched&) const = default;
    };
    using Action = std::variant<Fetch, Fetched>;

    // The client is read on the worker, a second after the reduce.
    static Effect<Action> reduce(State& state, const Action& action) {
        if (auto* fetched = std::get_if<Fetched>(&action)) {
            state.value = fetched->value;
            return Effect<Action>::none();
        }
        return Effect<Action>::run([](Send<Action> send, const CancellationToken& token) {
            // Both dependencies are looked up inside the effect, so they must still resolve after
            // the scope that created the store has ended. The fetch and the send happen only if
            // the sleep returns true.
            if (dependency<Clock>()->sleep(1s, token)) send(Fetched{dependency<NumberClient>().fetch()});
        });
    }
};

TEST(Dependencies, OverrideInForceAtStoreCreationReachesAnEffectThatRunsLater) {
    auto queue = std::make_shared<ManualMainQueue>();
    auto clock = std::make_shared<TestClock>();
    // An optional lets the store be built inside the override scope and used after it.
    std::optional<Store<FetchFeature>> store;
    withDependencies(
        [&](DependencyValues& d) {
            d.set<NumberClient>({[] { return 42; }});
            d.set<Clock>(clock);
        },
        [&] { store.emplace(FetchFeature::State{}, queue); });

    // Outside the scope now: the store and its effect still carry the override.
    store->send(FetchFeature::Fetch{});
    clock->advance(1s);
    // The worker's send arrives through the queue, so the test has to run it until the value
    // changes. The value starts at 0, which makes any other number a sign that Fetched was
    // reduced; the wait gives up after 2s.
    EXPECT_TRUE(queue->runUntil([&] { return store->state().value != 0; }, 2s));
    EXPECT_EQ(store->state().value, 42);
}

TEST(Dependencies, OverrideReachesPoolWorkSubmittedInsideTheScope) {
    WorkerPool workers;
    // Written on a pool thread and read on the test thread, so the value is kept behind a lock and
    // the flag is atomic.
    LockIsolated<int> seen(0);
    std::atomic<bool> done{false};
    withDependencies([](DependencyValues& d) { d.set<NumberClient>({[] { return 7; }}); },
                     [&] {
                         workers.submit([&] {
                             seen.setValue(dependency<NumberClient>().fetch());
                             done = true;
                         });
                     });
    // The work may start after withDependencies has returned, so the results can be read only once
    // the pool is quiet. Seeing 7 shows that the override travelled with the submitted work.
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(2s));
    EXPECT_TRUE(done);
    EXPECT_EQ(seen.value(), 7);
}

TEST(Dependencies, EachContextUsesItsOwnDefault) {
    // Including the test store selected the test context for the process.
    EXPECT_EQ(DependencyValues::current()->context(), DependencyContext::test);
    IssueRecorder issues;
    struct Case {
        DependencyContext context;
        int expected;
    };
    for (auto [context, expected] :
         {Case{DependencyContext::live, 1}, Case{DependencyContext::preview, 1}, Case{DependencyContext::test, -1}}) {
        // Replaces the current dependencies until the end of this pass. The preview context has no
        // value of its own in NumberClient's key and gets the live 1; only the test context
        // reports, hence the single issue below.
        DependencyScope scope(DependencyValues::makeRoot(context));
        EXPECT_EQ(dependency<NumberClient>().fetch(), expected);
    }
    EXPECT_EQ(issues.issues(), std::vector<std::string>{"Unimplemented: 'NumberClient.fetch'"});
}

TEST(Dependencies, UnimplementedCallsAreReportedWithTheirExactText) {
    struct Case {
        bool provideClock;
        std::vector<std::string> issues;
    };
    // Without a clock the sleep is reported first, yet the effect goes on to fetch, so both cases
    // end in Fetched{-1}. The issues are compared in the order in which they were raised.
    for (const auto& c : {Case{true, {"Unimplemented: 'NumberClient.fetch'"}},
                          Case{false, {"Unimplemented: 'Clock.sleep'", "Unimplemented: 'NumberClient.fetch'"}}}) {
        IssueRecorder issues;
        auto clock = std::make_shared<TestClock>();
        TestStore<FetchFeature> store(FetchFeature::State{}, [&](DependencyValues& d) {
            if (c.provideClock) d.set<Clock>(clock);
        });
        store.send(FetchFeature::Fetch{});
        clock->advance(1s);
        store.receive(FetchFeature::Fetched{-1}, [](auto& s) { s.value = -1; });
        EXPECT_EQ(issues.issues(), c.issues);
    }
}

TEST(Dependencies, TestUuidsCountUpWithinOneContext) {
    DependencyScope scope(DependencyValues::makeRoot(DependencyContext::test));
    std::vector<std::string> uuids;
    // The count starts at 0, so 257 calls are needed to reach number 256. That is 100 in
    // hexadecimal, which checks the carry into a second byte.
    for (int i = 0; i < 257; ++i) uuids.push_back(dependency<UuidGenerator>()().string());
    EXPECT_EQ(uuids[0], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(uuids[1], "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(uuids[256], "00000000-0000-0000-0000-000000000100");
}

// ---- the test store's own checks ---------------------------------------------

TEST(TestStoreChecks, ReportsEachKindOfMismatch) {
    // The scenario is kept as a function so that its store is created and destroyed while failures
    // are being captured. That matters for checks made only when the store goes away. The failure
    // text is a substring, not the full message.
    struct Case {
        const char* name;
        std::function<void()> scenario;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"wrong mutation",
         [] {
             TestStore<NoteFeature> store(NoteFeature::State{});
             // The reduce also raises revision to 1, which this closure leaves out, so the
             // expected state differs.
             store.send(NoteFeature::SetText{"a"}, [](auto& s) { s.text = "a"; });
         },
         "State change does not match expectation"},
        {"action left unreceived",
         [] {
             TestStore<SequenceFeature> store(SequenceFeature::State{});
             store.send(SequenceFeature::Burst{}, [](auto& s) { s.log = {"burst"}; });
         },
         "unexpected action(s)"},
        {"send before receiving",
         [] {
             TestStore<SequenceFeature> store(SequenceFeature::State{});
             store.send(SequenceFeature::Burst{}, [](auto& s) { s.log = {"burst"}; });
             // "first" and "second" are already in the state but have not been received, so the
             // expected log includes them and the store complains about the two pending actions.
             store.send(SequenceFeature::Logged{"x"}, [](auto& s) { s.log = {"burst", "first", "second", "x"}; });
             // Clears what is left, so that the store adds no second failure when it is destroyed.
             // The check accepts exactly one.
             store.skipReceivedActions();
         },
         "Must handle 2 received action(s)"},
        {"wrong received action",
         [] {
             TestStore<SequenceFeature> store(SequenceFeature::State{});
             store.send(SequenceFeature::Burst{}, [](auto& s) { s.log = {"burst"}; });
             // The next action in line is "first", so asking for "second" is the mismatch under
             // test.
             store.receive(SequenceFeature::Logged{"second"});
             store.skipReceivedActions();
         },
         "Received an unexpected action"},
        {"nothing to receive",
         [] {
             TestStore<NoteFeature> store(NoteFeature::State{});
             store.receive(NoteFeature::SetText{"never"});
         },
         "but received none"},
        {"effect still running",
         [] {
             auto clock = std::make_shared<TestClock>();
             TestStore<TimerFeature> store(TimerFeature::State{}, [&](DependencyValues& d) { d.set<Clock>(clock); });
             // The clock never moves, so the timer is still asleep when the store is destroyed.
             store.send(TimerFeature::Start{}, [](auto& s) { s.generation = 1; });
         },
         "1 effect(s) are still running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NONFATAL_FAILURE(c.scenario(), c.failure);
    }
}

// The blocks matter: a store makes its final checks when it goes out of scope, so each setup is
// judged before the next begins.
TEST(TestStoreChecks, SkippingAndNonExhaustiveModeAcceptLeftovers) {
    auto clock = std::make_shared<TestClock>();
    {
        TestStore<TimerFeature> store(TimerFeature::State{}, [&](DependencyValues& d) { d.set<Clock>(clock); });
        store.send(TimerFeature::Start{}, [](auto& s) { s.generation = 1; });
        store.skipInFlightEffects();
    }
    {
        TestStore<SequenceFeature> store(SequenceFeature::State{});
        store.send(SequenceFeature::Burst{}, [](auto& s) { s.log = {"burst"}; });
        store.skipReceivedActions();
        // Skipping gives up only the checks on the actions, not their effect on the state, so the
        // log holds the worker's entry too.
        EXPECT_EQ(store.state().log, (std::vector<std::string>{"burst", "first", "second", "from worker"}));
    }
    {
        TestStore<SequenceFeature> store(SequenceFeature::State{});
        store.exhaustivity(Exhaustivity::off);
        store.send(SequenceFeature::Burst{});
        // With exhaustivity off, the unexpected "burst" change passes without a closure and
        // "first" is passed over on the way to "second". The worker's entry may stay unreceived.
        store.receive(SequenceFeature::Logged{"second"}, [](auto& s) { s.log = {"burst", "first", "second"}; });
    }
}

} // namespace
} // namespace orvane
