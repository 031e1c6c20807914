/*
 * Drives the root feature through a test store and checks where hotkey intents, menu taps, app
 * activation and permission snapshots end up. A test builds an initial state, sends an action, and
 * where an effect answers with further actions it receives them in order. The closures handed to
 * send and receive edit the state into what it should be after that action, or hold extra checks.
 * Tests that turn exhaustivity off name only the changes they care about and end by skipping the
 * effects still in flight.
 */
#include "RootTestSupport.hpp"
#include "Store/TestClock.hpp"

#include "OrvaneCore/Models/InstallLocation.hpp"

namespace orvane::testing {
namespace {

using Status = CaptureAuthorization::Status;

// A setup whose gates before the given one have passed, with every permission in the root's snapshot.
OnboardingFeature::State atGate(OnboardingGate gate)
{
    OnboardingFeature::State s;
    s.location = InstallLocation::applications;
    // Relies on the order of the gate enumerators. For shortcutCheck the audio counts as heard and
    // the shortcut as not yet pressed; for micCheck both stay false.
    s.heardAudio = gate > OnboardingGate::micCheck;
    s.pressedShortcut = gate > OnboardingGate::shortcutCheck;
    // Fails here, and not later in some unrelated expectation, if these three fields no longer
    // lead to the wanted gate.
    EXPECT_EQ(s.gate(allGranted()), gate);
    return s;
}

class HotkeyTest : public RootTest {};

TEST_F(HotkeyTest, duringTheKeyCheckTheKeyGoesToTheSetupAndNoDictationStarts)
{
    State initial = AppFeature::initialState();
    initial.onboarding = atGate(OnboardingGate::shortcutCheck);
    initial.permissions = allGranted();
    // A key that drives the dictation clears this flag, as the next test shows. Starting from
    // true, a key that slipped past the setup would change the state and be noticed.
    initial.dictation.startedByClick = true;
    start(initial);
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::beginDictation});
    store->receive(Feature::Onboarding{OnboardingFeature::ShortcutDown{}},
                   [](State& s) { s.onboarding->shortcutHeld = true; });
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::endDictation});
    store->receive(Feature::Onboarding{OnboardingFeature::ShortcutUp{}},
                   [](State& s) { s.onboarding->shortcutHeld = false; });
}

TEST_F(HotkeyTest, outsideTheKeyCheckTheKeyDrivesTheDictation)
{
    // The key must drive the dictation both with no setup open and with a setup that rests at
    // another gate than the shortcut check.
    for (auto onboarding : {std::optional<OnboardingFeature::State>(), std::optional(atGate(OnboardingGate::micCheck))}) {
        RootFakes f;
        State initial = AppFeature::initialState();
        initial.onboarding = onboarding;
        initial.permissions = allGranted();
        initial.dictation.startedByClick = true;
        // Each case gets its own fakes and store, so nothing from the first run carries over into
        // the second.
        TestStore<Feature> s(initial, [&](DependencyValues& d) {
            f.install(d);
            d.set<Clock>(clock);
        });
        s.exhaustivity(Exhaustivity::off);
        s.send(Feature::HotkeyIntentReceived{HotkeyIntent::beginDictation},
               [](State& st) { st.dictation.startedByClick = false; });
        s.receive(Feature::Dictation{DictationFeature::BeginDictation{}},
                  [](State& st) { EXPECT_TRUE(st.dictation.phase.is<DictationFeature::Phase::Listening>()); });
        s.send(Feature::HotkeyIntentReceived{HotkeyIntent::endDictation});
        s.receive(Feature::Dictation{DictationFeature::EndDictation{}});
        s.skipInFlightEffects();
    }
}

