/*
 * Drives the first-run setup and the replay of its gates. Actions enter through reduce, which lets
 * reduceAction change the state and then compares the gate before and after, so that leaving the
 * microphone check stops the level meter. Long-running work, the permission poll and the meter,
 * lives in cancellable effects that report back as actions. The gate is never stored: it is worked
 * out from the state's flags and the permissions passed in. Whatever the root must do leaves as a
 * Delegate action, which this reducer itself ignores.
 */
#include "OrvaneCore/Features/OnboardingFeature.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Clients/InstallLocationClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/WorkspaceClient.hpp"
#include "Store/Clock.hpp"
#include "Store/Store.hpp"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace orvane {

namespace {

using Action = OnboardingFeature::Action;
using E = Effect<Action>;
using Status = CaptureAuthorization::Status;

// One lock shared by every meter. Checking for cancellation and starting the capture happen
// together under it; otherwise a meter could pass the check, be replaced, and then start after its
// successor.
std::mutex& meterStarts()
{
    static std::mutex starts;
    return starts;
}

E delegate(OnboardingFeature::DelegateAction action) { return E::send(OnboardingFeature::Delegate{std::move(action)}); }

// A file URL for a local folder, with everything but unreserved characters and slashes escaped.
std::string fileUrl(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // The bytes are taken as unsigned because a negative char is undefined for isalnum and would
    // give a wrong index into the hex digits. Escaping works byte by byte, so a UTF-8 letter of
    // two bytes yields two escapes.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // The high four bits come first, then the low four: a space, 0x20, becomes %20.
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

} // namespace

// ---- first uses ----------------------------------------------------------------------------

std::string_view OnboardingFeature::title(FirstUse use)
{
    // Every enumerator returns from the switch, so the empty result after it is reached only by a
    // value outside the enumeration. The subtitle and icon lookups are built the same way.
    switch (use) {
    case FirstUse::messages: return "Email & messages";
    case FirstUse::notes: return "Notes & drafts";
    case FirstUse::code: return "Code & terminal";
    }
    return "";
}

std::string_view OnboardingFeature::subtitle(FirstUse use)
{
    switch (use) {
    case FirstUse::messages: return "Full sentences, punctuation, capitals.";
    case FirstUse::notes: return "Straight into the scratchpad, kept for later.";
    case FirstUse::code: return "Commands and paths exactly as spoken.";
    }
    return "";
}

std::string_view OnboardingFeature::icon(FirstUse use)
{
    switch (use) {
    case FirstUse::messages: return "envelope";
    case FirstUse::notes: return "note.text";
    case FirstUse::code: return "chevron.left.forwardslash.chevron.right";
    }
    return "";
}

// Pairs a phrase as it is spoken with the text it should turn into. The views point at string
// literals, so a Sample can be kept after the call.
OnboardingFeature::Sample OnboardingFeature::sample(FirstUse use)
{
    switch (use) {
    case FirstUse::messages:
        return {"thanks for the quick turnaround i'll take a look this afternoon",
                "Thanks for the quick turnaround \u2014 I'll take a look this afternoon."};
    case FirstUse::notes:
        return {"remember to ask about the migration window", "Remember to ask about the migration window."};
    // Shows spoken symbols turned into typed ones: "dash dash onto" becomes "--onto", with no
    // capital or full stop added.
    case FirstUse::code: return {"git rebase dash dash onto main", "git rebase --onto main"};
    }
    return {};
}

// Unlike the display lookups above, a value outside the enumeration falls back to "messages" here,
// not to an empty string.
std::string_view rawValue(OnboardingFeature::FirstUse firstUse)
{
    switch (firstUse) {
    case OnboardingFeature::FirstUse::messages: return "messages";
    case OnboardingFeature::FirstUse::notes: return "notes";
    case OnboardingFeature::FirstUse::code: return "code";
    }
    return "messages";
}

// ---- state ---------------------------------------------------------------------------------

bool OnboardingFeature::State::isSatisfied(OnboardingGate gate, const PermissionsSnapshot& permissions) const
{
    switch (gate) {
    case OnboardingGate::location: return permissionsStick(location);
    case OnboardingGate::microphone: return permissions.capture.microphone == Status::granted;
    case OnboardingGate::speech: return permissions.capture.speech == Status::granted;
    case OnboardingGate::accessibility: return permissions.accessibilityTrusted;
    // The checks have no permission to look at. Their outcomes are kept in heardAudio,
    // pressedShortcut and proved, which gate() reads and this method does not.
    case OnboardingGate::micCheck:
    case OnboardingGate::shortcutCheck:
    case OnboardingGate::proveIt: return false;
    }
    return false;
}

std::optional<OnboardingGate> OnboardingFeature::State::gate(const PermissionsSnapshot& permissions) const
{
    // A replay overrides the pending gates, so it shows its gate even when that one has long been
    // passed, and permissions have no influence on it.
    if (mode.replay) return mode.replay;
    return OnboardingGates::firstPending(location, permissions, heardAudio, pressedShortcut, proved.has_value());
}

bool OnboardingFeature::State::canFinish(const PermissionsSnapshot& permissions) const
{
    // A replay can be finished at any gate; the setup only once no gate is pending.
    return mode.replay.has_value() || !gate(permissions);
}

// The result tells a finish tap whether there was somewhere to go. It is false in the setup and at
// the last gate of a replay, and in both cases the mode stays as it was.
bool OnboardingFeature::State::advanceReplay()
{
    if (!mode.replay) return false;
    auto next = OnboardingGates::next(*mode.replay);
    if (!next) return false;
    mode.replay = next;
    return true;
}

// ---- effects -------------------------------------------------------------------------------

Effect<Action> OnboardingFeature::meter(std::optional<std::string> deviceUID)
{
    // The device is captured by value, so a later choice in the state does not reach a running
    // meter; a new meter has to replace it.
    return E::run([deviceUID = std::move(deviceUID)](Send<Action> send, const CancellationToken& token) {
               const auto capture = dependency<CaptureClient>();
               const auto clock = dependency<Clock>();
               // Each meter opens its capture under an owner of its own, so the clean-up of a meter it
               // replaced can only ever stop that meter's capture, never this one or a dictation.
               const auto owner = CaptureOwner::unique();
               // Its events are never read, but the stream is held: letting it go would end the capture.
               CaptureClient::Stream stream;
               {
                   // A meter replaced before it started must not start after its successor did.
                   std::lock_guard guard(meterStarts());
                   if (token.isCancelled()) return;
                   stream = capture.start(std::nullopt, deviceUID, {}, SpeechDomain::prose, owner);
               }
               // Waits before each reading, so the first level comes one meterInterval after the
               // start, and then about 20 a second at 50 ms. The loop ends when sleep returns
               // false.
               while (clock->sleep(meterInterval, token)) {
                   send(LevelMeasured{capture.inputLevel()});
                   // The recogniser ends a capture once it has heard an utterance; the meter listens on.
                   if (stream.isTerminated()) {
                       std::lock_guard guard(meterStarts());
                       // A replacement may have arrived since the last sleep, so the restart
                       // repeats the check under the lock. It breaks where the first check
                       // returns: a capture has been started by now, and the stop below must still
                       // run.
                       if (token.isCancelled()) break;
                       // The restart keeps the same owner, so the one stop at the end covers
                       // whichever capture was started last.
                       stream = capture.start(std::nullopt, deviceUID, {}, SpeechDomain::prose, owner);
                   }
               }
               // However the meter ends, the microphone goes with it.
               capture.stop(owner);
           })
        .cancellable(CancelID::meter, /*cancelInFlight*/ true);
}

Effect<Action> OnboardingFeature::reduce(State& state, const Action& action, const Records& records)
{
    // Must be read before reduceAction changes the state. Both gates are worked out from the same
    // permissions, so a difference here comes from the action alone; a change of permissions is
    // handled by permissionsChanged.
    const bool wasAtMicCheck = state.gate(records.permissions) == OnboardingGate::micCheck;
    auto effect = reduceAction(state, action, records);
    // The product records only while asked: leaving the microphone check, by any way and in a replay
    // too, releases the microphone.
    if (wasAtMicCheck && state.gate(records.permissions) != OnboardingGate::micCheck)
        return std::move(effect).merge(E::cancel(CancelID::meter));
    return effect;
}

Effect<Action> OnboardingFeature::permissionsChanged(const State& state, const PermissionsSnapshot& before,
                                                     const PermissionsSnapshot& after)
{
    // The state is the same on both sides and only the permissions differ. If microphone access is
    // withdrawn during the check, an earlier gate becomes pending again and the meter is
    // cancelled. In a replay both sides give the replayed gate, so nothing is cancelled.
    if (state.gate(before) == OnboardingGate::micCheck && state.gate(after) != OnboardingGate::micCheck)
        return E::cancel(CancelID::meter);
    return E::none();
}

Effect<Action> OnboardingFeature::reduceAction(State& state, const Action& action, const Records& records)
{
    return std::visit(
        overloaded{
            [&](const Task&) {
                // Asks for a read at once, then again after each pollInterval of one second. A
                // second Task replaces the running poll instead of adding another beside it.
                return E::run([](Send<Action> send, const CancellationToken& token) {
                           send(Delegate{PermissionsReadRequested{}});
                           const auto clock = dependency<Clock>();
                           while (clock->sleep(pollInterval, token))
                               send(Delegate{PermissionsReadRequested{}});
                       })
                    .cancellable(CancelID::poll, /*cancelInFlight*/ true);
            },
            [&](const RequestCaptureTapped&) {
                return E::run([](Send<Action> send) {
                    // The read is requested as soon as this call returns, so the setup need not
                    // wait for the next tick of the poll.
                    dependency<CaptureClient>().requestAuthorization();
                    send(Delegate{PermissionsReadRequested{}});
                });
            },
            [&](const RequestAccessibilityTapped&) {
                return E::run([](Send<Action> send) {
                    dependency<HotkeyClient>().requestTrust();
                    send(Delegate{PermissionsReadRequested{}});
                });
            },
            [&](const OpenSettingsPaneTapped& tapped) {
                return E::run([pane = tapped.pane](Send<Action>) { dependency<OpenSettingsPaneClient>().open(pane); });
            },
            [&](const FinishTapped&) {
                // In a replay short of the last gate, the button moves on and the root hears
                // nothing. Otherwise the root is told that the setup has finished, along with the
                // chosen first use, if there is one.
                if (state.advanceReplay()) return E::none();
                return delegate(Finished{state.firstUse});
            },
            [&](const SkipTapped&) { return delegate(Finished{std::nullopt}); },
            [&](const RevealApplicationsTapped&) {
                // The path is turned into a file URL because openURL is given a URL, and a folder
                // name may hold characters that need escaping.
                return E::run([](Send<Action>) { dependency<WorkspaceClient>().openURL(fileUrl(installFolder())); });
            },
            [&](const Proved& proved) {
                // Setting the text is enough to pass the gate in the setup. A replay stays where
                // it is, unlike after the two confirmations below, and moves on with FinishTapped.
                state.proved = proved.text;
                return E::none();
            },
            [&](const MicCheckTask&) {
                // The meter and the device list are separate effects, so levels need not wait for
                // the list. The list comes back as InputDevicesLoaded.
                return E::merge({
                    meter(state.micDeviceUID),
                    E::run([](Send<Action> send) {
                        send(InputDevicesLoaded{dependency<CaptureClient>().availableInputDevices()});
                    }),
                });
            },
            [&](const LevelMeasured& measured) {
                state.micLevel = measured.level;
                return E::none();
            },
            [&](const ChangeMicrophoneTapped&) {
                return E::run([](Send<Action>) {
                    dependency<OpenSettingsPaneClient>().open(PermissionAdvisory::SettingsPane::microphone);
                });
            },
            [&](const MicDeviceSelected& selected) {
                // Stored first so that a later Remeter or MicCheckTask uses the same device. The
                // new meter cancels the one on the old device, and the root is told of the choice.
                state.micDeviceUID = selected.uid;
                return E::merge({meter(selected.uid), delegate(MicDeviceChanged{selected.uid})});
            },
            [&](const InputDevicesLoaded& loaded) {
                state.inputDevices = loaded.devices;
                return E::none();
            },
            [&](const Remeter&) { return meter(state.micDeviceUID); },
            [&](const EditShortcutTapped&) {
                state.recordingShortcut = true;
                return E::none();
            },
            [&](const ActivationChanged& changed) {
                // Choosing the activation already in use changes nothing, so a shortcut check that
                // was passed stays passed.
                if (changed.activation == records.hotkeyBinding.activation) return E::none();
                // Works on a copy of the binding the root lent: the key is kept, the activation is
                // replaced, and the root receives the whole binding to store.
                auto binding = records.hotkeyBinding;
                binding.activation = changed.activation;
                // A changed binding has not been tried yet, so the shortcut gate becomes pending
                // again.
                state.pressedShortcut = false;
                state.shortcutHeld = false;
                state.shortcutFailed = false;
                return delegate(ShortcutChanged{binding});
            },
            [&](const ShortcutRecorded& recorded) {
                // Ends the recording that EditShortcutTapped began. As with a new activation, the
                // recorded key has to pass the check afresh.
                state.recordingShortcut = false;
                state.pressedShortcut = false;
                state.shortcutFailed = false;
                return delegate(ShortcutChanged{recorded.binding});
            },
            [&](const ShortcutDown&) {
                // Down and up only track whether the key is held. The gate passes on
                // ShortcutConfirmed.
                state.shortcutHeld = true;
                return E::none();
            },
            [&](const ShortcutUp&) {
                state.shortcutHeld = false;
                return E::none();
            },
            [&](const MicConfirmed&) {
                // The flag moves the setup on, because the gate is worked out from it; a replay
                // ignores the flag and needs the explicit advance. The advance does nothing in the
                // setup, so both can run without asking which mode it is.
                state.heardAudio = true;
                state.advanceReplay();
                // Cancelled here directly, so the meter also stops when reduce sees no change of
                // gate.
                return E::cancel(CancelID::meter);
            },
            [&](const ShortcutConfirmed&) {
                state.pressedShortcut = true;
                state.advanceReplay();
                return E::none();
            },
            [&](const ShortcutDenied&) {
                // Stays set until the activation changes or a new key is recorded.
                state.shortcutFailed = true;
                return E::none();
            },
            [&](const FirstUseSelected& selected) {
                // Only remembered here; it reaches the root with Finished. Skipping reports no
                // first use, even if one was selected.
                state.firstUse = selected.firstUse;
                return E::none();
            },
            [&](const Delegate&) { return E::none(); },
        },
        action);
}

// ---- printing ------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const OnboardingFeature::State& state)
{
    // The gate follows the permissions the root lends, which are printed with the root's state.
    out << "Onboarding(" << rawValue(state.location);
    if (state.mode.replay)
        out << ", replay " << rawValue(*state.mode.replay);
    else
        out << ", setup";
    // Tests for presence, not for content, so an empty dictation prints as a pair of quotes and
    // can be told from none at all.
    if (state.proved) out << ", proved \"" << *state.proved << "\"";
    if (state.heardAudio) out << ", heard";
    if (state.pressedShortcut) out << ", pressed";
    out << ", level " << state.micLevel << (state.shortcutHeld ? ", held" : "") << (state.shortcutFailed ? ", failed" : "")
        << (state.recordingShortcut ? ", recording" : "") << ", devices " << state.inputDevices.size() << ", mic "
        << state.micDeviceUID.value_or("default");
    if (state.firstUse) out << ", first use " << rawValue(*state.firstUse);
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const OnboardingFeature::Action& action)
{
    // Indexed by the action's position in the Action variant, so the names must keep exactly that
    // order: Task is 0 and OpenSettingsPaneTapped, the last, is 23. An alternative added to the
    // variant needs its name at the same position.
    static const char* names[] = {"task",
                                  "requestCaptureTapped",
                                  "requestAccessibilityTapped",
                                  "finishTapped",
                                  "skipTapped",
                                  "revealApplicationsTapped",
                                  "proved",
                                  "micCheckTask",
                                  "_level",
                                  "changeMicrophoneTapped",
                                  "micDeviceSelected",
                                  "_inputDevicesLoaded",
                                  "remeter",
                                  "editShortcutTapped",
                                  "activationChanged",
                                  "shortcutRecorded",
                                  "shortcutDown",
                                  "shortcutUp",
                                  "micConfirmed",
                                  "shortcutConfirmed",
                                  "shortcutDenied",
                                  "firstUseSelected",
                                  "delegate",
                                  "openSettingsPaneTapped"};
    out << names[action.index()];
    // Adds details for the actions listed. The rest fall to the generic overload at the end and
    // print their name alone.
    std::visit(overloaded{
                   [&](const OnboardingFeature::LevelMeasured& a) { out << "(" << a.level << ")"; },
                   [&](const OnboardingFeature::MicDeviceSelected& a) { out << "(" << a.uid.value_or("default") << ")"; },
                   [&](const OnboardingFeature::Proved& a) { out << "(\"" << a.text << "\")"; },
                   [&](const OnboardingFeature::ShortcutRecorded& a) { out << "(" << a.binding.displayName() << ")"; },
                   [&](const OnboardingFeature::InputDevicesLoaded& a) { out << "(" << a.devices.size() << ")"; },
                   [&](const OnboardingFeature::OpenSettingsPaneTapped& a) { out << "(" << rawValue(a.pane) << ")"; },
                   [&](const OnboardingFeature::Delegate& delegate) {
                       // Follows the order of DelegateAction in the same way. Only the kind of
                       // request is printed, not what it carries.
                       const char* delegates[] = {"micDeviceChanged", "shortcutChanged", "finished",
                                                  "permissionsReadRequested"};
                       out << "(" << delegates[delegate.action.index()] << ")";
                   },
                   [&](const auto&) {},
               },
               action);
    return out;
}

} // namespace orvane
