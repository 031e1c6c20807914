/*
 * Checks where the root sends a hotkey intent: to the setup while its shortcut check is open,
 * otherwise to the dictation. The same store tests cover what hangs on the key and on permissions,
 * namely the masking Control tap, restarts of the hotkey engine, and the permission probes after
 * an activation, a menu opening or a request. Tests with an exhaustive store list each state
 * change and received action, while those with exhaustivity off check just the named effects.
 * Table tests build fresh fakes and a store per case, so that log counts do not add up across
 * cases.
 */
#include "RootTestSupport.hpp"
#include "Store/TestClock.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"

namespace orvane::testing {
namespace {

using Status = CaptureAuthorization::Status;

// A setup whose gates before the given one have passed, with every permission in the root's snapshot.
OnboardingFeature::State atGate(OnboardingGate gate)
{
    OnboardingFeature::State s;
    s.location = InstallLocation::applications;
    // The comparisons rely on the gates being declared in the order the setup passes them. For
    // shortcutCheck, audio counts as heard and the shortcut as not yet pressed, which leaves
    // exactly that gate open.
    s.heardAudio = gate > OnboardingGate::micCheck;
    s.pressedShortcut = gate > OnboardingGate::shortcutCheck;
    // Confirms that the state really stops at the wanted gate. It has to be a non-fatal check,
    // because a fatal one cannot be used in a function that returns a value.
    EXPECT_EQ(s.gate(allGranted()), gate);
    return s;
}

class HotkeyTest : public RootTest {};

// The exhaustive store fails on any action received after a send: the key reaches its child in
// the step of the intent itself, with nothing sent on to the queue.
TEST_F(HotkeyTest, duringTheKeyCheckTheKeyGoesToTheSetupInItsOwnStepAndNoDictationStarts)
{
    State initial = AppFeature::initialState();
    initial.onboarding = atGate(OnboardingGate::shortcutCheck);
    initial.permissions = allGranted();
    // A dictation begun by the key would clear this flag. The exhaustive store would report that
    // change, so leaving it set helps prove that no dictation began.
    initial.dictation.startedByClick = true;
    start(initial);
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::beginDictation},
                [](State& s) { s.onboarding->shortcutHeld = true; });
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::endDictation},
                [](State& s) { s.onboarding->shortcutHeld = false; });
    store->finish();
    EXPECT_FALSE(fakes.log.contains("tapControlKey")) << "no dictation, nothing to mask";
}

TEST_F(HotkeyTest, aKeyPressInTheKeyCheckAndAHotkeyBeginEachReachTheirChildInTheSameStep)
{
    State initial = AppFeature::initialState();
    initial.onboarding = atGate(OnboardingGate::shortcutCheck);
    initial.permissions = allGranted();
    start(initial);
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::beginDictation},
                [](State& s) { s.onboarding->shortcutHeld = true; });
    // Confirming the shortcut closes the check, so the next identical intent goes to the dictation
    // instead of the setup.
    store->send(Feature::Onboarding{OnboardingFeature::ShortcutConfirmed{}}, [](State& s) {
        s.onboarding->pressedShortcut = true;
        EXPECT_NE(s.onboarding->gate(s.permissions), OnboardingGate::shortcutCheck);
    });
    // The capture run's own actions follow; the begin itself is in the intent's step.
    store->exhaustivity(Exhaustivity::off);
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::beginDictation}, [](State& s) {
        s.dictation.phase = DictationFeature::Phase::listening("");
        s.dictation.capture = 1;
    });
    store->skipInFlightEffects();
}

