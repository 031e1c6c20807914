/*
 * Loads a model folder into a chat model and answers messages by always picking the likeliest next
 * token. load checks the configuration, tokenizer and template before it opens the weights, then
 * gathers the tokens that end an answer. generate renders the messages, runs whatever part of the
 * prompt is not yet cached, and extends it token by token. The cache outlives a call:
 * cachedTokens_ must list exactly the tokens whose keys and values cache_ holds, and mutex_ guards
 * both along with changes to the weights.
 */
#include "OrvaneLM/LanguageModel.hpp"

#include "OrvaneLM/TextFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace orvane::lm {
namespace {

// Only adds to the set: a file that is absent, malformed or without the expected key contributes
// nothing and is no error.
void readStopTokens(const std::filesystem::path& folder, const Tokenizer& tokenizer, std::set<int>& stops)
{
    if (auto text = readTextFile(folder / "generation_config.json", 1u << 20)) {
        auto json = nlohmann::json::parse(text.value(), nullptr, false);
        if (json.is_object() && json.contains("eos_token_id")) {
            const auto& ids = json["eos_token_id"];
            // Both a single id, such as 7, and a list, such as [7, 9], are accepted.
            if (ids.is_number_integer()) stops.insert(ids.get<int>());
            if (ids.is_array())
                for (const auto& id : ids)
                    if (id.is_number_integer()) stops.insert(id.get<int>());
        }
    }
    if (auto text = readTextFile(folder / "tokenizer_config.json", 16u << 20)) {
        auto json = nlohmann::json::parse(text.value(), nullptr, false);
        if (json.is_object() && json.contains("eos_token")) {
            const auto& eos = json["eos_token"];
            // The token may be a plain string or an object that carries its text under "content".
            std::string content = eos.is_string() ? eos.get<std::string>()
                                  : eos.is_object() ? eos.value("content", "") : "";
            if (auto id = tokenizer.tokenId(content); id && !content.empty()) stops.insert(*id);
        }
    }
}

} // namespace

// On a tie the lowest id wins, since max_element returns the first maximum: {0.1, 2.0, 2.0} gives
// 1. Empty logits give 0.
int greedyToken(const std::vector<float>& logits)
{
    return static_cast<int>(std::max_element(logits.begin(), logits.end()) - logits.begin());
}

Result<std::shared_ptr<LanguageModel>> LanguageModel::load(const std::filesystem::path& folder,
                                                         std::shared_ptr<ThreadPool> pool)
{
    auto config = ModelConfig::read(folder / "config.json");
    if (!config) return Error{config.error()};
    auto tokenizer = Tokenizer::read(folder / "tokenizer.json");
    if (!tokenizer) return Error{tokenizer.error()};
    // Ids count from 0, so with a vocabulary of 100 the largest allowed id is 99. A vocabulary
    // larger than the tokenizer needs is accepted.
    if (tokenizer->largestId() >= config->vocabularySize)
        return Error{"The tokenizer has ids beyond the model's vocabulary."};
    auto text = ChatTemplate::templateText(folder);
    if (!text) return Error{text.error()};
    auto chat = ChatTemplate::make(text.value(), tokenizer.value());
    if (!chat) return Error{chat.error()};

    // Weights may be split over several files; the adapter never lies in the model folder.
    std::vector<std::filesystem::path> weightFiles;
    std::error_code error;
    // If the folder cannot be opened, the range is empty and the error is reported after the loop,
    // ahead of the message about absent weights.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        auto name = entry.path().filename().string();
        if (name.ends_with(".safetensors") && name != "adapters.safetensors") weightFiles.push_back(entry.path());
    }
    if (error) return Error{"Cannot list the model folder: " + error.message()};
    if (weightFiles.empty()) return Error{"The model folder has no weights."};
    // Directory order is unspecified; sorting gives the model its files in the same order on each
    // load.
    std::sort(weightFiles.begin(), weightFiles.end());
    std::vector<SafeTensors> files;
    for (const auto& path : weightFiles) {
        auto file = SafeTensors::open(path);
        if (!file) return Error{file.error()};
        files.push_back(std::move(file.value()));
    }
    auto model = Qwen2Model::load(config.value(), std::move(files), std::move(pool));
    if (!model) return Error{model.error()};

    std::shared_ptr<LanguageModel> result(
        new LanguageModel(std::move(model.value()), std::move(tokenizer.value()), chat.value()));
    // The end-of-turn marker is a stop token whatever the configuration files say, so an answer
    // ends with its turn. The set absorbs ids named by several sources.
    result->stopTokens_.insert(result->template_.endOfTurn());
    for (int id : config->endOfSequenceTokens) result->stopTokens_.insert(id);
    readStopTokens(folder, result->tokenizer_, result->stopTokens_);
    return result;
}

Status LanguageModel::applyAdapter(const std::filesystem::path& adapterFolder)
{
    return applyAdapterFile(adapterFolder / "adapters.safetensors");
}

