/*
 * Measures how fast TechnicalTokenClassifier::tokens scans two kinds of text, one long unbroken
 * word and repeated shell commands. Both inputs are built before classify() starts its timed loop.
 * Each runs at 10000 and 100000 bytes, so a cost that grows faster than the length shows as a
 * lower byte rate at the larger size.
 */
#include "ZuvavUde/TechnicalTokenClassifier.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using orvane::TechnicalTokenClassifier;

// One word of the given length with no separator in it, as a pasted blob in shell history is.
std::string word(std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += "abcdefghij-klm.nop~qrst";
    // Whole 23-character pieces overshoot, so the tail is cut: 10000 takes 435 pieces, 10005
    // characters, and loses five.
    text.resize(length);
    return text;
}

// Shell history of about the given length: commands, flags, paths and identifiers.
std::string history(std::size_t length)
{
    const char* lines[] = {
        "git commit --amend -m \"fix fetchUserData in src/api/client.ts\"\n",
        "kubectl get pods -n staging --output=wide\n",
        "python3 scripts/migrate_db.py --dry-run DATABASE_URL=postgres://db/main\n",
        "cd ~/src/orvane && cmake --build build/asan -j3 --target BaseTests\n",
        "echo QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo= | base64 -d > /tmp/x.bin\n",
    };
    std::string text;
    // Lines are added whole, so the text can exceed the length by less than one line.
    for (std::size_t i = 0; text.size() < length; ++i)
        text += lines[i % std::size(lines)];
    return text;
}

void classify(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TechnicalTokenClassifier::tokens(text));
    // The real text size is used, not the requested one, which keeps the rate right when history()
    // overshoots.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void classifyAWord(benchmark::State& state) { classify(state, word(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(classifyAWord)->ArgName("bytes")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void classifyShellHistory(benchmark::State& state) { classify(state, history(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(classifyShellHistory)->ArgName("bytes")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
