// The delay from the end of audio to the final text with contextual lists of 0, 4, 30 and 300
// terms, the lists kept from one dictation to the next or changed each time: by known words (the
// contextual model is swapped) or by a new word (the search is rebuilt when the dictation starts,
// while its audio waits), and the domain kept or changed between prose and coding each time (the
// domain model's share is changed). Audio arrives at real-time pace.
//
// The decoder's processor time per second of audio, with and without the domain model, beside
// pocketsphinx's own batch decoder on the same audio (pocketsphinx_batch, from Debian's
// pocketsphinx package, when it is installed), both with the flat second pass off.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "ContextualTerms.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"
#include "Recognise.hpp"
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

// `change` 1 swaps in words the recogniser knows, as text read off the screen mostly is; 2 adds
// a word no dictionary has, which makes the search be rebuilt.
std::vector<std::string> contextFor(std::int64_t terms, std::int64_t change, std::size_t round)
{
    if (terms == 0) return {};
    std::vector<std::string> list;
    if (terms == 4) {
        list = {"Orvane", "Kubernetes", "staging", "deploy"};
    } else {
        list = testing::everyKindOfContextualTerm();
        list.resize(static_cast<std::size_t>(terms));
    }
    static const std::vector<std::string> known = {"river", "window", "garden", "yellow", "market", "winter", "doctor"};
    const std::string letter(1, static_cast<char>('a' + round % 26));
    if (change == 1) list.push_back(known[round % known.size()] + " " + known[(round / known.size() + 1) % known.size()]);
    if (change == 2) list.push_back("roundword" + letter + std::string(1, static_cast<char>('a' + round / 26 % 26)));
    return list;
}

// Seconds from endAudio() to the final result; nothing on a failure or after 60 s without one.
std::optional<double> endOfAudioToFinal(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                        const std::vector<std::string>& context, SpeechDomain domain)
{
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::chrono::steady_clock::time_point> finished;
    bool failed = false;
    auto task = recognizer.startTask(context, domain, [&](const auto& result, const auto&) {
        if (result && !result->isFinal) return;
        std::lock_guard lock(mutex);
        finished = std::chrono::steady_clock::now();
        failed = !result;
        done.notify_all();
    });
    constexpr std::size_t chunk = 1024;   // 64 ms of audio, sent as it would be recorded
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < samples.size(); i += chunk) {
        task->append(samples.data() + i, std::min(chunk, samples.size() - i));
        std::this_thread::sleep_until(start + std::chrono::microseconds(64000 * (i / chunk + 1)));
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
    const std::int64_t change = state.range(1);
    const bool alternate = state.range(2) != 0;
    auto domainOf = [&](std::size_t dictation) {
        return alternate && dictation % 2 == 1 ? SpeechDomain::prose : SpeechDomain::coding;
    };
    PocketSphinxEngine engine;
    auto recognizer = engine.recognizer("en-US");
    std::size_t round = 0;
    // Loads the model and the list.
    if (!endOfAudioToFinal(*recognizer, samples, contextFor(terms, change, round), domainOf(round))) {
        state.SkipWithError("the recognition failed or timed out");
        return;
    }
    for (auto _ : state) {
        ++round;
        const auto elapsed = endOfAudioToFinal(*recognizer, samples, contextFor(terms, change, round), domainOf(round));
        if (!elapsed) {
            state.SkipWithError("the recognition failed or timed out");
            break;
        }
        state.SetIterationTime(*elapsed);
    }
}
BENCHMARK(BM_EndOfAudioToFinal)
    ->ArgNames({"terms", "change", "domains"})
    ->Args({0, 0, 0})
    ->Args({4, 0, 0})
    ->Args({30, 0, 0})
    ->Args({30, 1, 0})
    ->Args({30, 2, 0})
    ->Args({300, 0, 0})
    ->Args({300, 1, 0})
    ->Args({300, 2, 0})
    ->Args({0, 0, 1})
    ->Args({30, 0, 1})
    ->Args({30, 1, 1})
    ->Args({300, 0, 1})
    ->Args({300, 1, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor seconds per second of audio for the whole utterance at once: the recogniser's own
// thread is all this process runs meanwhile.
void BM_DecoderProcessorTime(benchmark::State& state)
{
    const auto& samples = shortUtterance();
    if (samples.empty()) {
        state.SkipWithError("flite and sox are needed");
        return;
    }
    PocketSphinxOptions options;
    options.domainModel = state.range(1) != 0;
    PocketSphinxEngine engine(options);
    auto recognizer = engine.recognizer("en-US");
    const auto context = contextFor(state.range(0), 0, 0);
    testing::recogniseAll(*recognizer, samples, context);   // loads the model and the list
    const double audioSeconds = static_cast<double>(samples.size()) / 16000.0;
    for (auto _ : state) {
        const double before = processSeconds();
        testing::recogniseAll(*recognizer, samples, context);
        state.SetIterationTime((processSeconds() - before) / audioSeconds);
    }
}
BENCHMARK(BM_DecoderProcessorTime)
    ->ArgNames({"terms", "domain"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({300, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The batch decoder's processor seconds for a list of the same utterance `count` times.
std::optional<double> batchSeconds(const std::filesystem::path& folder, int count)
{
    {
        std::ofstream list(folder / "list");
        for (int i = 0; i < count; ++i) list << "utterance\n";
    }
    const std::string model = "/usr/share/pocketsphinx/model/en-us";
    std::vector<std::string> args = {"pocketsphinx_batch", "-adcin", "yes", "-cepdir", folder.string(), "-cepext", ".raw",
                                     "-ctl", (folder / "list").string(), "-hmm", model + "/en-us", "-lm",
                                     model + "/en-us.lm.bin", "-dict", model + "/cmudict-en-us.dict", "-fwdflat", "no",
                                     "-hyp", (folder / "hyp").string(), "-logfn", "/dev/null"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The same measure for pocketsphinx_batch: one run decodes the utterance once, one eleven times,
// and the difference leaves ten decodings without the model loading.
void BM_BatchDecoderProcessorTime(benchmark::State& state)
{
    const auto& samples = shortUtterance();
    testing::ScratchFolder folder;
    if (samples.empty() || folder.path.empty()) {
        state.SkipWithError("flite and sox are needed");
        return;
    }
    {
        std::ofstream raw(folder.path / "utterance.raw", std::ios::binary);
        for (float v : samples) {
            const auto sample = static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            raw.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    const double audioSeconds = static_cast<double>(samples.size()) / 16000.0;
    for (auto _ : state) {
        const auto once = batchSeconds(folder.path, 1);
        const auto eleven = batchSeconds(folder.path, 11);
        if (!once || !eleven) {
            state.SkipWithError("pocketsphinx_batch (Debian's pocketsphinx package) is not installed");
            break;
        }
        state.SetIterationTime((*eleven - *once) / 10 / audioSeconds);
    }
}
BENCHMARK(BM_BatchDecoderProcessorTime)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
