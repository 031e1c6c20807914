#pragma once

// The root of the app: one state that owns every record once and each child feature's state, and
// the one action type that views, presenters and effects send, with an envelope per child.
// Children run first (dictation, settings, history, feedback, scratchpad, rules, style, crash
// notice, then the setup while it shows); the root's own logic sees their updated state. What the
// root decides for a child (a key press, a finished dictation's history entry) runs that child in
// the same step, never as a second action. A record one child edits and another reads is lent to
// the reader for the action, never copied.

#include "HotkeyKit/HotkeyIntent.hpp"
#include "InsertionKit/InsertionMemory.hpp"
#include "OrvaneAgentConfig/AgentConfig.hpp"
#include "OrvaneCore/Clients/EnvironmentScannerClient.hpp"
#include "OrvaneCore/Clients/FeedbackUploader.hpp"
#include "OrvaneCore/Features/CrashNoticeFeature.hpp"
#include "OrvaneCore/Features/DictationFeature.hpp"
#include "OrvaneCore/Features/FeedbackFeature.hpp"
#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Features/ScratchpadFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Features/StyleFeature.hpp"
#include "OrvaneCore/Features/TextRulesFeature.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Models/LearnedTerms.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "OrvaneCore/Models/Scratchpad.hpp"
#include "OrvaneCore/Models/StyleRules.hpp"
#include "OrvaneCore/Models/TextRules.hpp"
#include "OrvaneCore/Models/UsageStats.hpp"
#include "Store/Effect.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace orvane {

struct AppFeature {
    enum class MenuStatus { idle, listening, degraded };

    struct State {
        DictationFeature::State dictation;
        // Holds the one settings record (settings.settings), which the dictation is lent.
        SettingsFeature::State settings;
        HistoryFeature::State history;
        std::optional<OnboardingFeature::State> onboarding;
        bool showingSettings = false;
        bool showingMenuBarHint = false;
        FeedbackFeature::State feedback;
        std::optional<OnboardingFeature::FirstUse> pendingFirstUse;
        InsertionMemory insertionMemory;
        // Lent to the dictation, whose next capture it biases, and to the settings screens.
        LearnedTerms learnedTerms;
        UsageStats usageStats;
        // The one rule list, edited by the rules child and lent to the dictation.
        TextRulesFeature::State textRules;
        ScratchpadFeature::State scratchpad;
        // The one snapshot, probed by the root alone and lent to the settings screens and the setup.
        PermissionsSnapshot permissions = PermissionsSnapshot::unknown();
        CrashNoticeFeature::State crashNotice;
        // Where the program lies, read at launch, for the setup's location step.
        InstallLocation installLocation = InstallLocation::elsewhere;
        // A line for the user when a setting could not be applied or a mail could not be made.
        std::optional<std::string> notice;

        // Listening while a dictation is under way; otherwise idle when every permission is in
        // place, else degraded.
        MenuStatus menuStatus() const { return menuStatusOf(dictation.phase, permissions); }

        bool operator==(const State&) const = default;
    };

    // The state a fresh app starts with, before launch loads the records.
    static State initialState();

    static MenuStatus menuStatusOf(const DictationFeature::Phase& phase, const PermissionsSnapshot& permissions);

