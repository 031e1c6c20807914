// The root's cases for the pages, sheets and notices: text rules and styles, the scratchpad, the
// window and its hint, the settings and setup delegates, the crash notice and the feedback form.

#include "OrvaneCore/Features/RootFeatureParts.hpp"

#include "Base/Text.hpp"
#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Clients/CrashReportUploader.hpp"
#include "OrvaneCore/Clients/LoginItemClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/WorkspaceClient.hpp"
#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"
#include "Store/Clock.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/Store.hpp"
#include "Store/UuidGenerator.hpp"

#include <cmath>

namespace orvane::root {

namespace {

using CrashSendState = AppFeature::CrashSendState;

template <class Edit>
E editSettings(State& state, Edit edit)
{
    edit(state.settings.settings);
    return saveSettings(state.settings.settings);
}

E syncTextRules(State& state)
{
    return saveTextRules(state.textRules);
}

// ---- settings and setup delegates ----------------------------------------------------------

E settingsChanged(State& state, const OrvaneSettings& updated)
{
    const State::Applied previous = std::exchange(state.applied, State::Applied::of(updated));

    std::vector<E> effects{saveSettings(updated)};
    if (previous.hotkey != state.applied.hotkey)
        effects.push_back(startHotkey(updated));
    if (previous.sttLocaleIdentifier != state.applied.sttLocaleIdentifier) {
        effects.push_back(E::run([locale = updated.recognitionLocale()](Send<Action>) {
            dependency<CaptureClient>().prepareAssets(locale);
        }));
        effects.push_back(E::run([](Send<Action>) { dependency<ProCleanupClient>().prewarm(); }));
    }
    if (previous.launchAtLogin != state.applied.launchAtLogin) {
        effects.push_back(E::run([requested = updated.launchAtLogin](Send<Action> send) {
            send(AppFeature::LoginItemFinished{requested, dependency<LoginItemClient>().setEnabled(requested)});
        }));
    }
    return E::merge(std::move(effects));
}

E loginItemFinished(State& state, const AppFeature::LoginItemFinished& finished)
{
    // A later change of the setting has its own answer coming.
    if (finished.succeeded || state.settings.settings.launchAtLogin != finished.requested)
        return E::none();
    state.notice = finished.requested ? "Couldn’t set Orvane Dazav to start at login."
                                      : "Couldn’t stop Orvane Dazav from starting at login.";
    state.applied.launchAtLogin = !finished.requested;
    return editSettings(state, [&](OrvaneSettings& s) { s.launchAtLogin = !finished.requested; });
}

E replayOnboarding(State& state)
{
    state.showingSettings = false;
    state.onboarding = makeSetup(state.permissions, OnboardingFeature::Mode::replaying(OnboardingGate::location),
                                 state.settings.settings);
    return E::none();
}

// ---- scratchpad ----------------------------------------------------------------------------

// Saves the notes now; a save still waiting for typed edits is no longer needed.
E saveScratchpadNow(State& state)
{
    if (!state.scratchpadSavePending)
        return saveScratchpad(state.scratchpad);
    state.scratchpadSavePending = false;
    return E::merge({E::cancel(AppFeature::CancelID::scratchpadSave), saveScratchpad(state.scratchpad)});
}

// Every keystroke is an edit; the file is rewritten once per pause rather than once per key, and the
// first edit of a burst starts the pause, so steady typing still saves a few times a second.
E editNote(State& state, const AppFeature::EditNote& edit)
{
    state.scratchpad = state.scratchpad.updatingNote(edit.id, edit.body, dependency<DateGenerator>()());
    if (state.scratchpadSavePending)
        return E::none();
    state.scratchpadSavePending = true;
    return E::run([](Send<Action> send, const CancellationToken& token) {
               if (dependency<Clock>()->sleep(AppFeature::scratchpadSaveDelay, token))
                   send(AppFeature::ScratchpadSaveDue{});
           })
        .cancellable(AppFeature::CancelID::scratchpadSave, true);
}

E newNote(State& state)
{
    if (state.openNote) {
        for (const auto& note : state.scratchpad.notes)
            if (note.id == *state.openNote && note.isBlank())
                return E::none();
    }
    const Uuid id = dependency<UuidGenerator>()();
    state.scratchpad = state.scratchpad.pruningBlankNotes(std::nullopt).addingNote(id, dependency<DateGenerator>()());
    state.openNote = id;
    return saveScratchpadNow(state);
}

// ---- crash notice --------------------------------------------------------------------------

E dismissCrashNotice(State& state)
{
    auto name = state.crashReport ? std::optional<std::string>(state.crashReport->name) : std::nullopt;
    state.crashReport.reset();
    state.lastCrash.reset();
    ++state.crashDraft;
    if (!name)
        return E::none();
    return editSettings(state, [&](OrvaneSettings& s) { s.lastSeenCrashReport = name; });
}

E reportCrash(State& state)
{
    if (!state.crashReport || state.crashSend == CrashSendState::sending)
        return E::none();
    state.crashSend = CrashSendState::sending;
    const std::uint64_t tag = ++state.crashDraft;
    std::optional<std::string> stage;
    if (state.lastCrash)
        stage = std::string(rawValue(state.lastCrash->stage));
    std::optional<std::string> note = text::trimmed(state.crashNote);
    if (note->empty())
        note.reset();
    return E::run([report = *state.crashReport, stage, note, tag](Send<Action> send) {
        send(AppFeature::CrashUploadFinished{dependency<CrashReportUploader>().send(report, stage, note), tag});
    });
}

E crashUploadFinished(State& state, const AppFeature::CrashUploadFinished& finished)
{
    if (finished.send != state.crashDraft)
        return E::none();
    if (!finished.uploaded) {
        state.crashSend = CrashSendState::failed;
        return E::none();
    }
    state.crashSend = CrashSendState::sent;
    return dismissCrashNotice(state);
}

E emailCrash(State& state)
{
    if (!state.crashReport)
        return E::none();
    auto link = AppFeature::crashMailLink(*state.crashReport, state.crashNote);
    if (!link) {
        state.notice = "Couldn’t make the mail: no support address is set. Send the report instead.";
        return E::none();
    }
    auto dismissed = dismissCrashNotice(state);
    return E::merge({std::move(dismissed), E::run([link = *link](Send<Action> send) {
                         if (!dependency<WorkspaceClient>().openURL(link))
                             send(AppFeature::CrashMailFailed{});
                     })});
}

// ---- feedback ------------------------------------------------------------------------------

void resetFeedback(State& state)
{
    state.feedback = FeedbackSubmission{};
    state.feedbackSend = CrashSendState::idle;
    ++state.feedbackDraft;
}

E sendFeedback(State& state)
{
    if (!state.feedback.isSendable())
        return E::none();
    if (state.feedbackSend == CrashSendState::sending || state.feedbackSend == CrashSendState::sent)
        return E::none();
    state.feedbackSend = CrashSendState::sending;
    const std::uint64_t tag = ++state.feedbackDraft;
    return E::run([form = state.feedback, tag](Send<Action> send) {
        send(AppFeature::FeedbackUploadFinished{dependency<FeedbackUploader>().send(form), tag});
    });
}

} // namespace

E settingsDelegate(State& state, const SettingsFeature::Action& action)
{
    const auto* delegate = std::get_if<SettingsFeature::Delegate>(&action);
    if (!delegate)
        return E::none();
    return std::visit(
        overloaded{
            [&](const SettingsFeature::SettingsChanged& changed) { return settingsChanged(state, changed.settings); },
            [&](const SettingsFeature::LearnFromSetupRequested&) {
                return E::run([](Send<Action> send) {
                    send(AppFeature::LearnedFromSetup{dependency<EnvironmentScannerClient>().scan()});
                });
            },
            [&](const SettingsFeature::ClearLearnedTermsRequested&) {
                state.learnedTerms = LearnedTerms{};
                AppFeature::refreshLearnedTerms(state);
                return saveLearnedTerms(state.learnedTerms);
            },
            [&](const SettingsFeature::ReplayOnboardingRequested&) {
                return E::send(AppFeature::ReplayOnboardingTapped{});
            },
        },
        delegate->action);
}

E onboardingDelegate(State& state, const OnboardingFeature::Action& action)
{
    const auto* delegate = std::get_if<OnboardingFeature::Delegate>(&action);
    if (!delegate)
        return E::none();
    return std::visit(
        overloaded{
            [&](const OnboardingFeature::MicDeviceChanged& changed) {
                return editSettings(state, [&](OrvaneSettings& s) { s.micDeviceUID = changed.uid; });
            },
            [&](const OnboardingFeature::ShortcutChanged& changed) {
                state.settings.settings.hotkeyBinding = changed.binding;
                state.applied.hotkey = state.settings.settings.hotkeyConfiguration();
                return saveSettingsThen(state.settings.settings,
                                        [configuration = state.settings.settings.hotkeyConfiguration()] {
                                            const auto& hotkey = dependency<HotkeyClient>();
                                            hotkey.stop();
                                            hotkey.start(configuration);
                                        });
            },
            [&](const OnboardingFeature::Finished& finished) {
                state.onboarding.reset();
                state.settings.settings.hasOnboarded = true;
                state.pendingFirstUse = finished.firstUse;
                state.permissions = probePermissions();
                return E::merge({saveSettings(state.settings.settings), startHotkey(state.settings.settings)});
            },
        },
        delegate->action);
}

E reduceMore(State& state, const Action& action)
{
    return std::visit(
        overloaded{
            // Text rules and styles.
            [&](const AppFeature::AddTextRule& add) {
                state.textRules = state.textRules.upserting(TextRule{
                    .id = Uuid::random(), .kind = add.kind, .trigger = add.trigger, .replacement = add.replacement});
                return syncTextRules(state);
            },
            [&](const AppFeature::RemoveTextRule& remove) {
                state.textRules = state.textRules.removing(remove.id);
                return syncTextRules(state);
            },
            [&](const AppFeature::SetTextRuleEnabled& set) {
                state.textRules = state.textRules.settingEnabled(set.enabled, set.id);
                return syncTextRules(state);
            },
            [&](const AppFeature::UpdateTextRule& update) {
                state.textRules = state.textRules.updating(update.id, update.trigger, update.replacement);
                return syncTextRules(state);
            },
            [&](const AppFeature::ResetTransformsTapped&) {
                state.textRules = state.textRules.removingAll(TextRule::Kind::transform)
                                      .addingDictionaryWords(state.settings.settings.voice.customDictionary);
                return syncTextRules(state);
            },
            [&](const AppFeature::SetStyle& set) {
                // The overrides live in the settings record, so a relaunch keeps them.
                return editSettings(state, [&](OrvaneSettings& s) {
                    s.styleRules = s.styleRules.setting(set.style, set.bundleID);
                });
            },
            // Scratchpad.
            [&](const AppFeature::NewNoteTapped&) { return newNote(state); },
            [&](const AppFeature::OpenNoteTapped& open) {
                state.scratchpad = state.scratchpad.pruningBlankNotes(open.id);
                state.openNote = open.id;
                return saveScratchpadNow(state);
            },
            [&](const AppFeature::EditNote& edit) { return editNote(state, edit); },
            [&](const AppFeature::ScratchpadSaveDue&) {
                state.scratchpadSavePending = false;
                return saveScratchpad(state.scratchpad);
            },
            [&](const AppFeature::DeleteNoteTapped& remove) {
                state.scratchpad = state.scratchpad.removingNote(remove.id);
                if (state.openNote == remove.id)
                    state.openNote.reset();
                return saveScratchpadNow(state);
            },
            [&](const AppFeature::ScratchpadFocusChanged& changed) {
                state.scratchpadIsFocused = changed.focused;
                // A running dictation keeps the destination it began with.
                if (!state.dictation.phase.isActive())
                    state.dictation.capturingToScratchpad = changed.focused;
                // Leaving the page (or the app going away) writes what was typed at once.
                if (!changed.focused && state.scratchpadSavePending)
                    return saveScratchpadNow(state);
                return E::none();
            },
            // Setup, sheets and the window.
            [&](const AppFeature::ReplayOnboardingTapped&) { return replayOnboarding(state); },
            [&](const AppFeature::FirstUseConsumed&) {
                state.pendingFirstUse.reset();
                return E::none();
            },
            [&](const AppFeature::SetShowingSettings& set) {
                state.showingSettings = set.showing;
                return E::none();
            },
            [&](const AppFeature::LearnedFromSetup& learned) {
                if (learned.counts.empty())
                    return E::none();
                state.learnedTerms = state.learnedTerms.merging(learned.counts, 3);
                AppFeature::refreshLearnedTerms(state);
                return saveLearnedTerms(state.learnedTerms);
            },
            [&](const AppFeature::LoginItemFinished& finished) { return loginItemFinished(state, finished); },
            [&](const AppFeature::WindowClosed&) {
                if (!MenuBarHint::shouldShow(state.settings.settings.menuBarHintsShown))
                    return E::none();
                state.showingMenuBarHint = true;
                return editSettings(state, [](OrvaneSettings& s) { ++s.menuBarHintsShown; });
            },
            [&](const AppFeature::MenuBarHintDismissed&) {
                state.showingMenuBarHint = false;
                return E::none();
            },
            [&](const AppFeature::DictateButtonMoved& moved) {
                // A position that is not two finite numbers has no place on a screen: keep the stored one.
                if (!std::isfinite(moved.x) || !std::isfinite(moved.y))
                    return E::none();
                return editSettings(state, [&](OrvaneSettings& s) {
                    s.dictateButtonPlacement.origin = DictateButtonPlacement::Point{moved.x, moved.y};
                });
            },
            [&](const AppFeature::NoticeDismissed&) {
                state.notice.reset();
                return E::none();
            },
            // Crash notice.
            [&](const AppFeature::CrashNoticeDismissed&) { return dismissCrashNotice(state); },
            [&](const AppFeature::CrashNoteChanged& changed) {
                // Only the note: a running send keeps the note it carried, and its answer still counts.
                state.crashNote = changed.note;
                return E::none();
            },
            [&](const AppFeature::ReportCrashTapped&) { return reportCrash(state); },
            [&](const AppFeature::CrashUploadFinished& finished) { return crashUploadFinished(state, finished); },
            [&](const AppFeature::EmailCrashTapped&) { return emailCrash(state); },
            [&](const AppFeature::CrashMailFailed&) {
                state.notice = "Couldn’t open a mail app for the crash report.";
                return E::none();
            },
            // Feedback.
            [&](const AppFeature::SetShowingFeedback& set) {
                state.showingFeedback = set.showing;
                if (set.showing)
                    state.feedbackHasAddress = dependency<FeedbackUploader>().hasAddress();
                if (!set.showing || state.feedbackSend == CrashSendState::sent)
                    resetFeedback(state);
                return E::none();
            },
            [&](const AppFeature::FeedbackChanged& changed) {
                state.feedback = changed.feedback;
                // An edit clears a failure; one made while sending leaves the upload, which carries
                // the form as it was sent, and its answer alone.
                if (state.feedbackSend == CrashSendState::failed) {
                    state.feedbackSend = CrashSendState::idle;
                    ++state.feedbackDraft;
                }
                return E::none();
            },
            [&](const AppFeature::SendFeedbackTapped&) { return sendFeedback(state); },
            [&](const AppFeature::FeedbackUploadFinished& finished) {
                if (finished.send == state.feedbackDraft)
                    state.feedbackSend = finished.uploaded ? CrashSendState::sent : CrashSendState::failed;
                return E::none();
            },
            [&](const AppFeature::AgentConfigChanged& changed) { return agentConfigChanged(state, changed.config); },
            [&](const auto&) { return E::none(); },
        },
        action);
}

} // namespace orvane::root
