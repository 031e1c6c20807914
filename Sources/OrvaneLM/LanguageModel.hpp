#pragma once

// A model folder loaded for generation: its configuration, weights (mapped), tokenizer and chat
// form, with an optional low-rank adapter, answering chat messages greedily.

#include "OrvaneLM/ChatTemplate.hpp"
#include "OrvaneLM/ModelConfig.hpp"
#include "OrvaneLM/Qwen2Model.hpp"
#include "OrvaneLM/Result.hpp"
#include "OrvaneLM/Tokenizer.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvane::lm {

struct GenerationParameters {
    int maxTokens = 1024;
    // Prompts run through the model this many tokens at a time.
    int prefillStep = 512;
    // Start from the key-value cache of the previous generation where its tokens begin this prompt
    // (a cleanup's system text is the same on every call). Off, the whole prompt runs afresh.
    bool reusePrompt = true;
};

struct Generation {
    std::string text;
    std::vector<int> tokens;
    int promptTokens = 0;
    int reusedPromptTokens = 0;  // taken from the previous generation's cache, not run again
    bool stopped = false;  // ended on an end-of-turn or end-of-sequence token, not the token limit
};

// What a model runner needs of a loaded model, so that runners can be tested over a scripted one.
class TextModel {
public:
    virtual ~TextModel() = default;
    // Replaces the model's adapter with the one in the folder's adapters.safetensors.
    virtual Status applyAdapter(const std::filesystem::path& adapterFolder) = 0;
    virtual Result<Generation> generate(const std::vector<ChatMessage>& messages, const GenerationParameters& parameters,
                                        const CancelCheck& cancelled) = 0;
};

// Loads model folders; releasing a model is dropping the last reference to it.
struct LanguageModelEngine {
    std::function<Result<std::shared_ptr<TextModel>>(const std::filesystem::path& folder)> load;

    // Every model it loads runs on one pool of `threads` workers, made at the first load.
    static LanguageModelEngine live(int threads);
};

class LanguageModel final : public TextModel {
public:
    // Rank and scale of the cleanup packs' low-rank adapters.
    static constexpr int adapterRank = 8;
    static constexpr float adapterScale = 20.0f;

    static Result<std::shared_ptr<LanguageModel>> load(const std::filesystem::path& folder,
                                                       std::shared_ptr<ThreadPool> pool);

    Status applyAdapter(const std::filesystem::path& adapterFolder) override;
    Status applyAdapterFile(const std::filesystem::path& file);
    Result<Generation> generate(const std::vector<ChatMessage>& messages, const GenerationParameters& parameters,
                                const CancelCheck& cancelled) override;

    const ModelConfig& config() const { return model_->config(); }
    const Tokenizer& tokenizer() const { return tokenizer_; }
    const ChatTemplate& chatTemplate() const { return template_; }
    const Qwen2Model& model() const { return *model_; }
    void setThreadPool(ThreadPool& pool) { model_->setThreadPool(pool); }
    const std::set<int>& stopTokens() const { return stopTokens_; }

private:
    LanguageModel(std::unique_ptr<Qwen2Model> model, Tokenizer tokenizer, ChatTemplate chat)
        : model_(std::move(model)), tokenizer_(std::move(tokenizer)), template_(chat) {}

    std::unique_ptr<Qwen2Model> model_;
    Tokenizer tokenizer_;
    ChatTemplate template_;
    std::set<int> stopTokens_;
    std::mutex mutex_;  // one generation at a time over the kept cache
    Qwen2Model::Cache cache_;
    std::vector<int> cachedTokens_;  // the tokens whose keys and values cache_ holds, in order
};

// The most likely token; the lowest id among equals.
int greedyToken(const std::vector<float>& logits);

} // namespace orvane::lm
