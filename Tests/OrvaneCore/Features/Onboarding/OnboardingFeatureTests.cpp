/*
 * Drives the onboarding reducer through a TestStore against fake clients and a clock that the
 * tests advance by hand. SetupFakes holds what the desktop would answer and logs the calls made to
 * it, while SetupWithRecords stands in for the parent feature, keeping the permissions and the
 * hotkey that the reducer borrows. A test starts at a gate, sends actions, moves the clock and
 * receives the actions that the effects send back. The microphone tests also follow who owns the
 * open capture, since a meter has to release its own capture and leave another owner's alone.
 */
#include "Support/CallLog.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/WorkspaceClient.hpp"
#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "Store/Channel.hpp"
#include "Store/LockIsolated.hpp"
#include "Store/TestClock.hpp"
#include "Store/TestStore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Feature = OnboardingFeature;
using Status = CaptureAuthorization::Status;
using Gate = OnboardingGate;

// Recording fakes of the clients the setup reaches, with one capture that knows who opened it.
struct SetupFakes {
    // Time stands still until a test advances it, so polls and meters fire at known moments.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    testing::CallLog log;
    // Everything is granted to begin with; a test changes the answer here and the next permission
    // read picks it up.
    LockIsolated<CaptureAuthorization> authorization{CaptureAuthorization{Status::granted, Status::granted}};
    LockIsolated<bool> trusted{true};
    LockIsolated<float> level{0.25f};
    // The owner of the open capture, none while the microphone is off.
    LockIsolated<std::optional<CaptureOwner>> openBy;
    // One producer for each start(), in the order opened, so the last is the latest capture.
    // Keeping them here lets a test end a stream from outside.
    LockIsolated<std::vector<ChannelProducer<CaptureEvent>>> streams;
    std::vector<AudioInputDevice> devices{{"mic-1", "Desk Mic", true}, {"mic-2", "Headset", false}};

    void add(std::string entry) { log.add(std::move(entry)); }
    std::vector<std::string> calls() { return log.all(); }
    // The recogniser resolving the open capture on its own, as it does after an utterance.
    void endOpenCapture()
    {
        // Finishes just the latest stream and then clears the owner, so microphoneOn() turns false
        // without a stop() from the meter.
        streams.withValue([](auto& all) {
            if (!all.empty()) all.back().finish();
        });
        openBy.setValue(std::nullopt);
    }
    bool microphoneOn() { return openBy.value().has_value(); }

    // Begins with the inert client and replaces the calls the setup needs. The closures hold a
    // plain this pointer, so the fakes have to outlive the store that uses them.
    CaptureClient capture()
    {
        CaptureClient c = CaptureClient::inert();
        c.authorizationStatus = [this] { return authorization.value(); };
        // Logs the request but leaves authorization as it is, so the read that follows sees
        // whatever the test has set.
        c.requestAuthorization = [this] {
            add("requestAuthorization");
            return true;
        };
        c.availableInputDevices = [this] { return devices; };
        // Logs the device, or "default" when none is given, and hands the microphone to the new
        // owner even if another held it. The other arguments play no part in these tests.
        c.start = [this](const std::optional<std::string>&, const std::optional<std::string>& device,
                         const std::vector<std::string>&, SpeechDomain, CaptureOwner owner) {
            add("start(" + device.value_or("default") + ")");
            openBy.setValue(owner);
            auto channel = Channel<CaptureEvent>::make();
            streams.withValue([&](auto& all) { all.push_back(channel.producer); });
            return std::move(channel.consumer);
        };
        // Takes effect only when the caller is the present owner; a late stop from a replaced
        // capture changes nothing. Stops are not logged, so tests look at microphoneOn() or openBy
        // instead.
        c.stop = [this](CaptureOwner owner) {
            openBy.withValue([&](auto& open) {
                if (open == owner) open.reset();
            });
        };
        c.inputLevel = [this] { return level.value(); };
        return c;
    }

    HotkeyClient hotkey()
    {
        HotkeyClient c = HotkeyClient::inert();
        c.isTrusted = [this] { return trusted.value(); };
        c.tapState = [] { return HotkeyTapState::active; };
        c.canPostEvents = [] { return true; };
        // Unlike requestAuthorization, this flips the fake answer, so the next permission read
        // reports accessibility as trusted.
        c.requestTrust = [this] {
            add("requestTrust");
            trusted.setValue(true);
            return true;
        };
        return c;
    }