// Control is tapped when three things hold: the binding is a lone Alt key that is held, the key
// and not a click begins the dictation, and no dictation is under way. Each case without a tap
// breaks one of these conditions.
TEST_F(HotkeyTest, aDictationHeldOnALoneAltKeyTapsControlSoTheFrontAppOpensNoMenu)
{
    struct Case {
        const char* name;
        HotkeyBinding binding;
        Feature::Action begin;
        bool taps;
        bool underWay;
    };
    const Feature::Action key = Feature::HotkeyIntentReceived{HotkeyIntent::beginDictation};
    const Case cases[] = {
        {"right Alt held", HotkeyBinding::rightOptionHold, key, true, false},
        {"left Alt held", {HotkeyKeyCode::leftOption, HotkeyModifiers::none, HotkeyActivation::hold}, key, true, false},
        {"a click with right Alt bound", HotkeyBinding::rightOptionHold, Feature::StartListeningTapped{}, false, false},
        {"Fn held", HotkeyBinding::fnHold, key, false, false},
        {"Alt+Space toggled", HotkeyBinding::optionSpaceToggle, key, false, false},
        {"right Alt while a dictation is under way", HotkeyBinding::rightOptionHold, key, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RootFakes f;
        State initial = AppFeature::initialState();
        initial.settings.settings.hotkeyBinding = c.binding;
        if (c.underWay) initial.dictation.phase = DictationFeature::Phase::listening("");
        TestStore<Feature> s(initial, [&](DependencyValues& d) {
            f.install(d);
            // Set after install so that the fixture's clock is the one in use.
            d.set<Clock>(clock);
        });
        s.exhaustivity(Exhaustivity::off);
        s.send(c.begin);
        // The tap is made by an effect, so the count is read once the running work has settled.
        // Read earlier, a missing tap would prove nothing.
        detail::TaskTracker::waitUntilQuiescent(std::chrono::seconds(2));
        EXPECT_TRUE(s.state().dictation.phase.is<DictationFeature::Phase::Listening>());
        EXPECT_EQ(f.log.countOf("tapControlKey"), c.taps ? 1u : 0u);
        s.skipInFlightEffects();
    }
}

TEST_F(HotkeyTest, outsideTheKeyCheckTheKeyDrivesTheDictation)
{
    // Runs once with no setup at all and once with a setup that is still at the microphone check,
    // to show that just the shortcut check diverts the key.
    for (auto onboarding : {std::optional<OnboardingFeature::State>(), std::optional(atGate(OnboardingGate::micCheck))}) {
        RootFakes f;
        State initial = AppFeature::initialState();
        initial.onboarding = onboarding;
        initial.permissions = allGranted();
        // Starts as if the last dictation came from a click, so the key's begin has to clear the
        // flag visibly.
        initial.dictation.startedByClick = true;
        TestStore<Feature> s(initial, [&](DependencyValues& d) {
            f.install(d);
            d.set<Clock>(clock);
        });
        s.exhaustivity(Exhaustivity::off);
        s.send(Feature::HotkeyIntentReceived{HotkeyIntent::beginDictation}, [](State& st) {
            st.dictation.startedByClick = false;
            EXPECT_TRUE(st.dictation.phase.is<DictationFeature::Phase::Listening>());
        });
        s.send(Feature::HotkeyIntentReceived{HotkeyIntent::endDictation},
               [](State& st) { EXPECT_TRUE(st.dictation.stopRequested); });
        s.skipInFlightEffects();
    }
}

TEST_F(HotkeyTest, theMenuStartsAHandsFreeDictationAndStopsItAsked)
{
    start();
    store->exhaustivity(Exhaustivity::off);
    store->send(Feature::StartListeningTapped{}, [](State& s) {
        s.dictation.startedByClick = true;
        EXPECT_TRUE(s.dictation.phase.is<DictationFeature::Phase::Listening>());
    });
    store->send(Feature::StopListeningTapped{}, [](State& s) { EXPECT_TRUE(s.dictation.stopRequested); });
    // Stopping keeps the mark of a click start; the stop is merely requested at this point and the
    // capture has yet to end.
    EXPECT_TRUE(store->state().dictation.startedByClick);
    store->skipInFlightEffects();
}

TEST_F(HotkeyTest, aTapRestartRefreshesThePermissionsAndTellsTheSessionEvenInTheKeyCheck)
{
    State initial = AppFeature::initialState();
    initial.onboarding = atGate(OnboardingGate::shortcutCheck);
    initial.permissions = allGranted();
    start(initial);
    store->exhaustivity(Exhaustivity::off);
    // The restart intent is not a key press, so the shortcut check does not swallow it: the
    // dictation shows the notice and the permissions are read again.
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::tapNeedsRestart},
                [](State& s) { EXPECT_EQ(s.dictation.notice, "Hotkey listener restarted."); });
    store->receive(Feature::PermissionsReceived{allGranted()});
    EXPECT_FALSE(store->state().onboarding->shortcutHeld);
    EXPECT_FALSE(fakes.log.contains("hotkey.start(nolock)")) << "the engine re-enabled its own tap";
    store->skipInFlightEffects();
}

