// The delay from the end of audio to the final text with contextual lists of 0, 4 and 300 terms,
// the lists kept from one dictation to the next or changed each time (the search is then rebuilt
// when the dictation starts, while its audio waits). Audio arrives at four times real time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ContextualTerms.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"
#include "SynthesizedSpeech.hpp"

namespace orvane {
namespace {

using Seconds = std::chrono::duration<double>;

const std::vector<float>& shortUtterance()
{
    static const std::vector<float> samples = [] {
        auto speech = testing::synthesizeSpeech("build the docker image and push it to github, then run main dot py with dash dash verbose");
        return speech ? testing::toFloat(*speech) : std::vector<float>{};
    }();
    return samples;
}

std::vector<std::string> contextFor(std::int64_t terms, std::size_t round)
{
    if (terms == 0) return {};
    if (terms == 4) return {"Orvane", "Kubernetes", "staging", "deploy"};
    auto list = testing::everyKindOfContextualTerm();
    list.resize(static_cast<std::size_t>(terms));
    list.push_back("roundword" + std::string(1, static_cast<char>('a' + round % 26)));
    return list;
}

// Seconds from endAudio() to the final result; nothing on a failure or after 60 s without one.
std::optional<double> endOfAudioToFinal(SpeechRecognizer& recognizer, const std::vector<float>& samples, const std::vector<std::string>& context)
{
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::chrono::steady_clock::time_point> finished;
    bool failed = false;
    auto task = recognizer.startTask(context, [&](const auto& result, const auto&) {
        if (result && !result->isFinal) return;
        std::lock_guard lock(mutex);
        finished = std::chrono::steady_clock::now();
        failed = !result;
        done.notify_all();
    });
    constexpr std::size_t chunk = 1024;   // 64 ms of audio, sent every 16 ms
    for (std::size_t i = 0; i < samples.size(); i += chunk) {
        task->append(samples.data() + i, std::min(chunk, samples.size() - i));
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const auto end = std::chrono::steady_clock::now();
    task->endAudio();
    std::unique_lock lock(mutex);
    done.wait_for(lock, std::chrono::seconds(60), [&] { return finished.has_value(); });
    if (!finished || failed)
        return std::nullopt;
    return Seconds(*finished - end).count();
}

void BM_EndOfAudioToFinal(benchmark::State& state)
{
    const auto& samples = shortUtterance();
    if (samples.empty()) {
        state.SkipWithError("flite and sox are needed");
        return;
    }
    const std::int64_t terms = state.range(0);
    const bool changing = state.range(1) != 0;
    PocketSphinxEngine engine;
    auto recognizer = engine.recognizer("en-US");
    std::size_t round = 0;
    if (!endOfAudioToFinal(*recognizer, samples, contextFor(terms, round))) {   // loads the model and the list
        state.SkipWithError("the recognition failed or timed out");
        return;
    }
    for (auto _ : state) {
        if (changing) ++round;
        const auto elapsed = endOfAudioToFinal(*recognizer, samples, contextFor(terms, round));
        if (!elapsed) {
            state.SkipWithError("the recognition failed or timed out");
            break;
        }
        state.SetIterationTime(*elapsed);
    }
}
BENCHMARK(BM_EndOfAudioToFinal)
    ->ArgNames({"terms", "changing"})
    ->Args({0, 0})
    ->Args({4, 0})
    ->Args({300, 0})
    ->Args({300, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
