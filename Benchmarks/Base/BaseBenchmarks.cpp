/*
 * Times three jobs of the base library on fixed inputs built before the clock starts: counting the
 * graphemes of a mixed-script paragraph, writing an array of records as compact JSON, and parsing
 * one object with a great many keys. Each benchmark hands its result to DoNotOptimize, so the
 * compiler can't drop the work, and reports bytes per second as well as time. Nine repetitions are
 * run and only their aggregates are shown, which evens out a single disturbed run.
 */
#include "Base/Date.hpp"
#include "Base/Json.hpp"
#include "Base/Text.hpp"
#include "Base/Uuid.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace orvane;

// A dictated paragraph of about 1 KB with accents, emoji and a ZWJ family.
std::string paragraph()
{
    std::string text;
    // The size is in bytes, not characters, and whole phrases are added, so the text ends somewhat
    // above 1000.
    while (text.size() < 1000)
        text += "run git commit -m caf\u00E9 fix in src/main.cpp \U0001F44D\U0001F3FD then \U0001F468\u200D\U0001F469\u200D\U0001F467 ok. ";
    return text;
}

void graphemeCountOfAParagraph(benchmark::State& state)
{
    const std::string text = paragraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(text::graphemeCount(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(graphemeCountOfAParagraph)->Repetitions(9)->ReportAggregatesOnly(true);

// A history file of 200 records, the size the stores write after every dictation.
Json history()
{
    Json records = Json::array();
    for (int i = 0; i < 200; ++i) {
        Json record;
        record["id"] = Uuid::random();
        record["date"] = Date(787593600.125 + i);
        record["text"] = "open ~/src/orvane/README.md and fix the caf\u00E9 typo";
        record["bundleID"] = "org.gnome.Terminal";
        record["wordCount"] = 9;
        record["duration"] = 2.5;
        records.push_back(std::move(record));
    }
    return records;
}

void dumpCompactOfAHistory(benchmark::State& state)
{
    const Json records = history();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = json::dumpCompact(records);
        // The records don't change, so the size from the last iteration holds for each of them.
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(dumpCompactOfAHistory)->Repetitions(9)->ReportAggregatesOnly(true);

// One object of 100,000 keys, as a store of learned terms or usage counts grown large would hold.
void parseAnObjectOf100000Keys(benchmark::State& state)
{
    std::string text = "{";
    // Only the first key goes without a leading comma: {"term0":0,"term1":1 and so on.
    for (int i = 0; i < 100000; ++i)
        text += (i ? ",\"term" : "\"term") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    for (auto _ : state) {
        auto value = json::parse(text);
        // Comparing the size also catches keys that were dropped or merged.
        if (!value || value->size() != 100000)
            state.SkipWithError("the object did not parse whole");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseAnObjectOf100000Keys)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