    void install(DependencyValues& d)
    {
        d.set<Clock>(clock);
        d.set<CaptureClient>(capture());
        d.set<HotkeyClient>(hotkey());
        d.set<OpenSettingsPaneClient>({.open = [this](PermissionAdvisory::SettingsPane pane) {
            add("open(" + std::string(rawValue(pane)) + ")");
        }});
        d.set<WorkspaceClient>({.openURL = [this](const std::string& url) {
            add("openURL(" + url + ")");
            return true;
        }});
    }

    PermissionsSnapshot now() { return PermissionsSnapshot::read(capture(), hotkey()); }
};

// The baseline with all permissions in place; tests copy it and take one away.
PermissionsSnapshot granted()
{
    PermissionsSnapshot s;
    s.capture = {Status::granted, Status::granted};
    s.accessibilityTrusted = true;
    return s;
}

// The setup with the records the root would lend it beside its state, answered as the root answers:
// a read request reads the permissions at once, a new key goes into the records.
struct SetupWithRecords {
    // Derives from the feature's state and adds the records, so one store compares both together.
    struct State : Feature::State {
        Feature::Records records{granted(), HotkeyBinding::rightOptionHold};

        // Left implicit, so a plain Feature::State converts where a State with default records is
        // wanted.
        State(Feature::State setup) : Feature::State(std::move(setup)) {}
        // Hides the base overload that needs permissions and fills them in from the records, so
        // tests can ask for the gate without arguments.
        std::optional<Gate> gate() const { return Feature::State::gate(records.permissions); }
        // Covers the base state and the records, so a test has to spell out a change to either in
        // its closure.
        bool operator==(const State&) const = default;
    };
    using Action = Feature::Action;

    // The feature reduces first, with the records as they stand; only then are its delegate
    // actions answered. Records therefore change when the delegate action is received, not when
    // the action that caused it is sent.
    static Effect<Action> reduce(State& state, const Action& action)
    {
        auto effect = Feature::reduce(state, action, state.records);
        if (const auto* delegate = std::get_if<Feature::Delegate>(&action)) {
            if (std::holds_alternative<Feature::PermissionsReadRequested>(delegate->action)) {
                // Copied before the read overwrites it, because permissionsChanged() needs the old
                // and the new snapshot. Its effect is merged so that the effect from the feature's
                // own reduction is kept.
                const auto before = state.records.permissions;
                state.records.permissions = PermissionsSnapshot::read(dependency<CaptureClient>(), dependency<HotkeyClient>());
                effect = std::move(effect).merge(Feature::permissionsChanged(state, before, state.records.permissions));
            }
            if (const auto* changed = std::get_if<Feature::ShortcutChanged>(&delegate->action))
                state.records.hotkeyBinding = changed->binding;
        }
        return effect;
    }
};
using LentSetup = SetupWithRecords::State;
const Feature::Action readRequested = Feature::Delegate{Feature::PermissionsReadRequested{}};

// Marks the checks that come before the gate as passed, relying on the order of the Gate values.
// For shortcutCheck, heardAudio is true and pressedShortcut false; for proveIt both are true. The
// permissions stay granted, so a test that wants a permission gate has to revoke one in the
// records itself.
LentSetup setupAt(Gate gate)
{
    LentSetup s(Feature::State(InstallLocation::applications, std::nullopt, Feature::Mode::setup()));
    s.heardAudio = gate > Gate::micCheck;
    s.pressedShortcut = gate > Gate::shortcutCheck;
    return s;
}

// A replay carries its gate in the mode, so no checks need to be marked as passed.
LentSetup replayAt(Gate gate)
{
    return LentSetup(Feature::State(InstallLocation::applications, std::nullopt, Feature::Mode::replaying(gate)));
}

struct OnboardingFeatureTest : ::testing::Test {
    // Declared before the store so that it is destroyed after it; the store's clients point into
    // the fakes.
    SetupFakes fakes;
    std::unique_ptr<TestStore<SetupWithRecords>> store;

