#pragma once

// The first-run setup: install location, microphone, speech, accessibility, a microphone check,
// a key check and a first dictation. The root holds its state only while the setup shows, and lends
// it the permissions and the key (Records): the setup asks the root to read the permissions again,
// and reports a new key, which the root writes into the settings record.

#include "HotkeyKit/HotkeyBinding.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Models/OnboardingGate.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "Platform/Audio/AudioInputDevice.hpp"
#include "Store/Effect.hpp"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

struct OnboardingFeature {
    // What the user wants to try first once the setup is done.
    enum class FirstUse { messages, notes, code };
    static constexpr FirstUse allFirstUses[] = {FirstUse::messages, FirstUse::notes, FirstUse::code};

    struct Sample {
        std::string_view said;
        std::string_view typed;
    };
    static std::string_view title(FirstUse use);
    static std::string_view subtitle(FirstUse use);
    static std::string_view icon(FirstUse use);
    static Sample sample(FirstUse use);

    struct Mode {
        // A replay shows one gate; the setup walks every gate not yet passed.
        std::optional<OnboardingGate> replay;

        static Mode setup() { return {}; }
        static Mode replaying(OnboardingGate gate) { return {gate}; }
        bool operator==(const Mode&) const = default;
    };

    // What the setup reads of the root's records: the one permissions snapshot and the settings' key.
    struct Records {
        PermissionsSnapshot permissions;
        HotkeyBinding hotkeyBinding = HotkeyBinding::rightOptionHold;
        bool operator==(const Records&) const = default;
    };

    struct State {
        InstallLocation location = InstallLocation::elsewhere;
        // The first dictation's text; the proveIt gate passes once it is set, even when empty.
        std::optional<std::string> proved;
        bool heardAudio = false;
        bool pressedShortcut = false;
        float micLevel = 0;
        bool shortcutHeld = false;
        bool shortcutFailed = false;
        bool recordingShortcut = false;
        std::vector<AudioInputDevice> inputDevices;
        // The microphone chosen in the setup; none is the system default, whatever the settings name.
        std::optional<std::string> micDeviceUID;
        std::optional<FirstUse> firstUse;
        Mode mode;

        State() = default;
        State(InstallLocation location, std::optional<std::string> proved, Mode mode)
            : location(location), proved(std::move(proved)), mode(mode)
        {
        }

        // The gate shown now: the replayed one, or the first pending; nothing once every gate has passed.
        std::optional<OnboardingGate> gate(const PermissionsSnapshot& permissions) const;
        bool canFinish(const PermissionsSnapshot& permissions) const;
        // Whether the gate's own condition holds, ignoring the gates before it; never for the three checks.
        bool isSatisfied(OnboardingGate gate, const PermissionsSnapshot& permissions) const;
        // In a replay short of the last gate, moves to the next one.
        bool advanceReplay();

        bool operator==(const State&) const = default;
    };

