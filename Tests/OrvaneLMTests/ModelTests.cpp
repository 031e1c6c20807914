/*
 * Checks the language model end to end on tiny models written to temporary folders. Logits are
 * compared with a plain reference after the prompt and after each further token, over kernel
 * paths, thread counts, weight layouts and an adapter. Other tests cover greedy generation, cache
 * reuse, cancellation, and input that must be refused. forward and the applyAdapter calls return
 * an error or nothing, so their success is asserted with ASSERT_FALSE, while load and generate
 * return a result that is true on success.
 */
#include "OrvaneLM/LanguageModel.hpp"

#include "KernelPaths.hpp"
#include "Reference.hpp"
#include "Support/ModelWriter.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>

namespace orvane::lm {
namespace {

using namespace orvane::lm::testing;

// Walks the length of a, so b must be at least as long; expectMatchesReference asserts equal sizes
// before calling.
float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

float maxMagnitude(const std::vector<float>& a)
{
    float worst = 0;
    for (float v : a) worst = std::max(worst, std::fabs(v));
    return worst;
}

// Runs the prompt, then each continuation token, checking the logits after every step.
void expectMatchesReference(LanguageModel& model, const ReferenceModel& reference, const std::vector<int>& prompt,
                            const std::vector<int>& continuation, int step, const std::string& label)
{
    // One reference pass over prompt and continuation gives a row of logits per position. Row n is
    // what the model must produce once it has been fed n + 1 tokens, however those were split into
    // calls.
    std::vector<int> all = prompt;
    all.insert(all.end(), continuation.begin(), continuation.end());
    auto expected = reference.logits(all);
    auto cache = model.model().makeCache(4);  // small on purpose: the cache must grow
    std::vector<float> logits;
    // Only the prompt is run with the given step; the single tokens that follow use the default.
    ASSERT_FALSE(model.model().forward(prompt, cache, logits, {}, step)) << label;
    // forward leaves the logits of the last token it was given, so the first row to compare is
    // index 8 for a prompt of nine tokens.
    std::size_t at = prompt.size() - 1;
    // There is one more comparison than there are continuation tokens, so the exit sits in the
    // middle: with nine and five tokens, positions 8 to 13 are checked.
    for (std::size_t i = 0;; ++i, ++at) {
        ASSERT_EQ(logits.size(), expected[at].size()) << label;
        // The tolerance grows with the logits but never drops below 1e-4: a largest magnitude of
        // 20 allows 0.002, one of 0.3 still allows 0.0001.
        float tolerance = 1e-4f * std::max(1.0f, maxMagnitude(expected[at]));
        EXPECT_LE(maxDifference(logits, expected[at]), tolerance) << label << " at position " << at;
        if (i == continuation.size()) break;
        ASSERT_FALSE(model.model().forward(std::span<const int>(&continuation[i], 1), cache, logits, {})) << label;
    }
    // The cache counts every token fed, 14 for nine and five, although it was made with room for
    // 4.
    EXPECT_EQ(cache.length, static_cast<int>(all.size())) << label;
}

// Records a failure and returns null when loading fails. ASSERT macros can't be used in a function
// that returns a value, so each caller must assert the pointer before using it.
std::shared_ptr<LanguageModel> loadOrFail(const std::filesystem::path& folder)
{
    auto model = LanguageModel::load(folder, std::make_shared<ThreadPool>(ThreadPool::configuredSize("ORVANE_LM_THREADS")));
    EXPECT_TRUE(model) << (model ? "" : model.error());
    return model ? model.value() : nullptr;
}

// Each case runs on every kernel path the processor has.
class LanguageModelKernels : public OnEveryKernelPath {};
ORVANE_ON_EVERY_KERNEL_PATH(LanguageModelKernels);

TEST_P(LanguageModelKernels, MatchesThePlainReferenceTokenByToken)
{
    struct Case {
        const char* label;
        TinyModelSpec spec;
        int step;
        int threads = 0;  // 0: the pool it was loaded on, the app's size
    };
    // Each variant changes the defaults in a few places, and the separate seeds keep the variants
    // from sharing their random weights.
    TinyModelSpec untied;
    untied.tied = false;
    untied.scaleType = DType::bf16;
    untied.seed = 2;
    TinyModelSpec denseHead = untied;
    denseHead.quantizeHead = false;
    denseHead.scaleType = DType::f32;
    denseHead.seed = 3;
    TinyModelSpec wide;
    wide.hidden = 128;
    wide.intermediate = 192;
    wide.heads = 2;
    // Two heads share one key-value head here, and 128 / 2 makes each head 64 wide.
    wide.keyValueHeads = 1;
    wide.groupSize = 64;
    wide.layers = 3;
    wide.seed = 4;
    // The feed-forward block's output rows hold more groups than a vector register has lanes, and a
    // prompt's products run in several blocks of rows.
    TinyModelSpec longRows;
    longRows.hidden = 192;
    // The 19 groups in the label are 608 values in groups of 32; 19 is more than the 16 floats a
    // 512-bit register holds.
    longRows.intermediate = 608;
    longRows.scaleType = DType::bf16;
    longRows.seed = 5;
    const Case cases[] = {
        {"f16 scales, tied", TinyModelSpec{}, 512},
        {"bf16 scales, quantised head", untied, 512},
        {"bf16 scales, quantised head, prompt in pieces", untied, 3},
        {"plain float head", denseHead, 512},
        {"groups of 64, one key-value head", wide, 4},
        {"rows of 19 groups", longRows, 512},
        {"one thread", TinyModelSpec{}, 512, 1},
        {"one thread, prompt in pieces", untied, 4, 1},
        {"three threads, uneven chunks", wide, 512, 3},
        {"three threads, prompt in pieces", longRows, 3, 3},
    };
    // With nine tokens, a step of 3 divides the prompt evenly while a step of 4 leaves a last
    // piece of one token.
    const std::vector<int> prompt = {5, 200, 17, 99, 3, 250, 42, 7, 130};
    const std::vector<int> continuation = {11, 12, 255, 0, 64};
    for (const auto& c : cases) {
        TemporaryFolder folder;
        auto weights = writeTinyModel(folder.path(), c.spec);
        auto model = loadOrFail(folder.path());
        ASSERT_TRUE(model) << c.label;
        std::unique_ptr<ThreadPool> pool;
        // The pool is swapped after loading, so these cases also show that a model runs on a pool
        // other than the one it was loaded with.
        if (c.threads > 0) {
            pool = std::make_unique<ThreadPool>(c.threads);
            model->setThreadPool(*pool);
        }
        ReferenceModel reference{weights, c.spec};
        expectMatchesReference(*model, reference, prompt, continuation, c.step, c.label);
    }
}

TEST_P(LanguageModelKernels, AnAdapterGivesTheLogitsOfTheMergedModel)
{
    TinyModelSpec spec;
    spec.intermediate = 608;  // a prompt's gate and up products run in several blocks of rows
    TemporaryFolder folder;
    auto weights = writeTinyModel(folder.path() / "base", spec);
    // Output width of the key and value projections. Multiplying first matters in integer
    // arithmetic: heads needn't divide keyValueHeads, only the product.
    const int kv = spec.keyValueHeads * spec.hidden / spec.heads;
    // Each entry gives a layer's input and output width. The seven projection kinds appear once
    // each, split over the two layers, and down_proj is the one that goes from the intermediate
    // width back to hidden.
    std::vector<AdapterTarget> targets = {
        {"model.layers.0.self_attn.q_proj", spec.hidden, spec.hidden},
        {"model.layers.0.self_attn.v_proj", spec.hidden, kv},
        {"model.layers.1.self_attn.k_proj", spec.hidden, kv},
        {"model.layers.1.self_attn.o_proj", spec.hidden, spec.hidden},
        {"model.layers.1.mlp.gate_proj", spec.hidden, spec.intermediate},
        {"model.layers.0.mlp.up_proj", spec.hidden, spec.intermediate},
        {"model.layers.1.mlp.down_proj", spec.intermediate, spec.hidden},
    };
    std::filesystem::create_directories(folder.path() / "cleanup-en");
    // writeAdapter folds the adapter into this copy, which then serves as the expected model. The
    // original weights must stay unmerged for the last check of the test.
    ReferenceWeights merged = weights;
    writeAdapter(folder.path() / "cleanup-en" / "adapters.safetensors", targets, LanguageModel::adapterRank, 9, merged,
                 DType::bf16);

    auto model = loadOrFail(folder.path() / "base");
    ASSERT_TRUE(model);
    auto status = model->applyAdapter(folder.path() / "cleanup-en");
    ASSERT_FALSE(status) << status->message;
    const std::vector<int> prompt = {1, 2, 3, 250, 77, 8};
    expectMatchesReference(*model, ReferenceModel{merged, spec}, prompt, {9, 10}, 512, "adapter, shared pool");
    ThreadPool three(3);
    model->setThreadPool(three);
    // A step of 2 sends the six prompt tokens through in three pieces, so the adapter is also
    // tested across piece boundaries.
    expectMatchesReference(*model, ReferenceModel{merged, spec}, prompt, {9, 10}, 2, "adapter, three threads");
    ThreadPool one(1);
    model->setThreadPool(one);
    expectMatchesReference(*model, ReferenceModel{merged, spec}, prompt, {9, 10}, 512, "adapter, one thread");
    // The adapter really changed something: the unmerged reference disagrees.
    auto cache = model->model().makeCache(8);
    std::vector<float> logits;
    ASSERT_FALSE(model->model().forward(prompt, cache, logits, {}));
    // The bound is a hundred times the smallest tolerance used above. Without this check, an
    // adapter with no effect on either side would pass.
    EXPECT_GT(maxDifference(logits, ReferenceModel{weights, spec}.logits(prompt).back()), 1e-2f);
}

TEST(LanguageModel, RefusesAdaptersThatDoNotFitTheModel)
{
    TinyModelSpec spec;
    TemporaryFolder folder;
    auto weights = writeTinyModel(folder.path(), spec);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::int64_t>>> tensors;
    };
    // A fitting pair is input by rank and rank by output: {64, 8} with {8, 64} for q_proj, {64, 8}
    // with {8, 32} for k_proj. The layers are 0 and 1, so 2 is the first number out of range, and
    // "01" must not be read as layer 1.
    const Case cases[] = {
        {"a layer the model lacks", {{"model.layers.2.self_attn.q_proj.lora_a", {64, 8}}, {"model.layers.2.self_attn.q_proj.lora_b", {8, 64}}}},
        {"not a linear layer", {{"model.layers.0.input_layernorm.lora_a", {64, 8}}, {"model.layers.0.input_layernorm.lora_b", {8, 64}}}},
        {"a wrong rank", {{"model.layers.0.self_attn.q_proj.lora_a", {64, 4}}, {"model.layers.0.self_attn.q_proj.lora_b", {4, 64}}}},
        {"a transposed matrix", {{"model.layers.0.self_attn.k_proj.lora_a", {8, 64}}, {"model.layers.0.self_attn.k_proj.lora_b", {32, 8}}}},
        {"a missing partner", {{"model.layers.0.self_attn.q_proj.lora_a", {64, 8}}}},
        {"a key of another kind", {{"model.layers.0.self_attn.q_proj.weight", {64, 8}}}},
        {"a padded layer number", {{"model.layers.01.self_attn.q_proj.lora_a", {64, 8}}, {"model.layers.01.self_attn.q_proj.lora_b", {8, 64}}}},
        {"nothing at all", {}},
    };
    auto model = loadOrFail(folder.path());
    ASSERT_TRUE(model);
    // These logits are the baseline for the end of the test. A later pass needs a cache of its
    // own, since forward continues after the tokens a cache already holds.
    auto cache = model->model().makeCache(8);
    std::vector<float> before;
    ASSERT_FALSE(model->model().forward(std::vector<int>{1, 2, 3}, cache, before, {}));
    for (const auto& c : cases) {
        SafeTensorsWriter writer;
        for (const auto& [name, shape] : c.tensors) {
            // The element count is the product of the dimensions, 512 for {64, 8}. The values are
            // nonzero so that an adapter applied by mistake would have something to add.
            std::size_t count = 1;
            for (auto d : shape) count *= static_cast<std::size_t>(d);
            writer.addFloats(name, shape, std::vector<float>(count, 0.5f), DType::f32);
        }
        writer.write(folder.path() / "adapters.safetensors");
        EXPECT_TRUE(model->applyAdapterFile(folder.path() / "adapters.safetensors")) << c.what;
    }
    EXPECT_TRUE(model->applyAdapterFile(folder.path() / "absent.safetensors"));
    // Nothing of the refused adapters took hold.
    auto again = model->model().makeCache(8);
    std::vector<float> after;
    ASSERT_FALSE(model->model().forward(std::vector<int>{1, 2, 3}, again, after, {}));
    // Exact equality is intended: the same weights and tokens must give the same floats, and a
    // tolerance could hide a partly applied adapter.
    EXPECT_EQ(before, after);
}

TEST(LanguageModel, GeneratesTheReferenceGreedyTokensAndStopsAtAnEndToken)
{
    TinyModelSpec spec;
    TemporaryFolder folder;
    auto weights = writeTinyModel(folder.path(), spec, wordMerges({"clean this up"}));
    auto model = loadOrFail(folder.path());
    ASSERT_TRUE(model);
    std::vector<ChatMessage> messages = {{"system", "Fix it."}, {"user", "clean this up"}};
    auto prompt = model->chatTemplate().render(messages, model->tokenizer());
    ASSERT_TRUE(prompt);

    ReferenceModel reference{weights, spec};
    std::vector<int> sequence = prompt.value();
    std::vector<int> expected;
    // The reference reruns the whole sequence for each token and keeps no cache. It ignores end
    // tokens, so expected holds exactly six tokens.
    for (int i = 0; i < 6; ++i) {
        auto logits = reference.logits(sequence).back();
        int token = static_cast<int>(std::max_element(logits.begin(), logits.end()) - logits.begin());
        expected.push_back(token);
        sequence.push_back(token);
    }
    auto generation = model->generate(messages, {.maxTokens = 6}, {});
    ASSERT_TRUE(generation) << generation.error();
    EXPECT_EQ(generation->promptTokens, static_cast<int>(prompt->size()));
    // If the reference picks an end token among the six, the model rightly answers with fewer, so
    // the full comparison applies only when there is none.
    if (std::find_if(expected.begin(), expected.end(), [&](int t) { return model->stopTokens().contains(t); }) == expected.end()) {
        EXPECT_EQ(generation->tokens, expected);
        EXPECT_FALSE(generation->stopped);
        EXPECT_EQ(generation->text, model->tokenizer().decode(expected));
    }

    // Declaring a later greedy token an end of sequence ends the answer just before it.
    std::size_t cut = 1;
    // Generation ends at the first occurrence of the end token, so cut must point at a token not
    // seen earlier. For 7, 7, 9 it moves from 1 to 2, and the expected answer is 7, 7. If all six
    // are equal it falls back to 0 and the answer is empty.
    while (cut < expected.size() && std::find(expected.begin(), expected.begin() + cut, expected[cut]) != expected.begin() + cut)
        ++cut;
    if (cut == expected.size()) cut = 0;
    writeText(folder.path() / "generation_config.json", nlohmann::json{{"eos_token_id", {expected[cut]}}}.dump());
    // The folder is loaded again because the first model was loaded before this end token was
    // written.
    auto stopping = loadOrFail(folder.path());
    ASSERT_TRUE(stopping);
    auto stopped = stopping->generate(messages, {.maxTokens = 6}, {});
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->stopped);
    EXPECT_EQ(stopped->tokens, std::vector<int>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(cut)));
    // The tokenizer's own end marker must still stop the answer when the configuration names
    // another token.
    EXPECT_TRUE(stopping->stopTokens().contains(*stopping->tokenizer().tokenId("<|im_end|>")));
}