    // Replaces any earlier store but keeps the fakes, so a test that calls it in a loop must reset
    // the fake answers it depends on.
    void make(LentSetup initial)
    {
        store = std::make_unique<TestStore<SetupWithRecords>>(std::move(initial),
                                                             [this](DependencyValues& d) { fakes.install(d); });
    }
    // One meter interval, after which a running meter sends one level.
    void tick() { fakes.clock->advance(Feature::meterInterval); }
};

// ---- the permission poll ---------------------------------------------------------------------------

TEST_F(OnboardingFeatureTest, TaskAsksForAReadNowThenEverySecondAndASecondTaskKeepsOnePoll)
{
    auto initial = setupAt(Gate::micCheck);
    // Starts from unknown so that the first read makes a visible change to granted.
    initial.records.permissions = PermissionsSnapshot::unknown();
    make(initial);
    store->send(Feature::Task{});
    store->receive(readRequested, [](auto& s) { s.records.permissions = granted(); });

    // A revoked microphone shows within a second and brings its gate back.
    PermissionsSnapshot revoked = granted();
    revoked.capture.microphone = Status::denied;
    fakes.authorization.setValue(revoked.capture);
    // The two steps add up to the one-second interval, the first ending just short of it.
    fakes.clock->advance(999ms);
    fakes.clock->advance(1ms);
    store->receive(readRequested, [&](auto& s) { s.records.permissions = revoked; });
    EXPECT_EQ(store->state().gate(), Gate::microphone);

    fakes.authorization.setValue(granted().capture);
    // The second Task reads at once and takes over the polling. If the first poll also lived on,
    // each further second would bring two requests instead of one.
    store->send(Feature::Task{});
    store->receive(readRequested, [](auto& s) { s.records.permissions = granted(); });
    fakes.clock->advance(1s);
    store->receive(readRequested);   // one poll, not two
    fakes.clock->advance(1s);
    store->receive(readRequested);
    // The poll repeats without an end of its own, so the test drops it rather than waiting for it
    // to complete.
    store->skipInFlightEffects();
}

TEST_F(OnboardingFeatureTest, RequestsAskThenReadAgain)
{
    // Accessibility is refused both in the records and in the fake. The read after the capture
    // request thus changes nothing, while the one after the trust request finds it granted and
    // moves the gate on to micCheck.
    PermissionsSnapshot untrusted = granted();
    untrusted.accessibilityTrusted = false;
    fakes.trusted.setValue(false);
    auto initial = setupAt(Gate::accessibility);
    initial.records.permissions = untrusted;
    make(initial);

    store->send(Feature::RequestCaptureTapped{});
    store->receive(readRequested);
    store->send(Feature::RequestAccessibilityTapped{});
    store->receive(readRequested, [](auto& s) { s.records.permissions = granted(); });
    EXPECT_EQ(store->state().gate(), Gate::micCheck);
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{"requestAuthorization", "requestTrust"}));
}

// The refused permission's "Open … Settings" step opens that permission's settings page.
TEST_F(OnboardingFeatureTest, OpenSettingsStepsAndTheSoundLinkOpenTheirPages)
{
    auto initial = setupAt(Gate::microphone);
    initial.records.permissions.capture.microphone = Status::denied;
    make(initial);
    store->send(Feature::OpenSettingsPaneTapped{PermissionAdvisory::SettingsPane::microphone});
    // Leads to the same settings page as the step above, which is why open(microphone) is expected
    // twice.
    store->send(Feature::ChangeMicrophoneTapped{});
    store->send(Feature::RevealApplicationsTapped{});
    store->finish();
    // The three effects run side by side, so their calls arrive in any order.
    auto calls = fakes.calls();
    // After sorting, both open( entries come before openURL(, because '(' sorts before 'U'.
    std::sort(calls.begin(), calls.end());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "open(microphone)");
    EXPECT_EQ(calls[1], "open(microphone)");
    // rfind with position 0 works as a starts-with test, so the rest of the path may differ
    // between machines.
    EXPECT_EQ(calls[2].rfind("openURL(file:///", 0), 0u) << calls[2];
}

// ---- finishing and replaying -----------------------------------------------------------------------

