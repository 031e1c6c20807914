#pragma once

// The root store's children as stores of their own, for the views that show one child: each reads
// its child's state and sends its child's actions through the root's envelope.

#include "OrvaneCore/Features/RootFeature.hpp"
#include "Store/Store.hpp"

namespace orvane {

StoreOf<SettingsFeature::State, SettingsFeature::Action> settingsStore(const Store<AppFeature>& store);
StoreOf<HistoryFeature::State, HistoryFeature::Action> historyStore(const Store<AppFeature>& store);
StoreOf<FeedbackFeature::State, FeedbackFeature::Action> feedbackStore(const Store<AppFeature>& store);
StoreOf<CrashNoticeFeature::State, CrashNoticeFeature::Action> crashNoticeStore(const Store<AppFeature>& store);
StoreOf<ScratchpadFeature::State, ScratchpadFeature::Action> scratchpadStore(const Store<AppFeature>& store);
StoreOf<TextRulesFeature::State, TextRulesFeature::Action> rulesStore(const Store<AppFeature>& store);

} // namespace orvane
