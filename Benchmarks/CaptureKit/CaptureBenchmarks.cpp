// Recognition speed on a synthesised utterance of about ten seconds, and the delay from stop to
// the final text through the whole capture engine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CaptureKit/CaptureEngine.hpp"
#include "Platform/Audio/FakeAudioInput.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"
#include "SynthesizedSpeech.hpp"

namespace orvane {
namespace {

using Seconds = std::chrono::duration<double>;

const std::vector<float>& utterance()
{
    static const std::vector<float> samples = [] {
        auto speech = testing::synthesizeSpeech(testing::benchmarkUtterance());
        return speech ? testing::toFloat(*speech) : std::vector<float>{};
    }();
    return samples;
}

const std::vector<std::string> contextualWords = {"Orvane", "Kubernetes", "staging", "deploy"};

std::optional<SpeechResult> recogniseAll(SpeechRecognizer& recognizer, const std::vector<float>& samples)
{
    std::mutex mutex;
    std::condition_variable done;
    std::optional<SpeechResult> final;
    auto task = recognizer.startTask(contextualWords, SpeechDomain::coding, [&](const auto& result, const auto&) {
        std::lock_guard lock(mutex);
        if (result && result->isFinal) {
            final = *result;
            done.notify_all();
        }
    });
    for (std::size_t i = 0; i < samples.size(); i += 1024) task->append(samples.data() + i, std::min<std::size_t>(1024, samples.size() - i));
    task->endAudio();
    std::unique_lock lock(mutex);
    done.wait_for(lock, std::chrono::seconds(60), [&] { return final.has_value(); });
    return final;
}

void BM_RecognitionRealTimeFactor(benchmark::State& state)
{
    const auto& samples = utterance();
    if (samples.empty()) {
        state.SkipWithError("flite and sox are needed");
        return;
    }
    const double audioSeconds = static_cast<double>(samples.size()) / 16000.0;
    PocketSphinxOptions options;
    options.flatPass = state.range(0) != 0;
    PocketSphinxEngine engine(options);
    auto recognizer = engine.recognizer("en-US");
    recogniseAll(*recognizer, samples);   // loads the model and the contextual words
    double rtf = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto final = recogniseAll(*recognizer, samples);
        double elapsed = Seconds(std::chrono::steady_clock::now() - start).count();
        // A timeout or an empty result would be timed as if it were a recognition.
        if (!final || final->text.empty()) {
            state.SkipWithError(final ? "the recogniser heard nothing" : "no final result within 60 s");
            break;
        }
        state.SetIterationTime(elapsed);
        rtf = elapsed / audioSeconds;
    }
    state.counters["rtf"] = rtf;
    state.counters["audio_s"] = audioSeconds;
}
BENCHMARK(BM_RecognitionRealTimeFactor)->ArgName("flatPass")->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// flatPass 1 is the default: a second pass at the end of audio, more accurate and slower to finish.

// Audio arrives at four times real time (the recogniser keeps up either way); the clock runs from
// stop() to the final event.
void BM_StopToFinal(benchmark::State& state)
{
    const auto& samples = utterance();
    if (samples.empty()) {
        state.SkipWithError("flite and sox are needed");
        return;
    }
    auto audio = std::make_shared<FakeAudioInput>();
    audio->setFormat({16000, 1});
    PocketSphinxOptions options;
    options.flatPass = state.range(0) != 0;
    auto engine = CaptureEngine::make(audio, std::make_shared<PocketSphinxEngine>(options), std::make_shared<LiveClock>(),
                                      std::make_shared<WorkerPool>());
    // The seconds from stop() to the final text; nothing when the capture came to no final.
    auto once = [&]() -> std::optional<double> {
        auto stream = engine->start("en-US", std::nullopt, contextualWords);
        for (int i = 0; i < 5000 && !audio->isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (std::size_t i = 0; i < samples.size(); i += 1024) {
            audio->deliver(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(i),
                                              samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), i + 1024))));
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        auto start = std::chrono::steady_clock::now();
        engine->stop();
        while (auto event = stream.next()) {
            if (event->resolves()) {
                if (!event->is<CaptureEvent::Final>())
                    return std::nullopt;
                return Seconds(std::chrono::steady_clock::now() - start).count();
            }
        }
        return std::nullopt;
    };
    if (!once()) {   // loads the model
        state.SkipWithError("the capture came to no final text");
        return;
    }
    for (auto _ : state) {
        const auto elapsed = once();
        if (!elapsed) {
            state.SkipWithError("the capture came to no final text");
            break;
        }
        state.SetIterationTime(*elapsed);
    }
}
BENCHMARK(BM_StopToFinal)->ArgName("flatPass")->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
