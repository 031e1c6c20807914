// One finished dictation through the root: the history entry, usage, learned terms and insertion
// memory, with every save run, against a full history (50 entries) and 2,000 learned terms; and
// the root's step for an action that changes no record, against a settings record with a
// dictionary of 2,000 words.

#include "OrvaneCore/Features/RootFeature.hpp"

#include "OrvaneCore/Clients/RecordStores.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/MainQueue.hpp"
#include "Store/Store.hpp"
#include "Store/UuidGenerator.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace orvane {
namespace {

// Builds the records both benchmarks start from, already full, so that a new dictation has to be
// worked into large collections rather than empty ones.
AppFeature::State fullState()
{
    AppFeature::State state = AppFeature::initialState();
    std::vector<DictationRecord> records;
    // Dates run from 0 to 49000 in steps of 1000, all earlier than the fixed clock of the
    // dictation benchmark (86400 * 365 = 31536000), so no old entry can pass for the new one.
    for (int i = 0; i < 50; ++i)
        records.push_back(DictationRecord{Uuid::random(), "an earlier dictation number " + std::to_string(i),
                                          Date(1000.0 * i), "Text Editor", "org.gnome.TextEditor",
                                          DictationRecord::Delivery::axInsert});
    state.history = HistoryFeature::State::loaded(std::move(records));
    // Counts cycle through 1 to 9: term_0 gets 1, term_8 gets 9 and term_9 gets 1 again.
    for (int i = 0; i < 2000; ++i)
        state.learnedTerms.counts["term_" + std::to_string(i)] = 1 + i % 9;
    // Starts as false so that the true checked for after a dictation can only come from that
    // dictation.
    state.insertionMemory.axWorks["org.gnome.TextEditor"] = false;
    return state;
}

void BM_DictatedIntoRecords(benchmark::State& bench)
{
    auto values = DependencyValues::makeRoot(DependencyContext::test);
    values->set<HistoryPersistence>(memoryStoreClient<HistoryPersistence>());
    values->set<UsageStatsStore>(memoryStoreClient<UsageStatsStore>());
    values->set<LearnedTermsStore>(memoryStoreClient<LearnedTermsStore>());
    values->set<InsertionMemoryPersistence>(memoryStoreClient<InsertionMemoryPersistence>());
    values->set<DateGenerator>(DateGenerator::constant(Date(86400.0 * 365)));
    values->set<UuidGenerator>(UuidGenerator::incrementing());
    DependencyScope scope(values);

    const AppFeature::State initial = fullState();
    const AppFeature::Action dictated = AppFeature::Dictation{DictationFeature::Delegate{DictationFeature::Dictated{
        "run migrate_db against the staging cluster with --force and then open config/deploy.yaml",
        TargetApp{"org.gnome.TextEditor", "Text Editor", 4242, std::nullopt},
        InsertionOutcome::inserted(InsertionRoute::axInsert).learning(true)}}};

    // Each iteration gets its own queue and store, built off the clock from the same initial
    // state. With a store kept from the last iteration, the newest entry would already carry the
    // fixed date and the wait below could end before anything was recorded.
    for (auto _ : bench) {
        bench.PauseTiming();
        auto queue = std::make_shared<ManualMainQueue>();
        auto store = std::make_unique<Store<AppFeature>>(initial, queue);
        bench.ResumeTiming();

        store->send(dictated);
        // The history is full before and after, so its size alone proves nothing; the fixed date
        // on the front entry shows that the new one arrived. An empty queue with no running
        // effects means the saves have finished too, so their time is counted.
        const bool recorded = queue->runUntil([&] { return queue->isEmpty() && store->runningEffectCount() == 0 &&
                                     store->state().history.records.size() == HistoryFeature::maxRecords &&
                                     store->state().history.records.elements().front().date == Date(86400.0 * 365); },
                        std::chrono::seconds(5));

        bench.PauseTiming();
        const auto& axWorks = store->state().insertionMemory.axWorks;
        const auto learned = axWorks.find("org.gnome.TextEditor");
        if (!recorded || learned == axWorks.end() || learned->second != true) {
            bench.SkipWithError("the dictation was not recorded");
            break;
        }
        // Destroyed while the clock is stopped; left to the end of the loop body, the store's
        // teardown would run after ResumeTiming and be measured.
        store.reset();
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_DictatedIntoRecords)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Calls the reducer directly on one state that carries over between iterations. There is no store,
// so the returned effect is built and dropped but not run.
void BM_ActionLeavingTheRecordsAlone(benchmark::State& bench)
{
    auto values = DependencyValues::makeRoot(DependencyContext::test);
    DependencyScope scope(values);
    AppFeature::State state = fullState();
    for (int i = 0; i < 2000; ++i)
        state.settings.settings.voice.customDictionary.push_back("deployNode" + std::to_string(i));
    const AppFeature::Action action = AppFeature::FirstUseConsumed{};
    for (auto _ : bench) {
        auto effect = AppFeature::reduce(state, action);
        benchmark::DoNotOptimize(effect);
    }
}
BENCHMARK(BM_ActionLeavingTheRecordsAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace orvane
