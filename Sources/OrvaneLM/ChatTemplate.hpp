#pragma once

// The chat form of a model folder. The engine renders one form itself, ChatML (turns opened by
// <|im_start|> and the role, closed by <|im_end|>), and accepts a folder's template only when it
// is that form; a template that needs more of its template language is refused at load.

#include "OrvaneLM/Result.hpp"
#include "OrvaneLM/Tokenizer.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::lm {

struct ChatMessage {
    std::string role;  // "system", "user" or "assistant"
    std::string content;
};

class ChatTemplate {
public:
    // The template text of a folder: chat_template.jinja, else tokenizer_config.json's chat_template.
    static Result<std::string> templateText(const std::filesystem::path& folder);
    static Result<ChatTemplate> make(std::string_view templateText, const Tokenizer& tokenizer);

    // The prompt's token ids, ending in the opened assistant turn. Message contents are encoded as
    // plain text, so markers inside them stay text. Fails as "Cancelled." once cancelled says so.
    Result<std::vector<int>> render(const std::vector<ChatMessage>& messages, const Tokenizer& tokenizer,
                                    const CancelCheck& cancelled = {}) const;

    int endOfTurn() const { return end_; }

private:
    int start_ = 0;
    int end_ = 0;
};

} // namespace orvane::lm
