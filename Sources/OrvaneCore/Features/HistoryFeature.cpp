/*
 * Reduces the dictation history: a finished dictation goes in at the front, the tail is trimmed to
 * maxRecords, and the resulting list is handed to a save effect. Loading and copying save nothing.
 */
#include "OrvaneCore/Features/HistoryFeature.hpp"

#include "OrvaneCore/Clients/PasteboardClient.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/SaveRecordEffect.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/Store.hpp"
#include "Store/UuidGenerator.hpp"

namespace orvane {

namespace {

using Action = HistoryFeature::Action;

Effect<Action> save(const HistoryFeature::State& state)
{
    return saveRecordEffect<Action, HistoryPersistence>(state.records.elements());
}

} // namespace

Effect<Action> HistoryFeature::reduce(State& state, const Action& action)
{
    return std::visit(
        overloaded{
            [&](const Loaded& loaded) {
                state = State::loaded(loaded.records);
                return Effect<Action>::none();
            },
            [&](const Recorded& recorded) {
                // The id and date come from injected generators at the moment of reduction, not
                // from the action.
                DictationRecord record{
                    .id = dependency<UuidGenerator>()(),
                    .text = recorded.text,
                    .date = dependency<DateGenerator>()(),
                    .appName = recorded.appName,
                    .bundleID = recorded.bundleID,
                    .delivery = recorded.delivery,
                };
                state.records.insert(std::move(record), 0);
                // The oldest records sit at the end, so they go first. It is a loop because a
                // loaded list is not trimmed: 53 loaded records become 54 here, and four are
                // removed.
                while (state.records.size() > maxRecords)
                    state.records.removeAt(state.records.size() - 1);
                return save(state);
            },
            [&](const CopyTapped& tapped) {
                const auto* record = state.records.find(tapped.id);
                if (!record)
                    return Effect<Action>::none();
                // The text is copied into the effect because the record pointer refers into the
                // state, which may change before the effect runs.
                return Effect<Action>::run(
                    [text = record->text](Send<Action>) { dependency<PasteboardClient>().copy(text); });
            },
            [&](const ClearTapped&) {
                state.records.removeAll();
                return save(state);
            },
        },
        action);
}

} // namespace orvane
