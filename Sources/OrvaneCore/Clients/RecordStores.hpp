#pragma once

// The seven stores of the product folder, one record each.

#include "InsertionKit/InsertionMemory.hpp"
#include "OrvaneCore/Clients/RecordStoreClient.hpp"
#include "OrvaneCore/Models/DictationRecord.hpp"
#include "OrvaneCore/Models/LearnedTerms.hpp"
#include "OrvaneCore/Models/OrvaneSettings.hpp"
#include "OrvaneCore/Models/Scratchpad.hpp"
#include "OrvaneCore/Models/TextRules.hpp"
#include "OrvaneCore/Models/UsageStats.hpp"

#include <vector>

namespace orvane {

using SettingsPersistence = RecordStoreClient<OrvaneSettings, "SettingsPersistence", "settings.json">;
// Newest first; the file is a JSON array.
using HistoryPersistence = RecordStoreClient<std::vector<DictationRecord>, "HistoryPersistence", "history.json">;
using InsertionMemoryPersistence =
    RecordStoreClient<InsertionMemory, "InsertionMemoryPersistence", "insertion-memory-v2.json">;
using LearnedTermsStore = RecordStoreClient<LearnedTerms, "LearnedTermsStore", "learned-terms.json">;
using ScratchpadStore = RecordStoreClient<Scratchpad, "ScratchpadStore", "scratchpad.json">;
using TextRulesStore = RecordStoreClient<TextRules, "TextRulesStore", "text-rules.json">;
using UsageStatsStore = RecordStoreClient<UsageStats, "UsageStatsStore", "usage-stats.json">;

} // namespace orvane