    struct Task {
        bool operator==(const Task&) const = default;
    };
    struct RequestCaptureTapped {
        bool operator==(const RequestCaptureTapped&) const = default;
    };
    struct RequestAccessibilityTapped {
        bool operator==(const RequestAccessibilityTapped&) const = default;
    };
    struct FinishTapped {
        bool operator==(const FinishTapped&) const = default;
    };
    struct SkipTapped {
        bool operator==(const SkipTapped&) const = default;
    };
    struct RevealApplicationsTapped {
        bool operator==(const RevealApplicationsTapped&) const = default;
    };
    // A refused permission's step: opens the desktop's settings page for it.
    struct OpenSettingsPaneTapped {
        PermissionAdvisory::SettingsPane pane;
        bool operator==(const OpenSettingsPaneTapped&) const = default;
    };
    struct Proved {
        std::string text;
        bool operator==(const Proved&) const = default;
    };
    struct MicCheckTask {
        bool operator==(const MicCheckTask&) const = default;
    };
    struct LevelMeasured {
        float level = 0;
        bool operator==(const LevelMeasured&) const = default;
    };
    struct ChangeMicrophoneTapped {
        bool operator==(const ChangeMicrophoneTapped&) const = default;
    };
    struct MicDeviceSelected {
        std::optional<std::string> uid;
        bool operator==(const MicDeviceSelected&) const = default;
    };
    struct InputDevicesLoaded {
        std::vector<AudioInputDevice> devices;
        bool operator==(const InputDevicesLoaded&) const = default;
    };
    // The app became active again: the level meter restarts on the selected device.
    struct Remeter {
        bool operator==(const Remeter&) const = default;
    };
    struct EditShortcutTapped {
        bool operator==(const EditShortcutTapped&) const = default;
    };
    struct ActivationChanged {
        HotkeyActivation activation;
        bool operator==(const ActivationChanged&) const = default;
    };
    struct ShortcutRecorded {
        HotkeyBinding binding;
        bool operator==(const ShortcutRecorded&) const = default;
    };
    struct ShortcutDown {
        bool operator==(const ShortcutDown&) const = default;
    };
    struct ShortcutUp {
        bool operator==(const ShortcutUp&) const = default;
    };
    struct MicConfirmed {
        bool operator==(const MicConfirmed&) const = default;
    };
    struct ShortcutConfirmed {
        bool operator==(const ShortcutConfirmed&) const = default;
    };
    struct ShortcutDenied {
        bool operator==(const ShortcutDenied&) const = default;
    };
    struct FirstUseSelected {
        FirstUse firstUse;
        bool operator==(const FirstUseSelected&) const = default;
    };

    struct MicDeviceChanged {
        std::optional<std::string> uid;
        bool operator==(const MicDeviceChanged&) const = default;
    };
    struct ShortcutChanged {
        HotkeyBinding binding;
        bool operator==(const ShortcutChanged&) const = default;
    };
    struct Finished {
        std::optional<FirstUse> firstUse;
        bool operator==(const Finished&) const = default;
    };
    // The permissions may have changed (the poll's tick, or a request the user answered): the root reads them.
    struct PermissionsReadRequested {
        bool operator==(const PermissionsReadRequested&) const = default;
    };
    using DelegateAction = std::variant<MicDeviceChanged, ShortcutChanged, Finished, PermissionsReadRequested>;
    struct Delegate {
        DelegateAction action;
        bool operator==(const Delegate&) const = default;
    };

    using Action = std::variant<Task, RequestCaptureTapped, RequestAccessibilityTapped, FinishTapped, SkipTapped,
                                RevealApplicationsTapped, Proved, MicCheckTask, LevelMeasured,
                                ChangeMicrophoneTapped, MicDeviceSelected, InputDevicesLoaded, Remeter,
                                EditShortcutTapped, ActivationChanged, ShortcutRecorded, ShortcutDown, ShortcutUp,
                                MicConfirmed, ShortcutConfirmed, ShortcutDenied, FirstUseSelected, Delegate,
                                OpenSettingsPaneTapped>;

    static constexpr std::chrono::milliseconds pollInterval{1000};
    static constexpr std::chrono::milliseconds meterInterval{50};

    static Effect<Action> reduce(State& state, const Action& action, const Records& records);
    // The root read new permissions: a setup they move off the microphone check releases the microphone.
    static Effect<Action> permissionsChanged(const State& state, const PermissionsSnapshot& before,
                                             const PermissionsSnapshot& after);

private:
    enum class CancelID { poll, meter };
    static Effect<Action> reduceAction(State& state, const Action& action, const Records& records);
    static Effect<Action> meter(std::optional<std::string> deviceUID);
};

std::string_view rawValue(OnboardingFeature::FirstUse firstUse);
std::ostream& operator<<(std::ostream& out, const OnboardingFeature::State& state);
std::ostream& operator<<(std::ostream& out, const OnboardingFeature::Action& action);

} // namespace orvane