TEST_F(OnboardingFeatureTest, FinishAndSkipInBothModes)
{
    // gateAfter is the gate a replay should show after the action, and delegate is what should be
    // reported to the parent, if anything.
    struct Case {
        const char* name;
        LentSetup initial;
        Feature::Action action;
        std::optional<Gate> gateAfter;
        std::optional<Feature::DelegateAction> delegate;
    };
    // With proved set on top of the passed checks, the setup has no gate left and can finish with
    // its choice.
    auto chosen = setupAt(Gate::proveIt);
    chosen.proved = "hello";
    chosen.firstUse = Feature::FirstUse::code;
    auto replayChosen = replayAt(Gate::proveIt);
    replayChosen.firstUse = Feature::FirstUse::notes;
    const Case cases[] = {
        {"replay moves on without a word upward", replayAt(Gate::accessibility), Feature::FinishTapped{},
         Gate::micCheck, std::nullopt},
        {"replay ends at the last gate", replayAt(Gate::proveIt), Feature::FinishTapped{}, Gate::proveIt,
         Feature::Finished{std::nullopt}},
        {"replay ends with its choice", replayChosen, Feature::FinishTapped{}, Gate::proveIt,
         Feature::Finished{Feature::FirstUse::notes}},
        {"setup finishes with the choice", chosen, Feature::FinishTapped{}, std::nullopt,
         Feature::Finished{Feature::FirstUse::code}},
        {"skip in the setup", setupAt(Gate::microphone), Feature::SkipTapped{}, Gate::micCheck,
         Feature::Finished{std::nullopt}},
        {"close a replay", replayAt(Gate::speech), Feature::SkipTapped{}, Gate::speech,
         Feature::Finished{std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.initial);
        // Only a replay stores its gate, so only there is a state change expected; in the setup
        // cases the action must leave the state untouched.
        store->send(c.action, [&](auto& s) {
            if (s.mode.replay && c.gateAfter) s.mode.replay = c.gateAfter;
        });
        if (c.delegate) store->receive(Feature::Delegate{*c.delegate});
        store->finish();
    }
}

TEST_F(OnboardingFeatureTest, ProofAndFirstUse)
{
    // Setting proved closes the last gate, so gate() becomes empty. The first use can still be
    // picked after that.
    make(setupAt(Gate::proveIt));
    store->send(Feature::Proved{""}, [](auto& s) { s.proved = ""; });
    EXPECT_EQ(store->state().gate(), std::nullopt);
    store->send(Feature::FirstUseSelected{Feature::FirstUse::messages}, [](auto& s) { s.firstUse = Feature::FirstUse::messages; });
}

// ---- the key check -------------------------------------------------------------------------------

TEST_F(OnboardingFeatureTest, KeyCheckFollowsTheKeyAndItsEdits)
{
    make(setupAt(Gate::shortcutCheck));
    store->send(Feature::ShortcutDown{}, [](auto& s) { s.shortcutHeld = true; });
    store->send(Feature::ShortcutUp{}, [](auto& s) { s.shortcutHeld = false; });
    store->send(Feature::ShortcutDenied{}, [](auto& s) { s.shortcutFailed = true; });
    store->send(Feature::EditShortcutTapped{}, [](auto& s) { s.recordingShortcut = true; });
    // Held down again so that the next steps can tell the two edits apart: recording a key keeps
    // the flag, changing the activation clears it.
    store->send(Feature::ShortcutDown{}, [](auto& s) { s.shortcutHeld = true; });

    // A recorded key, even the same one, is reported and clears the confirmation; the held flag stays.
    const auto binding = HotkeyBinding::rightOptionHold;
    store->send(Feature::ShortcutRecorded{binding}, [](auto& s) {
        s.recordingShortcut = false;
        s.shortcutFailed = false;
    });
    // No closure, since the records already hold this binding; the report is sent all the same.
    store->receive(Feature::Delegate{Feature::ShortcutChanged{binding}});

    // The same activation changes nothing; another resets the check and is reported.
    store->send(Feature::ActivationChanged{HotkeyActivation::hold});
    auto toggled = binding;
    toggled.activation = HotkeyActivation::toggle;
    // The held flag clears at once, but the binding in the records changes only when the delegate
    // action arrives on the next line.
    store->send(Feature::ActivationChanged{HotkeyActivation::toggle}, [&](auto& s) { s.shortcutHeld = false; });
    store->receive(Feature::Delegate{Feature::ShortcutChanged{toggled}}, [&](auto& s) { s.records.hotkeyBinding = toggled; });

    store->send(Feature::ShortcutConfirmed{}, [](auto& s) { s.pressedShortcut = true; });
    EXPECT_EQ(store->state().gate(), Gate::proveIt);

    // Recording another key after the confirmation takes the confirmation back, so the key has to
    // be checked again.
    store->send(Feature::ShortcutRecorded{binding}, [&](auto& s) { s.pressedShortcut = false; });
    store->receive(Feature::Delegate{Feature::ShortcutChanged{binding}}, [&](auto& s) { s.records.hotkeyBinding = binding; });
}

// The replay's gate is stored rather than worked out from the flags, so confirming has to move the
// mode on to proveIt as well as set pressedShortcut.
TEST_F(OnboardingFeatureTest, ConfirmingAChecksStepsAReplayOn)
{
    make(replayAt(Gate::shortcutCheck));
    store->send(Feature::ShortcutConfirmed{}, [](auto& s) {
        s.pressedShortcut = true;
        s.mode = Feature::Mode::replaying(Gate::proveIt);
    });
}

// ---- the microphone check ------------------------------------------------------------------------

TEST_F(OnboardingFeatureTest, MeterReportsTwentyLevelsASecondUntilConfirmed)
{
    make(setupAt(Gate::micCheck));
    // Loads the input devices and starts the meter; the first level comes only once the clock has
    // moved.
    store->send(Feature::MicCheckTask{});
    store->receive(Feature::InputDevicesLoaded{fakes.devices}, [&](auto& s) { s.inputDevices = fakes.devices; });
    tick();
    store->receive(Feature::LevelMeasured{0.25f}, [](auto& s) { s.micLevel = 0.25f; });
    EXPECT_TRUE(fakes.microphoneOn());
    fakes.level.setValue(0.5f);
    tick();
    store->receive(Feature::LevelMeasured{0.5f}, [](auto& s) { s.micLevel = 0.5f; });

    store->send(Feature::MicConfirmed{}, [](auto& s) { s.heardAudio = true; });
    // Gives a meter that survived the confirmation the chance to report, which would show up as an
    // unexpected level.
    tick();
    store->finish();   // no level after the confirmation, and the meter is gone
    EXPECT_FALSE(fakes.microphoneOn());
    EXPECT_EQ(store->state().micLevel, 0.5f);
}

// The recogniser ends a capture after an utterance; the meter must not freeze at that point.
TEST_F(OnboardingFeatureTest, MeterReopensACaptureThatEndedByItself)
{
    make(setupAt(Gate::micCheck));
    // Starts the meter without loading the device list, so levels are the only actions to receive.
    store->send(Feature::Remeter{});
    tick();
    store->receive(Feature::LevelMeasured{0.25f}, [](auto& s) { s.micLevel = 0.25f; });
    fakes.endOpenCapture();
    ASSERT_FALSE(fakes.microphoneOn());
    // On this tick the meter meets the ended stream, opens a new capture and still reports a
    // level. The value is again 0.25, so the state does not change.
    tick();
    store->receive(Feature::LevelMeasured{0.25f});
    EXPECT_TRUE(fakes.microphoneOn());
    // Two entries mean one start for the first capture and one for the reopening, both on the
    // default device.
    EXPECT_EQ(fakes.calls(), (std::vector<std::string>{"start(default)", "start(default)"}));
    store->send(Feature::MicConfirmed{}, [](auto& s) { s.heardAudio = true; });
    store->finish();
    EXPECT_FALSE(fakes.microphoneOn());
}

TEST_F(OnboardingFeatureTest, ChoosingADeviceRemetersItAndReportsIt)
{
    make(setupAt(Gate::micCheck));
    store->send(Feature::MicCheckTask{});
    store->receive<Feature::InputDevicesLoaded>([&](auto& s) { s.inputDevices = fakes.devices; });
    // Three things follow from a choice: the state keeps the device, the parent is told, and the
    // meter starts again on the new device.
    store->send(Feature::MicDeviceSelected{"mic-2"}, [](auto& s) { s.micDeviceUID = "mic-2"; });
    store->receive(Feature::Delegate{Feature::MicDeviceChanged{"mic-2"}});
    tick();
    store->receive(Feature::LevelMeasured{0.25f}, [](auto& s) { s.micLevel = 0.25f; });
    // Clearing the choice goes back to the default device, and the Remeter after it replaces the
    // meter once more.
    store->send(Feature::MicDeviceSelected{std::nullopt}, [](auto& s) { s.micDeviceUID.reset(); });
    store->receive(Feature::Delegate{Feature::MicDeviceChanged{std::nullopt}});
    store->send(Feature::Remeter{});
    tick();
    store->receive(Feature::LevelMeasured{0.25f});   // one meter runs, whatever replaced whom
    EXPECT_TRUE(fakes.microphoneOn());
    const auto calls = fakes.calls();
    // Looks for the start anywhere in the log, leaving open how many starts the replaced meters
    // made. Only the last one is fixed.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "start(mic-2)"), calls.end());
    EXPECT_EQ(calls.back(), "start(default)");
    store->send(Feature::MicConfirmed{}, [](auto& s) { s.heardAudio = true; });
    store->finish();
    EXPECT_FALSE(fakes.microphoneOn());
}

// Leaving the microphone check stops the microphone, whichever meter runs and however the setup
// leaves: Continue in a replay after a device choice, or a permission lost in the setup.
TEST_F(OnboardingFeatureTest, LeavingTheMicCheckAlwaysStopsTheMicrophone)
{
    // Speech is the permission lost, so the microphone itself stays granted and must still be
    // switched off.
    PermissionsSnapshot revoked = granted();
    revoked.capture.speech = Status::restricted;
    struct Case {
        const char* name;
        LentSetup initial;
        Feature::Action leave;
        // The state change expected from the leave action, applied to the state as it was before.
        std::function<void(LentSetup&)> left;
        // What the desktop answers from the moment the setup leaves.
        CaptureAuthorization answers = granted().capture;
    };
    const Case cases[] = {
        {"continue in a replay", replayAt(Gate::micCheck), Feature::FinishTapped{},
         [](auto& s) { s.mode = Feature::Mode::replaying(Gate::shortcutCheck); }},
        {"a permission lost", setupAt(Gate::micCheck), readRequested, [&](auto& s) { s.records.permissions = revoked; },
         revoked.capture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes are shared by the cases, so the owner and the answers from the previous case
        // are put back first.
        fakes.openBy.setValue(std::nullopt);
        fakes.authorization.setValue(granted().capture);
        make(c.initial);
        store->send(Feature::MicDeviceSelected{"mic-2"}, [](auto& s) { s.micDeviceUID = "mic-2"; });
        store->receive<Feature::Delegate>();
        tick();
        store->receive<Feature::LevelMeasured>([](auto& s) { s.micLevel = 0.25f; });
        ASSERT_TRUE(fakes.microphoneOn());
        // Set before the send, because readRequested reads the permissions while it is being
        // reduced.
        fakes.authorization.setValue(c.answers);
        store->send(c.leave, c.left);
        // A meter still running would use this tick to open the microphone again or send a level.
        tick();
        store->finish();
        EXPECT_FALSE(fakes.microphoneOn());
    }
}

// A meter's clean-up never stops what replaced its capture: here a real dictation took the microphone.
TEST_F(OnboardingFeatureTest, AMetersLateStopLeavesADictationRecording)
{
    make(replayAt(Gate::micCheck));
    store->send(Feature::Remeter{});
    tick();
    store->receive<Feature::LevelMeasured>([](auto& s) { s.micLevel = 0.25f; });
    // Hands the open capture to a dictation without telling the meter, as if it had taken over the
    // microphone.
    fakes.openBy.setValue(CaptureOwner::dictation());
    // Ends the meter, whose clean-up stops with the meter's own owner. The fake compares owners
    // and ignores it, so the dictation stays open.
    store->send(Feature::MicConfirmed{}, [](auto& s) {
        s.heardAudio = true;
        s.mode = Feature::Mode::replaying(Gate::shortcutCheck);
    });
    store->finish();
    EXPECT_EQ(fakes.openBy.value(), CaptureOwner::dictation());
}

} // namespace
} // namespace orvane
