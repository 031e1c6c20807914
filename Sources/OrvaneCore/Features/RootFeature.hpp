#pragma once

// The root of the app: one state that owns every record and child feature, and the one action
// type that views, presenters and effects send. Children run first (dictation, settings,
// history, then the setup while it shows); the root's own logic sees their updated state.

#include "HotkeyKit/HotkeyIntent.hpp"
#include "InsertionKit/InsertionMemory.hpp"
#include "OrvaneAgentConfig/AgentConfig.hpp"
#include "OrvaneCore/Clients/CrashReportSummary.hpp"
#include "OrvaneCore/Clients/CrashSentinel.hpp"
#include "OrvaneCore/Clients/EnvironmentScannerClient.hpp"
#include "OrvaneCore/Clients/FeedbackUploader.hpp"
#include "OrvaneCore/Features/DictationFeature.hpp"
#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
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
        enum class CrashSendState { idle, sending, sent, failed };

        // What the services were last given from the settings record, so a change of the record
        // restarts or re-prepares only what differs from it.
        struct Applied {
            HotkeyMachine::Configuration hotkey;
            std::optional<std::string> sttLocaleIdentifier;
            bool launchAtLogin = false;

            static Applied of(const OrvaneSettings& settings);
            bool operator==(const Applied&) const = default;
        };

        DictationFeature::State dictation;
        // Holds the one settings record (settings.settings), which the dictation is lent.
        SettingsFeature::State settings;
        HistoryFeature::State history;
        std::optional<OnboardingFeature::State> onboarding;
        bool showingSettings = false;
        bool showingMenuBarHint = false;
        bool showingFeedback = false;
        FeedbackSubmission feedback;
        CrashSendState feedbackSend = CrashSendState::idle;
        // Whether the feedback form has an address to send to; read each time the form opens.
        bool feedbackHasAddress = true;
        std::optional<OnboardingFeature::FirstUse> pendingFirstUse;
        InsertionMemory insertionMemory;
        LearnedTerms learnedTerms;
        UsageStats usageStats;
        TextRules textRules;
        Scratchpad scratchpad;
        std::optional<Uuid> openNote;
        bool scratchpadIsFocused = false;
        // Typed edits wait a moment to be saved together; set from the first unsaved edit to its save.
        bool scratchpadSavePending = false;
        PermissionsSnapshot permissions = PermissionsSnapshot::unknown();
        std::optional<CrashSentinel> lastCrash;
        std::optional<CrashReportSummary> crashReport;
        std::string crashNote;
        CrashSendState crashSend = CrashSendState::idle;
        // A line for the user when a setting could not be applied or a mail could not be made.
        std::optional<std::string> notice;
        // Moves on with every send and every discarded draft of the feedback form and of the
        // crash note. A send is tagged with the number it made, and only an answer whose tag is
        // still current reaches the state: a late answer never lands on a newer draft or send.
        std::uint64_t feedbackDraft = 0;
        std::uint64_t crashDraft = 0;
        Applied applied = Applied::of(OrvaneSettings::defaults());

        // Listening while a dictation is under way; otherwise idle when every permission is in
        // place, else degraded.
        MenuStatus menuStatus() const { return menuStatusOf(dictation.phase, permissions); }

        bool operator==(const State&) const = default;
    };
    using CrashSendState = State::CrashSendState;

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
    struct AddTextRule {
        TextRule::Kind kind = TextRule::Kind::snippet;
        std::string trigger;
        std::string replacement;
        bool operator==(const AddTextRule&) const = default;
    };
    struct RemoveTextRule {
        Uuid id;
        bool operator==(const RemoveTextRule&) const = default;
    };
    struct SetTextRuleEnabled {
        Uuid id;
        bool enabled = true;
        bool operator==(const SetTextRuleEnabled&) const = default;
    };
    struct UpdateTextRule {
        Uuid id;
        std::string trigger;
        std::string replacement;
        bool operator==(const UpdateTextRule&) const = default;
    };
    struct ResetTransformsTapped {
        bool operator==(const ResetTransformsTapped&) const = default;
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
    struct CrashNoticeDismissed {
        bool operator==(const CrashNoticeDismissed&) const = default;
    };
    struct AgentConfigChanged { // internal: the agent-config stream
        AgentConfig config;
        bool operator==(const AgentConfigChanged&) const = default;
    };
    struct SetShowingFeedback {
        bool showing = false;
        bool operator==(const SetShowingFeedback&) const = default;
    };
    struct FeedbackChanged {
        FeedbackSubmission feedback;
        bool operator==(const FeedbackChanged&) const = default;
    };
    struct SendFeedbackTapped {
        bool operator==(const SendFeedbackTapped&) const = default;
    };
    struct FeedbackUploadFinished { // internal
        bool uploaded = false;
        std::uint64_t send = 0; // which send it answers
        bool operator==(const FeedbackUploadFinished&) const = default;
    };
    struct ReportCrashTapped {
        bool operator==(const ReportCrashTapped&) const = default;
    };
    struct CrashUploadFinished { // internal
        bool uploaded = false;
        std::uint64_t send = 0;
        bool operator==(const CrashUploadFinished&) const = default;
    };
    struct EmailCrashTapped {
        bool operator==(const EmailCrashTapped&) const = default;
    };
    struct CrashNoteChanged {
        std::string note;
        bool operator==(const CrashNoteChanged&) const = default;
    };
    struct SetStyle {
        std::string bundleID;
        StyleRules::Style style = StyleRules::Style::automatic;
        bool operator==(const SetStyle&) const = default;
    };
    struct NewNoteTapped {
        bool operator==(const NewNoteTapped&) const = default;
    };
    struct OpenNoteTapped {
        Uuid id;
        bool operator==(const OpenNoteTapped&) const = default;
    };
    struct EditNote {
        Uuid id;
        std::string body;
        bool operator==(const EditNote&) const = default;
    };
    struct DeleteNoteTapped {
        Uuid id;
        bool operator==(const DeleteNoteTapped&) const = default;
    };
    struct ScratchpadFocusChanged {
        bool focused = false;
        bool operator==(const ScratchpadFocusChanged&) const = default;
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
    // Internal results.
    struct HotkeyIntentReceived {
        HotkeyIntent intent = HotkeyIntent::beginDictation;
        bool operator==(const HotkeyIntentReceived&) const = default;
    };
    struct PermissionsReceived {
        PermissionsSnapshot snapshot;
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
    struct LoginItemFinished { // internal: whether the login item took the requested value
        bool requested = false;
        bool succeeded = false;
        bool operator==(const LoginItemFinished&) const = default;
    };
    struct NoticeDismissed {
        bool operator==(const NoticeDismissed&) const = default;
    };
    struct CrashMailFailed { // internal: no mail app took the link
        bool operator==(const CrashMailFailed&) const = default;
    };
    struct ScratchpadSaveDue { // internal: the pause after typed edits is over
        bool operator==(const ScratchpadSaveDue&) const = default;
    };

    using Action = std::variant<Task, MenuOpened, StartListeningTapped, StopListeningTapped, SetUpPermissionsTapped,
                                ReplayOnboardingTapped, AddTextRule, RemoveTextRule, SetTextRuleEnabled, UpdateTextRule,
                                ResetTransformsTapped, FirstUseConsumed, SetShowingSettings, WindowClosed,
                                MenuBarHintDismissed, CrashNoticeDismissed, AgentConfigChanged, SetShowingFeedback,
                                FeedbackChanged, SendFeedbackTapped, FeedbackUploadFinished, ReportCrashTapped,
                                CrashUploadFinished, EmailCrashTapped, CrashNoteChanged, SetStyle, NewNoteTapped,
                                OpenNoteTapped, EditNote, DeleteNoteTapped, ScratchpadFocusChanged,
                                OpenSettingsPaneTapped, RequestCaptureTapped, DictateButtonMoved, Dictation, Settings,
                                History, Onboarding, HotkeyIntentReceived, PermissionsReceived, AppActivated,
                                LearnedFromSetup, LaunchProbe, LoginItemFinished, NoticeDismissed, CrashMailFailed, ScratchpadSaveDue>;

    // The whole composition: dictation, settings and history scopes, then the root with the setup.
    static Effect<Action> reduce(State& state, const Action& action);

    // The dictation session's top terms and the settings' count and sample, from the record.
    static void refreshLearnedTerms(State& state);

    static constexpr std::size_t learnedTermsSampleSize = 24;
    // Typed scratchpad edits are written at most this often.
    static constexpr std::chrono::milliseconds scratchpadSaveDelay{300};

    enum class CancelID { hotkeyIntents, agentConfig, appActivations, feedbackUpload, crashUpload, scratchpadSave };

    // The mail link for a crash report, or nothing when no support address is configured.
    static std::optional<std::string> crashMailLink(const CrashReportSummary& report, const std::string& note);
};

std::string_view rawValue(AppFeature::MenuStatus status);
std::string_view rawValue(AppFeature::CrashSendState state);
std::ostream& operator<<(std::ostream& out, AppFeature::MenuStatus status);
std::ostream& operator<<(std::ostream& out, AppFeature::CrashSendState state);
std::ostream& operator<<(std::ostream& out, const AppFeature::State& state);
std::ostream& operator<<(std::ostream& out, const AppFeature::Action& action);

} // namespace orvane