TEST_F(HotkeyTest, theMenuStartsAHandsFreeDictationAndStopsItAsked)
{
    start();
    store->exhaustivity(Exhaustivity::off);
    store->send(Feature::StartListeningTapped{}, [](State& s) { s.dictation.startedByClick = true; });
    store->receive(Feature::Dictation{DictationFeature::BeginDictation{}});
    store->send(Feature::StopListeningTapped{});
    store->receive(Feature::Dictation{DictationFeature::EndDictation{}});
    // Stopping from the menu leaves the flag set. It is beginning by key that clears it, not
    // ending.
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
    store->send(Feature::HotkeyIntentReceived{HotkeyIntent::tapNeedsRestart});
    store->receive(Feature::Dictation{DictationFeature::TapNeedsRestart{}},
                   [](State& s) { EXPECT_EQ(s.dictation.notice, "Hotkey listener restarted."); });
    store->receive(Feature::PermissionsReceived{allGranted()});
    // The restart intent is passed on to the dictation, but it must not look to the setup like a
    // press of the shortcut.
    EXPECT_FALSE(store->state().onboarding->shortcutHeld);
    EXPECT_FALSE(fakes.log.contains("hotkey.start(nolock)")) << "the engine re-enabled its own tap";
    store->skipInFlightEffects();
}

TEST_F(HotkeyTest, newlyTrustedAccessibilityRestartsTheEngineOnlyOnce)
{
    // Both authorizations are granted and only the trust flag is false, so a later allGranted()
    // snapshot is exactly the step from untrusted to trusted.
    const PermissionsSnapshot untrusted{{Status::granted, Status::granted}, false};
    State initial = AppFeature::initialState();
    initial.permissions = untrusted;
    // With this setting on, the fake logs a start of the engine as "hotkey.start(lock)", which is
    // the text counted below.
    initial.settings.settings.doubleTapLock = true;
    start(initial);
    store->send(Feature::PermissionsReceived{allGranted()}, [](State& s) { s.permissions = allGranted(); });
    store->finish();
    EXPECT_EQ(fakes.log.countOf("hotkey.start(lock)"), 1u);
    // A second store begins with trust already in its state and shares the fakes' log. Neither the
    // repeated snapshot nor the loss of trust may start the engine, so the count stays at the 1
    // from the first store.
    start(store->state());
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
    // Only the microphone check asks for a new metering. A setup at the speech gate and a root
    // without a setup just take the fresh permissions.
    for (const auto& c : {Case{OnboardingGate::micCheck, true}, Case{OnboardingGate::speech, false}, Case{std::nullopt, false}}) {
        RootFakes f;
        State initial = AppFeature::initialState();
        if (c.gate) {
            initial.onboarding = OnboardingFeature::State{};
            // Replaying a gate places the setup there directly, without the flags that atGate()
            // has to fill in.
            initial.onboarding->mode = OnboardingFeature::Mode::replaying(*c.gate);
        }
        // The restarted meter waits on the test clock, which never moves here.
        TestStore<Feature> s(initial, [&](DependencyValues& d) {
            f.install(d);
            d.set<Clock>(std::make_shared<TestClock>());
        });
        s.send(Feature::AppActivated{});
        if (c.remeters)
            s.receive(Feature::Onboarding{OnboardingFeature::Remeter{}});
        s.receive(Feature::PermissionsReceived{allGranted()}, [](State& st) { st.permissions = allGranted(); });
        s.skipInFlightEffects();
    }
}

TEST_F(HotkeyTest, permissionRequestsProbeAfterwardsAndPanesOpen)
{
    start();
    store->send(Feature::MenuOpened{});
    store->receive(Feature::PermissionsReceived{allGranted()}, [](State& s) { s.permissions = allGranted(); });
    store->send(Feature::RequestCaptureTapped{});
    // This snapshot equals the one already stored from the menu's probe, so no state change is
    // expected and no closure is given.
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
    store->send(Feature::SetUpPermissionsTapped{}, [&](State& s) {
        s.showingSettings = false;
        // The setup that was open is replaced by a default one in which only the location is
        // filled in.
        s.onboarding = OnboardingFeature::State{};
        s.onboarding->location = InstallLocation::applications;
    });
}

} // namespace
} // namespace orvane::testing