TEST_F(HotkeyTest, newlyTrustedAccessibilityRestartsTheEngineOnlyOnce)
{
    const PermissionsSnapshot untrusted{{Status::granted, Status::granted}, false};
    State initial = AppFeature::initialState();
    initial.permissions = untrusted;
    initial.settings.settings.doubleTapLock = true;
    start(initial);
    // Going from untrusted to trusted starts the engine, with the lock variant because
    // doubleTapLock is set.
    store->send(Feature::PermissionsReceived{allGranted()}, [](State& s) { s.permissions = allGranted(); });
    store->finish();
    EXPECT_EQ(fakes.log.countOf("hotkey.start(lock)"), 1u);
    start(store->state());
    // Trust that was already there starts nothing, and neither does losing it. The log spans both
    // stores, so the total must stay at one.
    store->send(Feature::PermissionsReceived{allGranted()});
    store->send(Feature::PermissionsReceived{untrusted}, [&](State& s) { s.permissions = untrusted; });
    store->finish();
    EXPECT_EQ(fakes.log.countOf("hotkey.start(lock)"), 1u);
}

TEST_F(HotkeyTest, anActivationRefreshesThePermissionsAndRemetersAtTheMicrophoneCheck)
{
    struct Case {
        std::optional<OnboardingGate> gate;
        bool remeters;
    };
    for (const auto& c : {Case{OnboardingGate::micCheck, true}, Case{OnboardingGate::speech, false}, Case{std::nullopt, false}}) {
        RootFakes f;
        State initial = AppFeature::initialState();
        if (c.gate) {
            initial.onboarding = OnboardingFeature::State{};
            // Replaying pins the setup to the given gate, whatever the permissions say.
            initial.onboarding->mode = OnboardingFeature::Mode::replaying(*c.gate);
        }
        // The restarted meter waits on the test clock, which never moves here.
        const auto meterClock = std::make_shared<TestClock>();
        TestStore<Feature> s(initial, [&](DependencyValues& d) {
            f.install(d);
            d.set<Clock>(meterClock);
        });
        s.send(Feature::AppActivated{});
        s.receive(Feature::PermissionsReceived{allGranted()}, [](State& st) { st.permissions = allGranted(); });
        detail::TaskTracker::waitUntilQuiescent(std::chrono::seconds(2));
        // A running meter shows up as one sleeper on the clock. Each case has its own clock, so a
        // sleeper from an earlier case cannot be counted here.
        EXPECT_EQ(meterClock->sleeperCount(), c.remeters ? 1u : 0u);
        s.skipInFlightEffects();
    }
}

TEST_F(HotkeyTest, permissionRequestsProbeAfterwardsAndPanesOpen)
{
    start();
    store->send(Feature::MenuOpened{});
    store->receive(Feature::PermissionsReceived{allGranted()}, [](State& s) { s.permissions = allGranted(); });
    store->send(Feature::RequestCaptureTapped{});
    // The snapshot equals the one already held, so no state change is listed; the probe itself
    // must still arrive.
    store->receive(Feature::PermissionsReceived{allGranted()});
    EXPECT_TRUE(fakes.log.contains("requestAuthorization"));
    store->send(Feature::OpenSettingsPaneTapped{PermissionAdvisory::SettingsPane::microphone});
    store->finish();
    EXPECT_TRUE(fakes.log.contains("openPane(microphone)"));
}

// The walk-through starts from the first gate the root's snapshot leaves open.
TEST_F(HotkeyTest, settingUpPermissionsClosesTheSheetAndStartsTheSetup)
{
    State initial = AppFeature::initialState();
    initial.showingSettings = true;
    initial.permissions = allGranted();
    initial.onboarding = atGate(OnboardingGate::micCheck);
    initial.settings.settings.hotkeyBinding.activation = HotkeyActivation::toggle;
    initial.installLocation = InstallLocation::applications;
    start(initial);
    // The expected setup is a default one with just the location filled in. The store is
    // exhaustive, so any other difference in the state would fail.
    store->send(Feature::SetUpPermissionsTapped{}, [&](State& s) {
        s.showingSettings = false;
        s.onboarding = OnboardingFeature::State{};
        s.onboarding->location = InstallLocation::applications;
    });
}

} // namespace
} // namespace orvane::testing
