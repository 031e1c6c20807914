#pragma once

// The stores the settings views work on: the settings store, whose actions they send, and the history
// store for the history tab.

#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "Store/Store.hpp"

namespace orvane {

using SettingsStore = StoreOf<SettingsFeature::State, SettingsFeature::Action>;
using HistoryStore = StoreOf<HistoryFeature::State, HistoryFeature::Action>;

} // namespace orvane
