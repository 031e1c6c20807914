/*
 * Narrows the root store to one child for the views that show it. A member pointer or function
 * picks the child's state out of AppFeature::State, and the last lambda wraps each child action in
 * the AppFeature case that carries it, so whatever a view sends arrives at the root. Stores that
 * lend extra records take a middle function that gathers them from the same root state.
 */
#include "OrvaneCore/UI/RootScopes.hpp"

namespace orvane {

SettingsStore settingsStore(const Store<AppFeature>& store)
{
    // The learned terms and permissions lie beside the settings in the root state, not inside
    // them, so they are lent as Records; the settings tabs reach them through reads().
    return store.scope<SettingsFeature>(
        &AppFeature::State::settings,
        [](const AppFeature::State& state) { return SettingsFeature::Records{state.learnedTerms, state.permissions}; },
        [](SettingsFeature::Action action) { return AppFeature::Settings{std::move(action)}; });
}

StoreOf<HistoryFeature::State, HistoryFeature::Action> historyStore(const Store<AppFeature>& store)
{
    return store.scope<HistoryFeature>(&AppFeature::State::history,
                                       [](HistoryFeature::Action action) { return AppFeature::History{std::move(action)}; });
}

StoreOf<FeedbackFeature::State, FeedbackFeature::Action> feedbackStore(const Store<AppFeature>& store)
{
    return store.scope<FeedbackFeature>(&AppFeature::State::feedback,
                                        [](FeedbackFeature::Action action) { return AppFeature::Feedback{std::move(action)}; });
}

StoreOf<CrashNoticeFeature::State, CrashNoticeFeature::Action> crashNoticeStore(const Store<AppFeature>& store)
{
    return store.scope<CrashNoticeFeature>(
        &AppFeature::State::crashNotice,
        [](CrashNoticeFeature::Action action) { return AppFeature::CrashNotice{std::move(action)}; });
}

StoreOf<ScratchpadFeature::State, ScratchpadFeature::Action> scratchpadStore(const Store<AppFeature>& store)
{
    return store.scope<ScratchpadFeature>(
        &AppFeature::State::scratchpad,
        [](ScratchpadFeature::Action action) { return AppFeature::Scratchpad{std::move(action)}; });
}

StoreOf<TextRulesFeature::State, TextRulesFeature::Action> rulesStore(const Store<AppFeature>& store)
{
    return store.scope<TextRulesFeature>(&AppFeature::State::textRules,
                                         [](TextRulesFeature::Action action) { return AppFeature::Rules{std::move(action)}; });
}

HomeStore homeStore(const Store<AppFeature>& store)
{
    // Same state and same envelope as settingsStore; only the lent records differ. An action sent
    // from here is therefore handled exactly like one sent from the settings sheet.
    return store.scope<SettingsFeature>(
        &AppFeature::State::settings,
        [](const AppFeature::State& state) { return HomeReads{state.permissions, state.history, state.usageStats}; },
        [](SettingsFeature::Action action) { return AppFeature::Settings{std::move(action)}; });
}

InsightsStore insightsStore(const Store<AppFeature>& store)
{
    // Shares its state and envelope with historyStore and adds only the usage statistics.
    return store.scope<HistoryFeature>(
        &AppFeature::State::history, [](const AppFeature::State& state) { return InsightsReads{state.usageStats}; },
        [](HistoryFeature::Action action) { return AppFeature::History{std::move(action)}; });
}

StyleStore styleStore(const Store<AppFeature>& store)
{
    // The style rules sit inside the settings, two levels down, which one member pointer to the
    // root state can't reach. The return type must stay written out: without it the lambda would
    // return a copy of the rules instead of a reference into the state. Actions still travel in
    // the Style envelope, not the Settings one.
    return store.scope<StyleFeature>(
        [](const AppFeature::State& state) -> const StyleRules& { return state.settings.settings.styleRules; },
        [](const AppFeature::State& state) { return StyleReads{state.dictation.target, state.history}; },
        [](StyleFeature::Action action) { return AppFeature::Style{std::move(action)}; });
}

} // namespace orvane
