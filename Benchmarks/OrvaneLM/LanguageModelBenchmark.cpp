// The engine on a model of the real size (Qwen2.5-1.5B shapes, random 4-bit weights written to a
// temporary folder and removed at exit), against this machine's limits measured in the same run:
// copy bandwidth for decoding, OpenBLAS's sgemm for prompt prefill. Run by hand in a Release build.

#include "OrvaneLM/LanguageModel.hpp"
#include "OrvaneLM/MappedFile.hpp"
#include "OrvaneLM/ThreadPool.hpp"
#include "OrvaneLM/WeightMatrix.hpp"
#include "Support/ModelWriter.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvane::lm;

// 20-word dictations and the answer a cleanup gives the first. Successive cleanups take
// different dictations, as a user's do, so that only the prompt's shared beginning can be reused.
const std::vector<std::string> dictations = {
    "um so can you please send the quarterly report to sarah by friday and uh make sure the numbers are right",
    "okay so the meeting with the design team moved to thursday at three so uh please tell everyone on the list",
    "i think we should uh push the release to next week because the tests on the build server keep failing again",
};
const std::string& dictation = dictations[0];
const std::string answer = "Can you please send the quarterly report to Sarah by Friday and make sure the numbers are right?";

std::string systemPrompt()
{
    return orvane::SmartCleanup::systemPrompt({"Sarah", "kubectl"}, orvane::CleanupContext::prose);
}

std::string userPrompt(const std::string& text = dictation) { return orvane::SmartCleanup::userPrompt(text); }

// The app's pool: one worker per physical core unless ORVANE_LM_THREADS says otherwise.
const std::shared_ptr<ThreadPool>& workers()
{
    static const auto pool = std::make_shared<ThreadPool>(ThreadPool::configuredSize("ORVANE_LM_THREADS"));
    return pool;
}

struct FullModel {
    orvane::lm::testing::TemporaryFolder folder;
    std::shared_ptr<LanguageModel> model;

    FullModel()
    {
        std::vector<std::string> texts = {systemPrompt(), answer, "system user assistant"};
        for (const auto& text : dictations) texts.push_back(userPrompt(text));
        orvane::lm::testing::writeRandomModel(folder.path(), {}, texts);
        auto loaded = LanguageModel::load(folder.path(), workers());
        if (!loaded) throw std::runtime_error(loaded.error());
        model = loaded.value();
    }
};

FullModel& fullModel()
{
    static FullModel model;
    return model;
}

