// Validation runs on every edit and on every delivery to the app; a configuration at the limits
// must validate well within 10 ms.

#include "OrvaneAgentConfig/AgentConfig.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += piece;
    return s;
}

// 2,000 terms and 500 rules, every replacement just under the length limit, built from `piece`.
AgentConfig configAtTheLimits(std::string_view piece)
{
    std::vector<std::string> dictionary;
    for (std::size_t i = 0; i < AgentConfig::maxDictionaryEntries; ++i)
        dictionary.push_back("  Term" + std::to_string(i) + std::string(piece) + " ");
    const std::string replacement = repeated(piece, AgentConfig::maxReplacementLength - 10);
    std::vector<AgentConfig::Rule> rules;
    for (std::size_t i = 0; i < AgentConfig::maxRules; ++i)
        rules.push_back({i % 2 ? "snippet" : "transform", " Trigger number " + std::to_string(i), replacement, true});
    return AgentConfig(1, std::move(dictionary), std::move(rules), repeated(piece, AgentConfig::maxStyleLength));
}

void validateAtTheLimits(benchmark::State& state, std::string_view piece)
{
    const AgentConfig config = configAtTheLimits(piece);
    for (auto _ : state) {
        auto result = config.validated();
        benchmark::DoNotOptimize(result);
    }
}

void decodeValidateEncode(benchmark::State& state)
{
    const std::string bytes = *configAtTheLimits("a").encoded();
    for (auto _ : state) {
        auto decoded = AgentConfig::decoded(bytes);
        auto result = std::get<AgentConfig>(decoded).validated();
        auto encoded = result.config.encoded();
        benchmark::DoNotOptimize(encoded);
    }
}

BENCHMARK_CAPTURE(validateAtTheLimits, ascii, "a")->Unit(benchmark::kMillisecond);
// Non-ASCII text takes the full Unicode path: grapheme counting, case mapping and composition.
BENCHMARK_CAPTURE(validateAtTheLimits, accented, "\xC3\xA9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(validateAtTheLimits, decomposedAccents, "e\xCC\x81")->Unit(benchmark::kMillisecond);
BENCHMARK(decodeValidateEncode)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
