// The crash mail link and the root's printed forms (test failures and logs; never dictated text).

#include "OrvaneCore/Features/RootFeatureParts.hpp"

#include "OrvaneCore/Presentation/OrvaneBrand.hpp"
#include "Store/Store.hpp"

#include <cstdio>

namespace orvane {

std::optional<std::string> AppFeature::crashMailLink(const CrashReportSummary& report, const std::string& note)
{
    const std::string address = OrvaneBrand::supportAddress;
    if (!OrvaneBrand::isMailAddress(address))
        return std::nullopt;
    const std::string subject = "Orvane " + report.version + " crash";
    const std::string body = note.empty() ? report.emailBody() : note + "\n\n" + report.emailBody();
    return "mailto:" + address + "?subject=" + OrvaneBrand::percentEncoded(subject) + "&body=" +
           OrvaneBrand::percentEncoded(body);
}

std::string_view rawValue(AppFeature::MenuStatus status)
{
    switch (status) {
    case AppFeature::MenuStatus::idle: return "idle";
    case AppFeature::MenuStatus::listening: return "listening";
    case AppFeature::MenuStatus::degraded: return "degraded";
    }
    return "degraded";
}

std::string_view rawValue(AppFeature::CrashSendState state)
{
    switch (state) {
    case AppFeature::CrashSendState::idle: return "idle";
    case AppFeature::CrashSendState::sending: return "sending";
    case AppFeature::CrashSendState::sent: return "sent";
    case AppFeature::CrashSendState::failed: return "failed";
    }
    return "idle";
}

std::ostream& operator<<(std::ostream& out, AppFeature::MenuStatus status) { return out << rawValue(status); }
std::ostream& operator<<(std::ostream& out, AppFeature::CrashSendState state) { return out << rawValue(state); }

std::ostream& operator<<(std::ostream& out, const AppFeature::State& state)
{
    out << "AppFeature.State(" << state.dictation << ", history " << state.history.records.size() << ", rules "
        << state.textRules.rules.size() << ", styles " << state.settings.settings.styleRules.overrides.size() << ", notes "
        << state.scratchpad.notes.size() << ", learned " << state.learnedTerms.termCount() << ", usage days "
        << state.usageStats.days.size() << ", memory " << state.insertionMemory.axWorks.size() << ", "
        << state.permissions << ", menu " << state.menuStatus();
    if (state.onboarding)
        out << ", " << *state.onboarding;
    if (state.crashReport)
        out << ", crash report " << state.crashReport->name;
    if (state.lastCrash)
        out << ", last crash " << rawValue(state.lastCrash->stage);
    out << ", crash send " << state.crashSend << " (draft " << state.crashDraft << ")";
    out << ", feedback " << state.feedback << " " << state.feedbackSend << " (draft " << state.feedbackDraft << ")";
    if (state.notice)
        out << ", notice \"" << *state.notice << "\"";
    out << ", hints shown " << state.settings.settings.menuBarHintsShown
        << (state.showingMenuBarHint ? " (showing)" : "") << (state.showingSettings ? ", settings" : "")
        << (state.showingFeedback ? ", feedback sheet" : "") << ")";
    return out;
}

std::ostream& operator<<(std::ostream& out, const AppFeature::Action& action)
{
    static const char* const names[] = {
        "task", "menuOpened", "startListeningTapped", "stopListeningTapped", "setUpPermissionsTapped",
        "replayOnboardingTapped", "addTextRule", "removeTextRule", "setTextRuleEnabled", "updateTextRule",
        "resetTransformsTapped", "firstUseConsumed", "setShowingSettings", "windowClosed", "menuBarHintDismissed",
        "crashNoticeDismissed", "_agentConfigChanged", "setShowingFeedback", "feedbackChanged", "sendFeedbackTapped",
        "_feedbackUploadFinished", "reportCrashTapped", "_crashUploadFinished", "emailCrashTapped", "crashNoteChanged",
        "setStyle", "newNoteTapped", "openNoteTapped", "editNote", "deleteNoteTapped", "scratchpadFocusChanged",
        "openSettingsPaneTapped", "requestCaptureTapped", "dictateButtonMoved", "dictation", "settings", "history",
        "onboarding", "_hotkeyIntent", "_permissions", "_appActivated", "_learnedFromSetup", "_launchProbe",
        "_loginItemFinished", "noticeDismissed", "_crashMailFailed",
        "_scratchpadSaveDue"};
    static_assert(std::size(names) == std::variant_size_v<AppFeature::Action>);
    out << names[action.index()];
    std::visit(overloaded{
                   [&](const AppFeature::Dictation& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::Settings& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::Onboarding& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::HotkeyIntentReceived& a) { out << "(" << name(a.intent) << ")"; },
                   [&](const AppFeature::PermissionsReceived& a) { out << "(" << a.snapshot << ")"; },
                   [&](const AppFeature::LaunchProbe& a) { out << "(" << a.snapshot << ")"; },
                   [&](const AppFeature::FeedbackUploadFinished& a) {
                       out << "(" << (a.uploaded ? "true" : "false") << ", draft " << a.send << ")";
                   },
                   [&](const AppFeature::CrashUploadFinished& a) {
                       out << "(" << (a.uploaded ? "true" : "false") << ", draft " << a.send << ")";
                   },
                   [&](const AppFeature::AgentConfigChanged& a) {
                       out << "(" << a.config.dictionary.size() << " terms, " << a.config.rules.size() << " rules)";
                   },
                   [&](const auto&) {},
               },
               action);
    return out;
}

} // namespace orvane