// A cleanup pack's rank-8 adapter over every linear layer of every layer, the most a pack can
// target, applied to the shared model for the benchmarks registered last.
LanguageModel& adaptedModel()
{
    static LanguageModel& model = [] () -> LanguageModel& {
        auto& full = fullModel();
        const auto& config = full.model->config();
        const int hidden = config.hiddenSize, kv = config.keyValueDim(), inter = config.intermediateSize;
        std::vector<orvane::lm::testing::AdapterTarget> targets;
        for (int l = 0; l < config.layerCount; ++l) {
            const std::string p = "model.layers." + std::to_string(l) + ".";
            targets.push_back({p + "self_attn.q_proj", hidden, hidden});
            targets.push_back({p + "self_attn.k_proj", hidden, kv});
            targets.push_back({p + "self_attn.v_proj", hidden, kv});
            targets.push_back({p + "self_attn.o_proj", hidden, hidden});
            targets.push_back({p + "mlp.gate_proj", hidden, inter});
            targets.push_back({p + "mlp.up_proj", hidden, inter});
            targets.push_back({p + "mlp.down_proj", inter, hidden});
        }
        const auto folder = full.folder.path() / "cleanup-en";
        std::filesystem::create_directories(folder);
        orvane::lm::testing::ReferenceWeights unused;
        orvane::lm::testing::writeAdapter(folder / "adapters.safetensors", targets, LanguageModel::adapterRank, 11, unused,
                                          DType::bf16);
        if (auto error = full.model->applyAdapter(folder)) throw std::runtime_error(error->message);
        return *full.model;
    }();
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
    auto& pool = *workers();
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

void decode(benchmark::State& state, LanguageModel& model)
{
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

// The kernel path the benchmark's argument names, or nothing when the processor lacks it, which skips the run.
std::optional<KernelPath> argumentPath(benchmark::State& state)
{
    const auto path = static_cast<KernelPath>(state.range(0));
    if (kernelPathSupported(path)) return path;
    state.SkipWithError((std::string("no ") + kernelPathName(path)).c_str());
    return std::nullopt;
}

// On each vector path, so that a run with --benchmark_enable_random_interleaving=true compares
// them under the same load.
void BM_Decode(benchmark::State& state)
{
    const auto path = argumentPath(state);
    if (!path) return;
    KernelPathScope scope(*path);
    decode(state, *fullModel().model);
}
BENCHMARK(BM_Decode)->ArgName("path")->Arg(static_cast<int>(KernelPath::avx2))->Arg(static_cast<int>(KernelPath::avx512))->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3)->Repetitions(5)->ReportAggregatesOnly();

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

// One cleanup as the runner asks for it. Warm, the model has cleaned another dictation before,
// so the system text's keys and values are cached; cold, the whole prompt runs.
void cleanup(benchmark::State& state, LanguageModel& model)
{
    const bool warm = state.range(0) != 0;
    // Random weights never choose to stop, so the answer is held to the length a real one has.
    const int answerTokens = static_cast<int>(model.tokenizer().encode(answer).size()) + 1;
    auto messages = [](std::size_t i) {
        return std::vector<ChatMessage>{{"system", systemPrompt()}, {"user", userPrompt(dictations[i % dictations.size()])}};
    };
    const GenerationParameters parameters{.maxTokens = answerTokens, .reusePrompt = warm};
    std::size_t call = 0;
    if (warm) (void)model.generate(messages(call++), parameters, {});
    int promptTokens = 0, ranTokens = 0;
    double characters = 0;
    for (auto _ : state) {
        auto generation = model.generate(messages(call), parameters, {});
        characters += static_cast<double>(dictations[call % dictations.size()].size());
        ++call;
        if (!generation) {
            state.SkipWithError(generation.error().c_str());
            break;
        }
        promptTokens = generation->promptTokens;
        ranTokens = generation->promptTokens - generation->reusedPromptTokens;
    }
    const double budget = std::min(5000.0, 1200.0 + 15.0 * characters / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
    state.counters["budget ms"] = budget;
    state.counters["prompt tokens"] = promptTokens;
    state.counters["prompt tokens run"] = ranTokens;
    state.counters["answer tokens"] = answerTokens;
    state.counters["VmRSS MB"] = residentMegabytes("VmRSS:");
    state.counters["VmHWM MB"] = residentMegabytes("VmHWM:");
}

void BM_Cleanup20Words(benchmark::State& state) { cleanup(state, *fullModel().model); }
BENCHMARK(BM_Cleanup20Words)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

// Tokenising a cleanup's prompt as generate does, before the model runs.
void BM_TokenizeCleanupPrompt(benchmark::State& state)
{
    auto& model = *fullModel().model;
    const std::vector<ChatMessage> messages{{"system", systemPrompt()}, {"user", userPrompt()}};
    std::size_t tokens = 0;
    for (auto _ : state) {
        auto prompt = model.chatTemplate().render(messages, model.tokenizer());
        tokens = prompt ? prompt->size() : 0;
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_TokenizeCleanupPrompt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// One word of "abab…" that merges all the way up: every merge of the piece competes with many
// equal pairs, which a scan of every pair per merge pays for quadratically.
void BM_TokenizeOneLongWord(benchmark::State& state)
{
    auto tokenizer = Tokenizer::parse(orvane::lm::testing::tokenizerJson({"a b", "ab ab", "abab abab"}));
    if (!tokenizer) {
        state.SkipWithError(tokenizer.error().c_str());
        return;
    }
    std::string word;
    while (word.size() < static_cast<std::size_t>(state.range(0))) word += "ab";
    for (auto _ : state) benchmark::DoNotOptimize(tokenizer->encode(word));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TokenizeOneLongWord)->ArgName("bytes")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Every row of the matrix times one vector, on this thread, as bytes of weights read per second.
void multiplyOnOneThread(benchmark::State& state, const WeightMatrix& matrix)
{
    std::vector<float> x(static_cast<std::size_t>(matrix.cols()), 0.5f), y(static_cast<std::size_t>(matrix.rows()));
    WeightMatrix::Input input;
    matrix.prepare(x.data(), input);
    for (auto _ : state) {
        matrix.multiply(input, 0, matrix.rows(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(matrix.byteSize()));
}

// The quantised matrix-vector kernel on one thread, over a matrix that stays in the caches: what a
// core computes, apart from memory, on each path.
void BM_QuantizedRowsOneThread(benchmark::State& state)
{
    const auto path = argumentPath(state);
    if (!path) return;
    KernelPathScope scope(*path);
    const int rows = 512, cols = 1536, group = 64;
    std::vector<std::uint32_t> packed(static_cast<std::size_t>(rows) * cols / 8);
    std::vector<std::uint16_t> scales(static_cast<std::size_t>(rows) * cols / group), biases(scales.size());
    std::uint32_t seed = 12345;
    for (auto& word : packed) word = seed = seed * 1664525u + 1013904223u;
    for (std::size_t i = 0; i < scales.size(); ++i) {
        scales[i] = 0x3c00 + static_cast<std::uint16_t>(i % 97);  // bf16 near 0.008
        biases[i] = 0xbc00 + static_cast<std::uint16_t>(i % 89);
    }
    auto matrix = WeightMatrix::quantized(rows, cols, group, packed.data(), scales.data(), biases.data(), DType::bf16);
    multiplyOnOneThread(state, matrix);
}
BENCHMARK(BM_QuantizedRowsOneThread)->ArgName("path")->Arg(static_cast<int>(KernelPath::scalar))->Arg(static_cast<int>(KernelPath::avx2))->Arg(static_cast<int>(KernelPath::avx512))->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// The same kernel on one thread over a matrix far larger than the caches, mapped from a file as the
// weights are: what memory costs a core on each path, apart from the other workers.
void BM_QuantizedRowsFromMemory(benchmark::State& state)
{
    const auto path = argumentPath(state);
    if (!path) return;
    KernelPathScope scope(*path);
    const int rows = 32768, cols = 8192, group = 64;
    const std::size_t packedBytes = static_cast<std::size_t>(rows) * cols / 2;
    const std::size_t scaleBytes = static_cast<std::size_t>(rows) * cols / group * 2;
    static orvane::lm::testing::TemporaryFolder folder;
    static const auto file = [&] {
        std::string bytes(packedBytes + 2 * scaleBytes, '\0');
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < packedBytes; i += 4) {
            seed = seed * 1664525u + 1013904223u;
            std::memcpy(bytes.data() + i, &seed, 4);
        }
        for (std::size_t i = 0; i < 2 * scaleBytes; i += 2) {
            const std::uint16_t value = (i < scaleBytes ? 0x3c00 : 0xbc00) + static_cast<std::uint16_t>(i % 97);
            std::memcpy(bytes.data() + packedBytes + i, &value, 2);
        }
        orvane::lm::testing::writeText(folder.path() / "matrix.bin", bytes);
        auto mapped = MappedFile::open(folder.path() / "matrix.bin");
        if (!mapped) throw std::runtime_error(mapped.error());
        return mapped.value();
    }();
    const auto* base = file->bytes().data();
    auto matrix = WeightMatrix::quantized(rows, cols, group, reinterpret_cast<const std::uint32_t*>(base),
                                          base + packedBytes, base + packedBytes + scaleBytes, DType::bf16);
    multiplyOnOneThread(state, matrix);
}
BENCHMARK(BM_QuantizedRowsFromMemory)->ArgName("path")->Arg(static_cast<int>(KernelPath::avx2))->Arg(static_cast<int>(KernelPath::avx512))->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Registered last, since the adapter then stays on the shared model.
void BM_DecodeWithAdapter(benchmark::State& state) { decode(state, adaptedModel()); }
BENCHMARK(BM_DecodeWithAdapter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3)->Repetitions(5)->ReportAggregatesOnly();

void BM_Cleanup20WordsWithAdapter(benchmark::State& state) { cleanup(state, adaptedModel()); }
BENCHMARK(BM_Cleanup20WordsWithAdapter)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

} // namespace
