/*
 * Times four text passes over one fixed transcript with a list of 2000 terms: rule-based cleanup,
 * minimal cleanup, phonetic repair and inverse text normalization. Each benchmark builds its list
 * with dictionary() before its loop starts, so the timings cover the pass alone. The list comes
 * from a fixed seed, so the four passes and repeated runs work on the same terms and their times
 * can be compared.
 */
#include "ZuvavUde/InverseTextNormalizer.hpp"
#include "ZuvavUde/PhoneticRepair.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using orvane::InverseTextNormalizer;
using orvane::PhoneticRepair;
using orvane::SmartCleanup;

// A dictation into a coding agent: spoken separators, file names, sound-alike terms and filler.
const std::string transcript =
    "okay so um can you open the config dot yaml file and check whether the api underscore key is set "
    "then push it to get hub once the tests pass and uh make sure kafka is running before you start "
    "the worker also rename fetch user data to load user profile in src slash app dot ts and run "
    "kubectl get pods against the staging cluster I think the redis cache is stale so flush it and "
    "restart the nginx container then tail the logs in var slash log and tell me if the post gres "
    "migration finished without errors thanks";

// Terms of the shapes users keep: names, snake and camel case, dotted and dashed identifiers.
std::vector<std::string> dictionary(std::size_t count)
{
    // The table holds twenty entries to match the modulus in word(); the two must change together.
    const char* syllables[] = {"ka", "lo", "mi", "ren", "tor", "vex", "zu", "pa", "dri", "sol",
                               "nex", "qua", "bel", "fin", "gor", "hul", "jin", "wex", "yor", "cal"};
    // With the seed fixed, the same count gives the same list on each call. Changing the seed or
    // the order of the draws below changes the input being measured.
    std::mt19937 random(20261215);
    auto word = [&](int parts) {
        std::string w;
        for (int i = 0; i < parts; ++i)
            w += syllables[random() % 20];
        return w;
    };
    // Spoken forms of these six occur in the transcript, such as "get hub" for GitHub. They count
    // toward the total: 2000 means these and 1994 drawn terms, and a count below six still returns
    // six.
    std::vector<std::string> terms{"Kafka", "GitHub", "api_key", "config.yaml", "fetchUserData", "Redis"};
    while (terms.size() < count) {
        switch (random() % 5) {
        case 0:
            terms.push_back(word(2 + static_cast<int>(random() % 2)));
            // The syllables are lowercase ASCII, so this shift gives the capital: 'k' is 107, and
            // 107 - 97 + 65 is 75, 'K'.
            terms.back()[0] = static_cast<char>(terms.back()[0] - 'a' + 'A');
            break;
        case 1:
            terms.push_back(word(2) + "_" + word(2));
            break;
        case 2:
            terms.push_back(word(2) + "Service" + word(1));
            break;
        case 3:
            terms.push_back(word(1) + "-" + word(2));
            break;
        default:
            terms.push_back(word(2) + "." + word(1));
            break;
        }
    }
    return terms;
}

void ruleBasedCleanup(benchmark::State& state)
{
    const auto terms = dictionary(static_cast<std::size_t>(state.range(0)));
    // The result is unused, so DoNotOptimize keeps the call from being removed.
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartCleanup::ruleBasedCleanup(transcript, terms));
}
BENCHMARK(ruleBasedCleanup)->Arg(2000)->Unit(benchmark::kMillisecond);

void minimalCleanup(benchmark::State& state)
{
    const auto terms = dictionary(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartCleanup::minimalCleanup(transcript, terms));
}
BENCHMARK(minimalCleanup)->Arg(2000)->Unit(benchmark::kMillisecond);

void phoneticRepair(benchmark::State& state)
{
    const auto terms = dictionary(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PhoneticRepair::repair(transcript, terms));
}
BENCHMARK(phoneticRepair)->Arg(2000)->Unit(benchmark::kMillisecond);

void inverseTextNormalization(benchmark::State& state)
{
    const auto terms = dictionary(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(InverseTextNormalizer::normalize(transcript, terms));
}
BENCHMARK(inverseTextNormalization)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
