// The root's printed forms (test failures and logs; never dictated text).

#include "OrvaneCore/Features/RootFeatureParts.hpp"

#include "Store/Store.hpp"

#include <cstdio>

namespace orvane {

// Gives the status as fixed text. The view points at string literals, so it stays valid after the
// call. The switch has no default, which lets a compiler warn when a new enumerator lacks a case.
std::string_view rawValue(AppFeature::MenuStatus status)
{
    switch (status) {
    case AppFeature::MenuStatus::idle: return "idle";
    case AppFeature::MenuStatus::listening: return "listening";
    case AppFeature::MenuStatus::degraded: return "degraded";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "degraded";
}

std::ostream& operator<<(std::ostream& out, AppFeature::MenuStatus status) { return out << rawValue(status); }

// Prints collections as sizes, so a history of two records shows as "history 2" and none of their
// text. The dictation, permissions, onboarding, crash notice and feedback parts print through
// their own operators, which decide what they reveal.
std::ostream& operator<<(std::ostream& out, const AppFeature::State& state)
{
    out << "AppFeature.State(" << state.dictation << ", history " << state.history.records.size() << ", rules "
        << state.textRules.rules.size() << ", styles " << state.settings.settings.styleRules.overrides.size() << ", notes "
        << state.scratchpad.scratchpad.notes.size() << ", learned " << state.learnedTerms.termCount() << ", usage days "
        << state.usageStats.days.size() << ", memory " << state.insertionMemory.axWorks.size() << ", "
        << state.permissions << ", menu " << state.menuStatus();
    // Without a setup in progress the part is left out entirely, not printed as empty.
    if (state.onboarding)
        out << ", " << *state.onboarding;
    out << ", crash notice " << state.crashNotice;
    out << ", feedback " << state.feedback;
    // Unlike the collections, the notice is printed word for word.
    if (state.notice)
        out << ", notice \"" << *state.notice << "\"";
    out << ", hints shown " << state.settings.settings.menuBarHintsShown
        << (state.showingMenuBarHint ? " (showing)" : "") << (state.showingSettings ? ", settings" : "")
        << ")";
    return out;
}

// Writes the action's name, found by its variant index, then a payload in parentheses for the
// types that have a case below.
std::ostream& operator<<(std::ostream& out, const AppFeature::Action& action)
{
    // The order must match the alternatives of the variant. The assert checks only the count, so
    // two swapped names would still compile and print the wrong label.
    static const char* const names[] = {
        "task", "menuOpened", "startListeningTapped", "stopListeningTapped", "setUpPermissionsTapped",
        "replayOnboardingTapped", "firstUseConsumed", "setShowingSettings", "windowClosed", "menuBarHintDismissed",
        "_agentConfigChanged", "openSettingsPaneTapped", "requestCaptureTapped", "dictateButtonMoved", "dictation",
        "settings", "history", "onboarding", "feedback", "scratchpad", "rules", "style", "crashNotice",
        "_hotkeyIntent", "_permissions", "_appActivated", "_learnedFromSetup", "_launchProbe", "_loginItemFinished",
        "noticeDismissed", "_launched"};
    static_assert(std::size(names) == std::variant_size_v<AppFeature::Action>);
    out << names[action.index()];
    // The named cases win over the generic last one, which prints nothing. A History action lands
    // there, so its payload stays out of the output; a new action type does too until it gets a
    // case.
    std::visit(overloaded{
                   [&](const AppFeature::Dictation& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::Settings& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::Onboarding& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::HotkeyIntentReceived& a) { out << "(" << name(a.intent) << ")"; },
                   [&](const AppFeature::PermissionsReceived& a) {
                       out << "(" << a.snapshot << (a.keyJustStarted ? ", key just started" : "") << ")";
                   },
                   [&](const AppFeature::LaunchProbe& a) { out << "(" << a.snapshot << ")"; },
                   [&](const AppFeature::Launched& a) {
                       out << "(" << a.permissions << ", history " << a.history.size() << ", rules "
                           << a.textRules.rules.size() << (a.lastCrash ? ", crashed" : "") << ")";
                   },
                   [&](const AppFeature::Feedback& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::Scratchpad& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::Rules& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::Style& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::CrashNotice& a) { out << "(" << a.action << ")"; },
                   [&](const AppFeature::AgentConfigChanged& a) {
                       // Twelve terms and three rules print as "(12 terms, 3 rules)".
                       out << "(" << a.config.dictionary.size() << " terms, " << a.config.rules.size() << " rules)";
                   },
                   [&](const auto&) {},
               },
               action);
    return out;
}

} // namespace orvane