    // Intents sent by the app shell and the views.
    struct Task {
        bool operator==(const Task&) const = default;
    };
    struct MenuOpened {
        bool operator==(const MenuOpened&) const = default;
    };
    struct StartListeningTapped {
        bool operator==(const StartListeningTapped&) const = default;
    };
    struct StopListeningTapped {
        bool operator==(const StopListeningTapped&) const = default;
    };
    struct SetUpPermissionsTapped {
        bool operator==(const SetUpPermissionsTapped&) const = default;
    };
    struct ReplayOnboardingTapped {
        bool operator==(const ReplayOnboardingTapped&) const = default;
    };
    struct FirstUseConsumed {
        bool operator==(const FirstUseConsumed&) const = default;
    };
    struct SetShowingSettings {
        bool showing = false;
        bool operator==(const SetShowingSettings&) const = default;
    };
    struct WindowClosed {
        bool operator==(const WindowClosed&) const = default;
    };
    struct MenuBarHintDismissed {
        bool operator==(const MenuBarHintDismissed&) const = default;
    };
    struct AgentConfigChanged { // internal: the agent-config stream
        AgentConfig config;
        bool operator==(const AgentConfigChanged&) const = default;
    };
    struct OpenSettingsPaneTapped {
        PermissionAdvisory::SettingsPane pane = PermissionAdvisory::SettingsPane::accessibility;
        bool operator==(const OpenSettingsPaneTapped&) const = default;
    };
    struct RequestCaptureTapped {
        bool operator==(const RequestCaptureTapped&) const = default;
    };
    struct DictateButtonMoved {
        double x = 0;
        double y = 0;
        bool operator==(const DictateButtonMoved&) const = default;
    };
    // Envelopes of the child features.
    struct Dictation {
        DictationFeature::Action action;
        bool operator==(const Dictation&) const = default;
    };
    struct Settings {
        SettingsFeature::Action action;
        bool operator==(const Settings&) const = default;
    };
    struct History {
        HistoryFeature::Action action;
        bool operator==(const History&) const = default;
    };
    struct Onboarding {
        OnboardingFeature::Action action;
        bool operator==(const Onboarding&) const = default;
    };
    struct Feedback {
        FeedbackFeature::Action action;
        bool operator==(const Feedback&) const = default;
    };
    struct Scratchpad {
        ScratchpadFeature::Action action;
        bool operator==(const Scratchpad&) const = default;
    };
    struct Rules {
        TextRulesFeature::Action action;
        bool operator==(const Rules&) const = default;
    };
    // The styles are part of the settings record, which the root's step saves when a choice changes it.
    struct Style {
        StyleFeature::Action action;
        bool operator==(const Style&) const = default;
    };
    struct CrashNotice {
        CrashNoticeFeature::Action action;
        bool operator==(const CrashNotice&) const = default;
    };
    // Internal results.
    struct HotkeyIntentReceived {
        HotkeyIntent intent = HotkeyIntent::beginDictation;
        bool operator==(const HotkeyIntentReceived&) const = default;
    };
    struct PermissionsReceived {
        PermissionsSnapshot snapshot;
        // Taken right after the key was started: a grant it shows needs no second start.
        bool keyJustStarted = false;
        bool operator==(const PermissionsReceived&) const = default;
    };
    struct AppActivated {
        bool operator==(const AppActivated&) const = default;
    };
    struct LearnedFromSetup {
        EnvironmentScannerClient::Counts counts;
        bool operator==(const LearnedFromSetup&) const = default;
    };
    struct LaunchProbe {
        PermissionsSnapshot snapshot;
        bool operator==(const LaunchProbe&) const = default;
    };
    // The launch's reads, made by its effect off the main thread: every record as its file holds it
    // (the dictionary already merged into the rules), the crash sentinel (cleared once read), the
    // newest crash report, the permissions and where the program lies.
    struct Launched {
        OrvaneSettings settings;
        std::vector<DictationRecord> history;
        InsertionMemory insertionMemory;
        LearnedTerms learnedTerms;
        UsageStats usageStats;
        TextRules textRules;
        orvane::Scratchpad scratchpad;
        std::optional<CrashSentinel> lastCrash;
        std::optional<CrashReportSummary> report;
        PermissionsSnapshot permissions;
        InstallLocation location = InstallLocation::elsewhere;
        bool operator==(const Launched&) const = default;
    };
    struct LoginItemFinished { // internal: whether the login item took the requested value
        bool requested = false;
        bool succeeded = false;
        bool operator==(const LoginItemFinished&) const = default;
    };
    struct NoticeDismissed {
        bool operator==(const NoticeDismissed&) const = default;
    };

    using Action = std::variant<Task, MenuOpened, StartListeningTapped, StopListeningTapped, SetUpPermissionsTapped,
                                ReplayOnboardingTapped, FirstUseConsumed, SetShowingSettings, WindowClosed,
                                MenuBarHintDismissed, AgentConfigChanged, OpenSettingsPaneTapped, RequestCaptureTapped,
                                DictateButtonMoved, Dictation, Settings, History, Onboarding, Feedback, Scratchpad, Rules,
                                Style, CrashNotice, HotkeyIntentReceived, PermissionsReceived, AppActivated,
                                LearnedFromSetup, LaunchProbe, LoginItemFinished, NoticeDismissed, Launched>;

    // The whole composition: every child on its slice of the state, then the root's own cases with the
    // setup, then the one step that saves the settings record if the action changed it and restarts
    // the services whose part of it differs.
    static Effect<Action> reduce(State& state, const Action& action);

    enum class CancelID { hotkeyIntents, agentConfig, appActivations, loginItem };
};

std::string_view rawValue(AppFeature::MenuStatus status);
std::ostream& operator<<(std::ostream& out, AppFeature::MenuStatus status);
std::ostream& operator<<(std::ostream& out, const AppFeature::State& state);
std::ostream& operator<<(std::ostream& out, const AppFeature::Action& action);

} // namespace orvane
