#pragma once

// The root store's children as stores of their own, for the views that show one child: each reads
// its child's state and sends its child's actions through the root's envelope; a child that shows
// records it does not own is lent them with its state.

#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/UI/Pages/Pages.hpp"
#include "OrvaneCore/UI/Settings/SettingsStores.hpp"
#include "Store/Store.hpp"

namespace orvane {

SettingsStore settingsStore(const Store<AppFeature>& store);
StoreOf<HistoryFeature::State, HistoryFeature::Action> historyStore(const Store<AppFeature>& store);
StoreOf<FeedbackFeature::State, FeedbackFeature::Action> feedbackStore(const Store<AppFeature>& store);
StoreOf<CrashNoticeFeature::State, CrashNoticeFeature::Action> crashNoticeStore(const Store<AppFeature>& store);
StoreOf<ScratchpadFeature::State, ScratchpadFeature::Action> scratchpadStore(const Store<AppFeature>& store);
StoreOf<TextRulesFeature::State, TextRulesFeature::Action> rulesStore(const Store<AppFeature>& store);
HomeStore homeStore(const Store<AppFeature>& store);
InsightsStore insightsStore(const Store<AppFeature>& store);
StyleStore styleStore(const Store<AppFeature>& store);

} // namespace orvane
