// The engine on a model of the real size (Qwen2.5-1.5B shapes, random 4-bit weights written to a
// temporary folder and removed at exit), against this machine's limits measured in the same run:
// copy bandwidth for decoding, OpenBLAS's sgemm for prompt prefill. Run by hand in a Release build.

#include "OrvaneLM/LanguageModel.hpp"
#include "OrvaneLM/ThreadPool.hpp"
#include "Support/ModelWriter.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvane::lm;

// A 20-word dictation and the answer a cleanup gives it.
const std::string dictation = "um so can you please send the quarterly report to sarah by friday and uh make sure the numbers are right";
const std::string answer = "Can you please send the quarterly report to Sarah by Friday and make sure the numbers are right?";

std::string systemPrompt()
{
    return orvane::SmartCleanup::systemPrompt({"Sarah", "kubectl"}, orvane::CleanupContext::prose);
}

std::string userPrompt() { return orvane::SmartCleanup::userPrompt(dictation); }

struct FullModel {
    orvane::lm::testing::TemporaryFolder folder;
    std::shared_ptr<LanguageModel> model;

    FullModel()
    {
        orvane::lm::testing::writeRandomModel(folder.path(), {}, {systemPrompt(), userPrompt(), answer, "system user assistant"});
        auto loaded = LanguageModel::load(folder.path());
        if (!loaded) throw std::runtime_error(loaded.error());
        model = loaded.value();
    }
};

FullModel& fullModel()
{
    static FullModel model;
    return model;
}

double residentMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
}

void BM_CopyBandwidth(benchmark::State& state)
{
    const std::size_t bytes = std::size_t{1} << 30;
    std::vector<char> from(bytes, 1), to(bytes, 0);
    auto& pool = ThreadPool::shared();
    for (auto _ : state) {
        pool.parallelFor(static_cast<std::int64_t>(bytes >> 20), 1, [&](std::int64_t begin, std::int64_t end) {
            std::memcpy(to.data() + (begin << 20), from.data() + (begin << 20), static_cast<std::size_t>(end - begin) << 20);
        });
        benchmark::ClobberMemory();
    }
    // Bytes read plus bytes written, as a copy benchmark counts them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CopyBandwidth)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

void BM_SgemmPeak(benchmark::State& state)
{
    const int n = 2048;
    // The peak is OpenBLAS's own, with a thread per processor; the engine runs it one thread per worker.
    const int saved = openblas_get_num_threads();
    openblas_set_num_threads(ThreadPool::processorCount());
    std::vector<float> a(static_cast<std::size_t>(n) * n, 0.5f), b(a.size(), 0.25f), c(a.size());
    for (auto _ : state) {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, n, n, n, 1.0f, a.data(), n, b.data(), n, 0.0f, c.data(), n);
        benchmark::DoNotOptimize(c.data());
    }
    openblas_set_num_threads(saved);
    state.counters["GFLOPS"] = benchmark::Counter(2.0 * n * n * n * static_cast<double>(state.iterations()) / 1e9,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SgemmPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

std::vector<int> promptOf(int count)
{
    std::vector<int> tokens;
    for (int i = 0; tokens.size() < static_cast<std::size_t>(count); ++i) tokens.push_back((i * 7919) % 150000);
    return tokens;
}

void BM_Decode(benchmark::State& state)
{
    auto& model = *fullModel().model;
    auto prompt = promptOf(150);
    auto cache = model.model().makeCache(2048);
    std::vector<float> logits;
    if (model.model().forward(prompt, cache, logits, {})) state.SkipWithError("prefill failed");
    for (auto _ : state) {
        int token = greedyToken(logits);
        if (model.model().forward(std::span<const int>(&token, 1), cache, logits, {})) state.SkipWithError("decode failed");
        if (cache.length >= 2000) cache.length = 150;
    }
    state.counters["GB/s of weights"] = benchmark::Counter(static_cast<double>(model.model().decodeBytes()) *
                                                               static_cast<double>(state.iterations()) / 1e9,
                                                           benchmark::Counter::kIsRate);
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3)->Repetitions(5)->ReportAggregatesOnly();

void BM_Prefill300(benchmark::State& state)
{
    auto& model = *fullModel().model;
    const auto& config = model.config();
    auto prompt = promptOf(300);
    std::vector<float> logits;
    for (auto _ : state) {
        auto cache = model.model().makeCache(301);
        if (model.model().forward(prompt, cache, logits, {})) state.SkipWithError("prefill failed");
    }
    // Matrix products of the layers for every token, attention over the causal triangle, and the
    // output projection for the last token.
    const double h = config.hiddenSize, kv = config.keyValueDim(), f = config.intermediateSize, t = 300;
    const double perToken = 2.0 * config.layerCount * (h * h * 2 + h * kv * 2 + 3 * h * f);
    const double attention = 2.0 * config.layerCount * 2 * h * t * (t + 1) / 2;
    const double flops = perToken * t + attention + 2.0 * config.vocabularySize * h;
    state.counters["GFLOPS"] = benchmark::Counter(flops * static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Prefill300)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

void BM_Cleanup20Words(benchmark::State& state)
{
    auto& model = *fullModel().model;
    // Random weights never choose to stop, so the answer is held to the length a real one has.
    const int answerTokens = static_cast<int>(model.tokenizer().encode(answer).size()) + 1;
    const std::vector<ChatMessage> messages = {{"system", systemPrompt()}, {"user", userPrompt()}};
    int promptTokens = 0;
    for (auto _ : state) {
        auto generation = model.generate(messages, {.maxTokens = answerTokens}, {});
        if (!generation) state.SkipWithError(generation.error().c_str());
        else promptTokens = generation->promptTokens;
    }
    const double budget = std::min(5000.0, 1200.0 + 15.0 * static_cast<double>(dictation.size()));
    state.counters["budget ms"] = budget;
    state.counters["prompt tokens"] = promptTokens;
    state.counters["answer tokens"] = answerTokens;
    state.counters["VmRSS MB"] = residentMegabytes("VmRSS:");
    state.counters["VmHWM MB"] = residentMegabytes("VmHWM:");
}
BENCHMARK(BM_Cleanup20Words)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

} // namespace
