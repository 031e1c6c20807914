#include "OrvaneCore/Models/RecognitionBias.hpp"
#include "OrvaneCore/Models/TextRules.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace orvane {
namespace {

// A made-up word from a fixed seed: letters only, 3 to 9 of them.
std::string word(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(3, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string w;
    for (int i = length(random); i > 0; --i)
        w.push_back(static_cast<char>(letter(random)));
    return w;
}

// 500 rules (a fifth of them snippets, some with punctuation) over a 1,000-word dictation in
// which about one word in twenty is some rule's trigger; ASCII text, or text with one accent.
void textRulesApply(benchmark::State& state)
{
    const bool unicode = state.range(0) != 0;
    std::mt19937 random(42);
    TextRules rules;
    std::vector<std::string> triggers;
    for (int i = 0; i < 500; ++i) {
        std::string trigger = word(random);
        if (i % 25 == 0)
            trigger += ".js";
        triggers.push_back(trigger);
        rules.rules.push_back(TextRule{Uuid::random(), i % 5 == 0 ? TextRule::Kind::snippet : TextRule::Kind::transform,
                                       trigger, "Replaced" + std::to_string(i), true});
    }
    std::string text;
    std::uniform_int_distribution<int> pick(0, 499);
    for (int i = 0; i < 1000; ++i) {
        text += i % 20 == 0 ? triggers[static_cast<std::size_t>(pick(random))] : word(random);
        text += i % 15 == 14 ? ". " : " ";
    }
    // Any non-ASCII character sends every rule through ICU case folding and regular expressions.
    if (unicode)
        text += "café";
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.apply(text));
}
BENCHMARK(textRulesApply)->ArgName("unicode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// A 2,000-term bias list: dictionary, learned terms and packs overlapping by a quarter.
void recognitionBiasMerge(benchmark::State& state)
{
    std::mt19937 random(7);
    std::vector<std::string> pool;
    for (int i = 0; i < 1500; ++i)
        pool.push_back(word(random) + std::to_string(i));
    std::vector<std::string> dictionary(pool.begin(), pool.begin() + 700);
    std::vector<std::string> learned(pool.begin() + 500, pool.begin() + 1200);
    std::vector<std::string> context(pool.begin() + 1000, pool.end());
    for (int i = 0; i < 100; ++i)
        context.push_back(pool[static_cast<std::size_t>(i)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(RecognitionBias::merge(dictionary, learned, context));
}
BENCHMARK(recognitionBiasMerge)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
} // namespace orvane