struct GreedyAnswer {
    std::vector<int> tokens;
    bool stopped = false;
};

// Greedy decoding with the reference, the counterpart of generate. The sequence is taken by value
// because it grows here, the stop token is left out of the answer, and max_element settles ties in
// favour of the lowest id.
GreedyAnswer referenceGreedy(const ReferenceModel& reference, std::vector<int> sequence, int maxTokens,
                             const std::set<int>& stops)
{
    GreedyAnswer answer;
    while (static_cast<int>(answer.tokens.size()) < maxTokens) {
        auto logits = reference.logits(sequence).back();
        int token = static_cast<int>(std::max_element(logits.begin(), logits.end()) - logits.begin());
        if (stops.contains(token)) {
            answer.stopped = true;
            break;
        }
        answer.tokens.push_back(token);
        sequence.push_back(token);
    }
    return answer;
}

// Counts equal leading tokens: 1, 2, 3 against 1, 2, 4, 5 gives 2. An empty side gives 0, which is
// how a cleared kept stands for no reuse.
std::size_t sharedBeginning(const std::vector<int>& a, const std::vector<int>& b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

TEST(LanguageModel, ReusesTheCacheOfTheSharedBeginningAndStillAnswersAsTheReference)
{
    TinyModelSpec spec;
    TemporaryFolder folder;
    const std::string system = "Fix the text and keep its words.";
    auto weights = writeTinyModel(folder.path() / "base", spec,
                                  wordMerges({system, "clean this up", "send the report", "Other rules."}));
    auto model = loadOrFail(folder.path() / "base");
    ASSERT_TRUE(model);
    ReferenceWeights merged = weights;
    std::filesystem::create_directories(folder.path() / "adapter");
    writeAdapter(folder.path() / "adapter" / "adapters.safetensors",
                 {{"model.layers.0.self_attn.q_proj", spec.hidden, spec.hidden}, {"model.layers.1.mlp.down_proj", spec.intermediate, spec.hidden}},
                 LanguageModel::adapterRank, 5, merged);

    struct Call {
        const char* label;
        std::string system, user;
        bool reuse = true;
        bool applyAdapterFirst = false;
        bool cancelFirst = false;  // a cancelled generation of this prompt runs just before
    };
    // The order matters: what each call may reuse depends on what the one before it left in the
    // cache.
    const Call calls[] = {
        {"first call", system, "clean this up"},
        {"another dictation, same system text", system, "send the report"},
        {"the same prompt again", system, "send the report"},
        {"another system text", "Other rules.", "send the report"},
        {"reuse turned off", "Other rules.", "send the report", false},
        {"after an adapter", "Other rules.", "send the report", true, true},
        {"after a cancelled generation", system, "clean this up", true, false, true},
    };
    const int maxTokens = 4;
    std::vector<int> kept;  // what the previous generation left in the cache
    bool adapted = false;
    for (const auto& call : calls) {
        if (call.applyAdapterFirst) {
            ASSERT_FALSE(model->applyAdapter(folder.path() / "adapter")) << call.label;
            adapted = true;
            // Cached state computed with the old weights is wrong for the adapted model, so the
            // next call must reuse nothing.
            kept.clear();
        }
        const std::vector<ChatMessage> messages = {{"system", call.system}, {"user", call.user}};
        if (call.cancelFirst) {
            int checks = 0;
            // The callback asks to cancel on its third call. The test then expects the following
            // generation to start from an empty cache.
            EXPECT_FALSE(model->generate(messages, {.maxTokens = maxTokens}, [&] { return ++checks > 2; })) << call.label;
            kept.clear();
        }
        auto prompt = model->chatTemplate().render(messages, model->tokenizer());
        ASSERT_TRUE(prompt);
        auto generation = model->generate(messages, {.maxTokens = maxTokens, .reusePrompt = call.reuse}, {});
        ASSERT_TRUE(generation) << call.label << ": " << generation.error();

        // At least one prompt token must be run to get logits for the first answer token, so a
        // repeated prompt of 20 tokens reuses 19. With reuse off the count is 0 even though the
        // cache matches.
        const std::size_t expectedReuse = call.reuse ? std::min(sharedBeginning(kept, *prompt), prompt->size() - 1) : 0;
        EXPECT_EQ(generation->reusedPromptTokens, static_cast<int>(expectedReuse)) << call.label;
        auto expected = referenceGreedy(ReferenceModel{adapted ? merged : weights, spec}, *prompt, maxTokens, model->stopTokens());
        EXPECT_EQ(generation->tokens, expected.tokens) << call.label;
        EXPECT_EQ(generation->stopped, expected.stopped) << call.label;

        // The cache now holds the prompt and every answer token that was run through the model.
        kept = *prompt;
        // A token is run only to find its successor. At the limit of four tokens the fourth was
        // never run and is dropped here; after a stop, the last answer token was run to yield the
        // end token, so all of them stay. An answer that did not stop has at least one token,
        // which keeps the subtraction in range.
        kept.insert(kept.end(), generation->tokens.begin(), generation->tokens.end() - (generation->stopped ? 0 : 1));
    }
}

TEST(LanguageModel, ACancelledGenerationEndsWithAnError)
{
    TemporaryFolder folder;
    writeTinyModel(folder.path(), TinyModelSpec{});
    auto model = loadOrFail(folder.path());
    ASSERT_TRUE(model);
    int checks = 0;
    // The sixth check is the first to cancel, and the bound of 7 leaves room for just one more
    // before generate returns.
    auto generation = model->generate({{"system", "s"}, {"user", "u"}}, {.maxTokens = 50}, [&] { return ++checks > 5; });
    EXPECT_FALSE(generation);
    EXPECT_LE(checks, 7);
}

// A cleanup abandoned at its budget holds the model until it returns: a long dictation must not be
// tokenised whole first.
TEST(LanguageModel, ACancelledGenerationStopsWhileTokenisingALongText)
{
    TemporaryFolder folder;
    writeTinyModel(folder.path(), TinyModelSpec{});
    auto model = loadOrFail(folder.path());
    ASSERT_TRUE(model);
    std::string dictation;
    // This makes 600,000 characters, enough that the check has to be polled inside tokenising for
    // the second one to come early.
    for (int i = 0; i < 100'000; ++i) dictation += "so um ";
    int checks = 0;
    auto generation = model->generate({{"system", "s"}, {"user", dictation}}, {.maxTokens = 5}, [&] { return ++checks >= 2; });
    ASSERT_FALSE(generation);
    EXPECT_EQ(generation.error(), "Cancelled.");
    // An exact count shows that nothing asks again once the answer was to cancel.
    EXPECT_EQ(checks, 2);

    checks = 0;
    EXPECT_FALSE(model->generate({{"system", "s"}, {"user", "u"}}, {.maxTokens = 5}, [&] { return ++checks >= 1; }));
    EXPECT_EQ(checks, 1) << "a caller cancelled before it starts is let go at once";
}

// Damage done to a good folder, and the words the refusal must contain.
struct Damage {
    const char* what;
    std::function<void(const std::filesystem::path&)> apply;
    const char* message;
};

// A safetensors file is an 8-byte little-endian header length, the JSON header, then the data.
// Offsets count from the start of the data, so the header may change length without touching them:
// growing it from 100 to 120 bytes moves the data from byte 108 to 128 and leaves each offset
// valid. The direct copies of the length assume a little-endian host.
void rewriteHeader(const std::filesystem::path& file, const std::function<void(nlohmann::json&)>& change)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::uint64_t size;
    std::memcpy(&size, bytes.data(), 8);
    auto header = nlohmann::json::parse(bytes.substr(8, size));
    change(header);
    std::string text = header.dump();
    std::uint64_t newSize = text.size();
    std::string out(reinterpret_cast<const char*>(&newSize), 8);
    // The tensor data is carried over unchanged, so whatever the loader refuses comes from the
    // edited header.
    out += text + bytes.substr(8 + size);
    writeText(file, out);
}

TEST(LanguageModel, MalformedFoldersFailWithAClearError)
{
    // Each entry breaks one thing, and its message is a fragment that names the culprit, such as
    // the tensor or the file, rather than the whole error text.
    const Damage damages[] = {
        {"weights truncated", [](const auto& f) { std::filesystem::resize_file(f / "model.safetensors", 4000); }, "past the end"},
        {"weights empty", [](const auto& f) { std::filesystem::resize_file(f / "model.safetensors", 0); }, "too short"},
        {"offset past the end",
         [](const auto& f) {
             rewriteHeader(f / "model.safetensors", [](auto& h) {
                 // Moves the end of this tensor 1 GiB further on, far beyond the small file, while
                 // its start stays valid.
                 h["model.norm.weight"]["data_offsets"][1] = h["model.norm.weight"]["data_offsets"][1].template get<std::uint64_t>() + (1u << 30);
             });
         },
         "past the end"},
        {"wrong shape",
         [](const auto& f) {
             rewriteHeader(f / "model.safetensors", [](auto& h) { h["model.layers.1.self_attn.k_proj.weight"]["shape"] = {8, 32}; });
         },
         "k_proj.weight"},
        {"scales of another type",
         [](const auto& f) {
             rewriteHeader(f / "model.safetensors", [](auto& h) {
                 h["model.layers.0.mlp.up_proj.scales"]["dtype"] = "I16";
             });
         },
         "up_proj.scales"},
        {"tensor missing",
         [](const auto& f) { rewriteHeader(f / "model.safetensors", [](auto& h) { h.erase("model.layers.1.mlp.down_proj.biases"); }); },
         "down_proj"},
        {"no weights", [](const auto& f) { std::filesystem::remove(f / "model.safetensors"); }, "no weights"},
        {"config missing", [](const auto& f) { std::filesystem::remove(f / "config.json"); }, "config.json"},
        {"config of another family",
         [](const auto& f) { writeText(f / "config.json", R"({"model_type":"llama","hidden_size":64})"); }, "llama"},
        {"config with impossible heads",
         [](const auto& f) {
             std::ifstream in(f / "config.json");
             auto json = nlohmann::json::parse(in);
             json["num_key_value_heads"] = 3;
             writeText(f / "config.json", json.dump());
         },
         "num_key_value_heads"},
        {"vocabulary smaller than the tokenizer",
         [](const auto& f) {
             std::ifstream in(f / "config.json");
             auto json = nlohmann::json::parse(in);
             json["vocab_size"] = 100;
             writeText(f / "config.json", json.dump());
         },
         "vocabulary"},
        {"tokenizer garbled", [](const auto& f) { writeText(f / "tokenizer.json", "{\"model\":"); }, "tokenizer.json"},
        {"template of another form", [](const auto& f) { writeText(f / "chat_template.jinja", "{{ messages }}"); }, "ChatML"},
    };
    // A new folder for each entry keeps the damages from adding up. load is called directly
    // because loadOrFail would report the wanted refusal as a failure.
    for (const auto& damage : damages) {
        TemporaryFolder folder;
        writeTinyModel(folder.path(), TinyModelSpec{});
        damage.apply(folder.path());
        auto model = LanguageModel::load(folder.path(), std::make_shared<ThreadPool>(1));
        ASSERT_FALSE(model) << damage.what;
        EXPECT_NE(model.error().find(damage.message), std::string::npos) << damage.what << ": " << model.error();
    }
}

TEST(LanguageModel, RefusesTokensOutsideTheVocabularyAndTextsBeyondTheContext)
{
    TemporaryFolder folder;
    auto weights = writeTinyModel(folder.path(), TinyModelSpec{});
    auto model = loadOrFail(folder.path());
    ASSERT_TRUE(model);
    auto cache = model->model().makeCache(4);
    std::vector<float> logits;
    // Valid ids run from 0 to vocabulary - 1, so this is the first one outside. The valid token
    // ahead of it shows that the whole call is refused, not just its tail.
    EXPECT_TRUE(model->model().forward(std::vector<int>{1, weights.vocabulary}, cache, logits, {}));
    EXPECT_TRUE(model->model().forward(std::vector<int>{-1}, cache, logits, {}));
    // An empty call has no last token to give logits for, so it is an error too.
    EXPECT_TRUE(model->model().forward(std::vector<int>{}, cache, logits, {}));
    // None of the three refused calls may advance the cache, not even by the valid token in the
    // first.
    EXPECT_EQ(cache.length, 0);
}

} // namespace
} // namespace orvane::lm