Status LanguageModel::applyAdapterFile(const std::filesystem::path& file)
{
    auto adapter = SafeTensors::open(file);
    if (!adapter) return Error{adapter.error()};
    // The file is opened before the lock is taken, and the lock then keeps the weights from
    // changing in the middle of a generation.
    std::lock_guard lock(mutex_);
    auto status = model_->applyAdapter(adapter.value(), adapterRank, adapterScale);
    // Cached keys and values were made by the weights before.
    if (!status) cachedTokens_.clear();
    return status;
}

Result<Generation> LanguageModel::generate(const std::vector<ChatMessage>& messages, const GenerationParameters& parameters,
                                           const CancelCheck& cancelled)
{
    // Asked before anything else too: a caller abandoned while it waited for the model has no
    // prompt worth tokenising.
    if (cancelled && cancelled()) return Error{"Cancelled."};
    // Rendering happens outside the lock, so a long prompt can be tokenised while another
    // generation runs.
    auto prompt = template_.render(messages, tokenizer_, cancelled);
    if (!prompt) return Error{prompt.error()};
    if (prompt->empty()) return Error{"The prompt is empty."};
    // Held to the end, because every step reads and extends the shared cache; concurrent calls run
    // one after another.
    std::lock_guard lock(mutex_);
    Generation generation;
    generation.promptTokens = static_cast<int>(prompt->size());
    const int needed = static_cast<int>(prompt->size()) + std::max(parameters.maxTokens, 0);
    // A cache grown for a far longer text is not kept at that size.
    if (cache_.keys.empty() || cache_.capacity > 2 * needed) {
        // With 2000 positions needed, a capacity of 5000 is replaced and one of 3000 is kept. The
        // new cache holds no keys, so the token list must be emptied with it.
        cache_ = model_->makeCache(needed);
        cachedTokens_.clear();
    }
    if (!parameters.reusePrompt) cachedTokens_.clear();
    // Keys and values depend only on the tokens up to their own, so a shared beginning is reused
    // whole; the last prompt token always runs, for its logits.
    std::size_t reused = 0;
    while (reused + 1 < prompt->size() && reused < cachedTokens_.size() && cachedTokens_[reused] == (*prompt)[reused]) ++reused;
    // The list and the cache length are cut to the same point, so new keys follow the shared
    // beginning. Cached 1, 2, 3, 4 against a prompt of 1, 2, 5 reuses two; an identical prompt of
    // four reuses three.
    cachedTokens_.resize(reused);
    cache_.length = static_cast<int>(reused);
    generation.reusedPromptTokens = static_cast<int>(reused);

    // A failed or cancelled pass may leave the cache partly written, so nothing in it is reused by
    // the next call.
    auto fail = [&](const Error& error) {
        cachedTokens_.clear();
        return error;
    };
    std::vector<float> logits;
    std::span<const int> rest(prompt->data() + reused, prompt->size() - reused);
    if (auto error = model_->forward(rest, cache_, logits, cancelled, parameters.prefillStep)) return fail(*error);
    cachedTokens_ = prompt.value();
    // A limit of 0 or less still runs the prompt but yields no tokens. A stop token ends the loop
    // without entering the answer.
    while (static_cast<int>(generation.tokens.size()) < parameters.maxTokens) {
        int token = greedyToken(logits);
        if (stopTokens_.contains(token)) {
            generation.stopped = true;
            break;
        }
        generation.tokens.push_back(token);
        // The last token is not run, as nobody would read its logits: a limit of 3 costs two
        // single-token passes. Its keys are therefore not cached, and it stays out of
        // cachedTokens_.
        if (static_cast<int>(generation.tokens.size()) == parameters.maxTokens) break;
        if (auto error = model_->forward(std::span<const int>(&token, 1), cache_, logits, cancelled)) return fail(*error);
        cachedTokens_.push_back(token);
    }
    // Decoded as a whole, since one character's bytes can be spread over several tokens.
    generation.text = tokenizer_.decode(generation.tokens);
    return generation;
}

LanguageModelEngine LanguageModelEngine::live(int threads)
{
    // Made at the first load, so an app without a model starts no workers.
    struct Workers {
        std::mutex mutex;
        std::shared_ptr<ThreadPool> pool;
    };
    // The returned function holds the workers by shared pointer, so copies of the engine use one
    // thread pool.
    auto workers = std::make_shared<Workers>();
    return LanguageModelEngine{[workers, threads](const std::filesystem::path& folder) -> Result<std::shared_ptr<TextModel>> {
        std::shared_ptr<ThreadPool> pool;
        {
            // The lock covers only the making of the pool and is released before the slow load, so
            // two folders can load at once.
            std::lock_guard lock(workers->mutex);
            if (!workers->pool) workers->pool = std::make_shared<ThreadPool>(threads);
            pool = workers->pool;
        }
        auto model = LanguageModel::load(folder, std::move(pool));
        if (!model) return Error{model.error()};
        return std::shared_ptr<TextModel>(model.value());
    }};
}

} // namespace orvane::lm
