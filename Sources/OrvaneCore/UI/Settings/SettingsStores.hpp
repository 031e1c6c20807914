#pragma once

// The stores the settings views work on: the settings store, whose actions they send, lent the records
// the screens show (SettingsFeature::Records), and the history store for the history tab.

#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "Store/Store.hpp"

namespace orvane {

// The settings child's own state, for a view that shows nothing the root lends (the shortcut card).
using SettingsChildStore = StoreOf<SettingsFeature::State, SettingsFeature::Action>;
using SettingsStore = LendingStoreOf<SettingsFeature::State, SettingsFeature::Action, SettingsFeature::Records>;
using HistoryStore = StoreOf<HistoryFeature::State, HistoryFeature::Action>;

} // namespace orvane
