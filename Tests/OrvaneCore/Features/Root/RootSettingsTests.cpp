/*
 * Checks how the root feature keeps the settings record and what hangs on it: the hotkey, speech
 * assets, cleanup, the login item, learned terms and permissions. Changes come from the settings
 * sheet, the setup's delegates and the root's own actions; the root saves a changed record and
 * calls the services whose part differs. The tests compare the fakes' call log and save counts, as
 * a rule after `finish`, when the effects have ended. Answers that return as actions, such as a
 * login item's result or a permissions snapshot, must be received in turn by the exhaustive tests.
 */
#include "RootTestSupport.hpp"

#include "OrvaneCore/Models/InstallLocation.hpp"

#include <condition_variable>
#include <limits>
#include <mutex>

namespace orvane::testing {
namespace {

// The action carries the whole record and not the field that was edited, so the root has to find
// the difference by comparing it with the record in force.
Feature::Action bound(const OrvaneSettings& settings)
{
    return Feature::Settings{SettingsFeature::setSettings(settings)};
}

Feature::Action setupDelegate(OnboardingFeature::DelegateAction action)
{
    return Feature::Onboarding{OnboardingFeature::Delegate{std::move(action)}};
}

// The calls that give a service its part of the record, sorted.
std::vector<std::string> serviceCalls(const CallLog& log)
{
    // Other logged calls, such as `canPostEvents`, are left out. None of the prefixes begins
    // another, so a call is taken once at most.
    std::vector<std::string> calls;
    for (const auto& call : log.all())
        for (const char* prefix : {"hotkey.", "prepareAssets(", "proCleanup.prewarm", "loginItem("})
            if (call.starts_with(prefix))
                calls.push_back(call);
    // Effects may log in varying order, so both sides are compared sorted: the table must name
    // `prepareAssets` before `proCleanup.prewarm`. Duplicates are kept, which lets a service
    // started twice show up.
    std::sort(calls.begin(), calls.end());
    return calls;
}

class SettingsTest : public RootTest {};

// Every action that can change the settings record: the record is saved once, by the root's step,
// and each service is given again exactly what differs.
TEST_F(SettingsTest, everyChangeOfTheRecordSavesItOnceAndRestartsOnlyWhatDiffers)
{
    // Starts from the defaults, which are also the record in the initial state, so a row differs
    // from it by its own edit alone.
    const auto edited = [](std::function<void(OrvaneSettings&)> edit) {
        OrvaneSettings s = OrvaneSettings::defaults();
        edit(s);
        return s;
    };
    // The same key with another activation, which is enough to make the binding differ.
    HotkeyBinding toggle = HotkeyBinding::rightOptionHold;
    toggle.activation = HotkeyActivation::toggle;
    struct Case {
        const char* name;
        std::function<void(State&)> initial;
        Feature::Action action;
        std::vector<std::string> calls;
        // Rows that leave the record equal set this to 0; the check after the run depends on it.
        std::size_t saves = 1;
    };
    const auto none = [](State&) {};
    const auto withSetup = [](State& s) { s.onboarding = OnboardingFeature::State{}; };
    // A new locale concerns two services, while a binding or the double-tap lock concerns the
    // hotkey alone. In the refused row, the answer sets the login item back to off; that is saved,
    // but no `loginItem(off)` goes out. Setting the style already in force changes nothing and so
    // isn't saved.
    const Case cases[] = {
        {"sheet: trailing space", none, bound(edited([](auto& s) { s.appendTrailingSpace = true; })), {}},
        {"sheet: double-tap lock", none, bound(edited([](auto& s) { s.doubleTapLock = true; })), {"hotkey.start(lock)"}},
        {"sheet: binding", none, bound(edited([&](auto& s) { s.hotkeyBinding = toggle; })), {"hotkey.start(nolock)"}},
        {"sheet: en-US to ko-KR", none, bound(edited([](auto& s) { s.sttLocaleIdentifier = "ko-KR"; })),
         {"prepareAssets(ko-KR)", "proCleanup.prewarm(ko-KR)"}},
        {"sheet: en-US to none", none, bound(edited([](auto& s) { s.sttLocaleIdentifier = std::nullopt; })),
         {"prepareAssets(none)", "proCleanup.prewarm(none)"}},
        {"sheet: launch at login", none, bound(edited([](auto& s) { s.launchAtLogin = true; })), {"loginItem(on)"}},
        {"sheet: the same record", none, bound(OrvaneSettings::defaults()), {}, 0},
        {"sheet: a word added",
         [](State& s) { s.settings.newDictionaryTerm = "kubectl"; },
         Feature::Settings{SettingsFeature::AddDictionaryTermTapped{}}, {}},
        {"login item refused: set back, not written again",
         [](State& s) { s.settings.settings.launchAtLogin = true; }, Feature::LoginItemFinished{true, false}, {}},
        {"crash report seen", none,
         Feature::CrashNotice{CrashNoticeFeature::Delegate{CrashNoticeFeature::ReportSeen{"Orvane-1.ips"}}}, {}},
        {"setup: microphone", withSetup, setupDelegate(OnboardingFeature::MicDeviceChanged{"usb-mic"}), {}},
        {"setup: key", withSetup, setupDelegate(OnboardingFeature::ShortcutChanged{toggle}), {"hotkey.start(nolock)"}},
        {"setup: end starts the key once", withSetup, setupDelegate(OnboardingFeature::Finished{std::nullopt}),
         {"hotkey.start(nolock)"}},
        {"hint shown", none, Feature::WindowClosed{}, {}},
        {"button moved", none, Feature::DictateButtonMoved{-40, 120.5}, {}},
        {"agent config", none, Feature::AgentConfigChanged{AgentConfig(1, {"pnpm"}, {})}, {}},
        {"style", none, Feature::Style{StyleFeature::SetStyle{"org.gnome.TextEditor", StyleRules::Style::prose}}, {}},
        {"style: the one in force", none, Feature::Style{StyleFeature::SetStyle{"", StyleRules::Style::code}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RootFakes f;
        State initial = AppFeature::initialState();
        c.initial(initial);
        TestStore<Feature> s(initial, [&](DependencyValues& d) { f.install(d); });
        // Some rows cause follow-up actions and state changes that the table doesn't list, so only
        // calls, saves and the record are checked.
        s.exhaustivity(Exhaustivity::off);
        s.send(c.action);
        s.finish();
        // The lists must be equal, so a needless restart fails as surely as a missing one.
        EXPECT_EQ(serviceCalls(f.log), c.calls);
        EXPECT_EQ(f.settings.saveCount(), c.saves);
        if (c.saves > 0) {
            EXPECT_EQ(f.settings.lastSave(), s.state().settings.settings);
            // Keeps the table honest: a row that expects a save must really have changed the
            // record.
            EXPECT_NE(s.state().settings.settings, initial.settings.settings);
        }
    }
}

TEST_F(SettingsTest, aLoginItemThatCannotBeSetIsReportedAndTheSettingShowsWhatIsTrue)
{
    fakes.loginItemWorks = false;
    OrvaneSettings on = OrvaneSettings::defaults();
    on.launchAtLogin = true;
    start();
    store->send(bound(on), [&](State& s) { s.settings.settings = on; });
    // The answer reads "on was asked for, and it failed". The setting goes back to off and the
    // user is told.
    store->receive(Feature::LoginItemFinished{true, false}, [](State& s) {
        s.settings.settings.launchAtLogin = false;
        s.notice = "Couldn’t set Orvane Dazav to start at login.";
    });
    store->finish();
    // The setting was on for a moment, so the corrected record has to be saved too, or the next
    // start would show it as on.
    EXPECT_FALSE(fakes.settings.lastSave()->launchAtLogin);
    EXPECT_EQ(fakes.log.countOf("loginItem(on)"), 1u);
    EXPECT_EQ(fakes.log.countOf("loginItem(off)"), 0u) << "the entry was never set";
    store->send(Feature::NoticeDismissed{}, [](State& s) { s.notice.reset(); });
}

TEST_F(SettingsTest, aLoginItemTurnedOnAndOffQuicklyEndsAsTheSettingSays)
{
    OrvaneSettings on;
    on.launchAtLogin = true;
    OrvaneSettings off = on;
    off.launchAtLogin = false;
    // The turn-off is made while the turn-on's write is still under way; which of the two writers
    // the pool runs first is up to the threads, so the race is run a number of times.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // These locals are declared before the store and so outlive it; the client below holds
        // references to them.
        std::mutex mutex;
        std::condition_variable wake;
        bool firstEntered = false, released = false;
        std::vector<bool> writes;
        // Stands in for a slow system. The first write is held until `released`, and waiting gives
        // up the mutex, so a second writer can enter and finish in the meantime.
        LoginItemClient held{.setEnabled = [&](bool enabled) {
            std::unique_lock lock(mutex);
            if (!firstEntered) {
                firstEntered = true;
                wake.notify_all();
                wake.wait(lock, [&] { return released; });
            }
            // A write counts when it ends, not when it begins. If the "off" overtook the held "on"
            // and nothing followed, the list would end in `true` and fail the check below.
            writes.push_back(enabled);
            return true;
        }};
        TestStore<Feature> s(AppFeature::initialState(), [&](DependencyValues& d) {
            fakes.install(d);
            // Must come after `install`, so that the held client replaces the fakes' own.
            d.set<LoginItemClient>(held);
        });
        s.exhaustivity(Exhaustivity::off);
        s.send(bound(on));
        {
            // Makes sure the "on" is being written before the "off" is sent; otherwise both
            // changes could be in before a write began. The condition also covers a wake-up that
            // came before this wait.
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return firstEntered; });
        }
        s.send(bound(off));
        {
            // Changed under the mutex, so the writer can't miss the wake-up between testing the
            // flag and going to sleep.
            std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
        s.finish();
        std::lock_guard lock(mutex);
        ASSERT_FALSE(writes.empty());
        EXPECT_FALSE(writes.back()) << "writes in the order made: " << ::testing::PrintToString(writes);
        EXPECT_FALSE(s.state().settings.settings.launchAtLogin);
        // The writes succeeded, so being overtaken by a newer wish must not be reported as a
        // failure.
        EXPECT_FALSE(s.state().notice);
    }
}

TEST_F(SettingsTest, skippingCleanupFollowsTheSettingsSoTheUserCanTurnItBackOn)
{
    State initial = AppFeature::initialState();
    initial.settings.settings.skipSmartCleanup = true;
    start(initial);
    const OrvaneSettings on = OrvaneSettings::defaults();
    // The record in force is the defaults with cleanup skipped, so writing the defaults changes
    // that one field.
    store->send(bound(on), [](State& s) { s.settings.settings.skipSmartCleanup = false; });
    store->finish();
    EXPECT_FALSE(fakes.settings.lastSave()->skipSmartCleanup);
}

TEST_F(SettingsTest, aDictationReadsTheOneSettingsRecordAndTheRootsRules)
{
    State initial = AppFeature::initialState();
    // Puts the state in the middle of a capture by hand, so the test needs no microphone or speech
    // engine. The capture number and the target must be set, as no start action fills them in.
    initial.dictation.phase = DictationFeature::Phase::listening("");
    initial.dictation.capture = 1;
    initial.dictation.target = ownApp;
    initial.dictation.capturingToScratchpad = true;
    start(initial);
    store->exhaustivity(Exhaustivity::off);
    OrvaneSettings spaced = OrvaneSettings::defaults();
    spaced.appendTrailingSpace = true;
    spaced.skipSmartCleanup = true; // the ladder is not this test's
    store->send(Feature::Settings{SettingsFeature::setSettings(spaced)});
    store->send(Feature::Rules{TextRulesFeature::AddTapped{TextRule::Kind::snippet, "my sig", "Best, Ana"}});
    store->skipReceivedActions();
    // The cleanup takes the rules and the trailing space from the records lent as it starts.
    store->send(Feature::Dictation{DictationFeature::CaptureEventReceived{CaptureEvent::final("my sig"), 1}});
    store->skipReceivedActions();
    const auto records = store->state().history.records.elements();
    ASSERT_EQ(records.size(), 1u);
    // The snippet replaced "my sig" with its text, and the setting added the space at the end.
    EXPECT_EQ(records.front().text, "Best, Ana ") << "an edit of the record or the rules reaches the next dictation";
}

TEST_F(SettingsTest, learningFromTheSetupSeedsTermsAndClearingEmptiesThem)
{
    fakes.scanned = {{"kubectl", 40}, {"pnpm", 1}};
    State initial = AppFeature::initialState();
    initial.learnedTerms = LearnedTerms{{{"pnpm", 9}}};
    start(initial);
    store->send(Feature::Settings{SettingsFeature::Delegate{SettingsFeature::LearnFromSetupRequested{}}});
    store->receive(Feature::LearnedFromSetup{fakes.scanned}, [](State& s) {
        // Seeding is not adding: the scan's 40 for `kubectl` comes in as 15, and its 1 for `pnpm`
        // neither lowers the known 9 nor raises it to 10.
        s.learnedTerms.counts = {{"kubectl", 15}, {"pnpm", 9}};
    });
    // A scan that found nothing leaves the terms as they are; it doesn't clear them.
    store->send(Feature::LearnedFromSetup{{}});
    store->send(Feature::Settings{SettingsFeature::Delegate{SettingsFeature::ClearLearnedTermsRequested{}}},
                [](State& s) {
                    s.learnedTerms = {};
                });
    store->finish();
    // Clearing is stored as an empty record, so the old terms don't return at the next start.
    EXPECT_EQ(fakes.learned.lastSave(), LearnedTerms{});
}

TEST_F(SettingsTest, replayingTheSetupClosesTheSheetAndStartsAtTheFirstGate)
{
    State initial = AppFeature::initialState();
    initial.showingSettings = true;
    // Everything is granted, so a normal setup would have no permission left to ask for; the
    // replay must begin at the start all the same.
    initial.permissions = allGranted();
    initial.installLocation = InstallLocation::diskImage;
    start(initial);
    // In the settings' own step: no second action through the queue.
    store->send(Feature::Settings{SettingsFeature::Delegate{SettingsFeature::ReplayOnboardingRequested{}}}, [](State& s) {
        s.showingSettings = false;
        s.onboarding = OnboardingFeature::State{};
        // The new setup state takes the location from the root, which already knows it.
        s.onboarding->location = InstallLocation::diskImage;
        s.onboarding->mode = OnboardingFeature::Mode::replaying(OnboardingGate::location);
    });
    // In a replay the gate comes from the mode, not from what is still lacking.
    EXPECT_EQ(store->state().onboarding->gate(store->state().permissions), OnboardingGate::location);
}

TEST_F(SettingsTest, theSetupsDelegatesReachTheSettingsRecord)
{
    State initial = AppFeature::initialState();
    initial.onboarding = OnboardingFeature::State{};
    start(initial);
    // The microphone calls no service: the whole log checked below holds the hotkey's start alone.
    store->send(setupDelegate(OnboardingFeature::MicDeviceChanged{"usb-mic"}), [](State& s) {
        s.settings.settings.micDeviceUID = "usb-mic";
    });
    HotkeyBinding toggle = HotkeyBinding::rightOptionHold;
    toggle.activation = HotkeyActivation::toggle;
    store->send(setupDelegate(OnboardingFeature::ShortcutChanged{toggle}),
                [&](State& s) { s.settings.settings.hotkeyBinding = toggle; });
    store->finish();
    // Starting the engine replaces the tap it had.
    EXPECT_EQ(fakes.log.all(), (std::vector<std::string>{"hotkey.start(nolock)"}));
    EXPECT_EQ(fakes.settings.lastSave()->hotkeyBinding, toggle);
    // The last save holds both changes, so the second delegate built on the record the first one
    // left.
    EXPECT_EQ(fakes.settings.lastSave()->micDeviceUID, "usb-mic");
}

// The setup kept the one snapshot fresh while it showed; its end starts the key again and reads
// the permissions after it.
TEST_F(SettingsTest, finishingTheSetupClosesItStartsTheEngineOnceAndProbes)
{
    State initial = AppFeature::initialState();
    initial.onboarding = OnboardingFeature::State{};
    initial.permissions = allGranted();
    start(initial);
    store->send(setupDelegate(OnboardingFeature::Finished{std::nullopt}), [](State& s) {
        s.onboarding.reset();
        s.settings.settings.hasOnboarded = true;
    });
    // The snapshot equals the one in the state, so no change is listed, but the action must still
    // be received.
    store->receive(Feature::PermissionsReceived{allGranted(), true});
    store->finish();
    // Compared in the order logged: the key has to start before the probe.
    EXPECT_EQ(fakes.log.all(), (std::vector<std::string>{"hotkey.start(nolock)", "canPostEvents"}));
    EXPECT_TRUE(fakes.settings.lastSave()->hasOnboarded);

    // Runs again from the same state with a new store, this time with a first use chosen.
    start(initial);
    store->send(setupDelegate(OnboardingFeature::Finished{OnboardingFeature::FirstUse::code}), [](State& s) {
        s.onboarding.reset();
        s.settings.settings.hasOnboarded = true;
        // The chosen use outlives the setup: it waits here until `FirstUseConsumed` clears it.
        // With none chosen, as in the first run, it stays empty.
        s.pendingFirstUse = OnboardingFeature::FirstUse::code;
    });
    store->receive(Feature::PermissionsReceived{allGranted(), true});
    store->send(Feature::FirstUseConsumed{}, [](State& s) { s.pendingFirstUse.reset(); });
    store->send(Feature::SetShowingSettings{true}, [](State& s) { s.showingSettings = true; });
}

// The settings screens and the setup show the root's one snapshot: each asks the root to read it again.
TEST_F(SettingsTest, theSettingsAndTheSetupAskTheRootToReadTheOneSnapshot)
{
    State initial = AppFeature::initialState();
    initial.onboarding = OnboardingFeature::State{};
    // With the app in its proper place the location gate is passed, so the missing trust decides
    // which gate shows.
    initial.onboarding->location = InstallLocation::applications;
    initial.permissions = allGranted();
    PermissionsSnapshot untrusted = allGranted();
    untrusted.accessibilityTrusted = false;
    // The state says trusted while the system now says no, so a real reading is needed to notice
    // it.
    fakes.trusted = false;
    start(initial);
    store->send(Feature::Settings{SettingsFeature::RefreshPermissions{}});
    // The settings take one step more than the setup: their refresh becomes a delegate first, and
    // the root acts on that.
    store->receive(Feature::Settings{SettingsFeature::Delegate{SettingsFeature::PermissionsReadRequested{}}});
    store->receive(Feature::PermissionsReceived{untrusted}, [&](State& s) { s.permissions = untrusted; });
    // The gate is worked out from the snapshot passed in, so the setup moves back to accessibility
    // without an action of its own.
    EXPECT_EQ(store->state().onboarding->gate(store->state().permissions), OnboardingGate::accessibility);

    fakes.trusted = true;
    store->send(setupDelegate(OnboardingFeature::PermissionsReadRequested{}));
    store->receive(Feature::PermissionsReceived{allGranted()}, [](State& s) { s.permissions = allGranted(); });
    store->finish();
    // Trust came back: the key starts again, once.
    EXPECT_EQ(fakes.log.countOf("hotkey.start(nolock)"), 1u);
}

TEST_F(SettingsTest, aLateSetupActionAfterTheSetupClosedIsRefused)
{
    start();
    // Made before the send, so that it catches the issue the store reports; uncaught, that issue
    // would fail the test.
    IssueRecorder issues;
    store->send(Feature::Onboarding{OnboardingFeature::ShortcutDown{}});
    EXPECT_EQ(issues.issues().size(), 1u);
}

TEST_F(SettingsTest, theHintShowsAtMostThreeTimes)
{
    start();
    for (int shown = 1; shown <= 3; ++shown) {
        // The hint turns on at the first closing and stays on for the next two, which raise the
        // count alone.
        store->send(Feature::WindowClosed{}, [&](State& s) {
            s.showingMenuBarHint = true;
            s.settings.settings.menuBarHintsShown = shown;
        });
    }
    store->send(Feature::MenuBarHintDismissed{}, [](State& s) { s.showingMenuBarHint = false; });
    store->finish();
    EXPECT_EQ(fakes.settings.lastSave()->menuBarHintsShown, 3);
    const auto saves = fakes.settings.saveCount();
    // Goes on from the reached state in a new store, with the count at 3 and the hint hidden. The
    // fakes are the same, so `saves` still counts from before.
    start(store->state());
    store->send(Feature::WindowClosed{});
    // Dismissing a hint that isn't showing changes nothing.
    store->send(Feature::MenuBarHintDismissed{});
    store->finish();
    EXPECT_EQ(fakes.settings.saveCount(), saves) << "the fourth closing saves nothing";
}

TEST_F(SettingsTest, theDictateButtonsPlaceIsSavedAsDragged)
{
    start();
    store->send(Feature::DictateButtonMoved{-40, 120.5}, [](State& s) {
        // The point is kept as given: the negative x and the half in y are neither clamped nor
        // rounded.
        s.settings.settings.dictateButtonPlacement.origin = DictateButtonPlacement::Point{-40, 120.5};
    });
    store->finish();
    EXPECT_EQ(fakes.settings.lastSave()->dictateButtonPlacement.origin, (DictateButtonPlacement::Point{-40, 120.5}));

    // A position that is not two finite numbers changes nothing and saves nothing.
    const auto saves = fakes.settings.saveCount();
    // One bad coordinate drops the whole move; the valid 10 beside it isn't taken over. NaN would
    // also do lasting harm in the record, as it doesn't equal itself and the record would seem
    // changed at every comparison.
    store->send(Feature::DictateButtonMoved{std::numeric_limits<double>::quiet_NaN(), 10});
    store->send(Feature::DictateButtonMoved{10, std::numeric_limits<double>::infinity()});
    store->finish();
    EXPECT_EQ(fakes.settings.saveCount(), saves);
}

} // namespace
} // namespace orvane::testing
