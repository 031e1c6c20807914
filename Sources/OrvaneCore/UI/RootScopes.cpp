#include "OrvaneCore/UI/RootScopes.hpp"

namespace orvane {

StoreOf<SettingsFeature::State, SettingsFeature::Action> settingsStore(const Store<AppFeature>& store)
{
    return store.scope<SettingsFeature>(&AppFeature::State::settings,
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

} // namespace orvane
