/*
 * Finds a model folder's chat template, checks that it is ChatML and turns messages into prompt
 * token ids. The template is never executed: templateText fetches it, make searches it for the
 * pieces of the form and keeps two marker ids, and render lays out the turns itself around those
 * ids. The tokenizer given to render must agree with the one make took the ids from, or they would
 * stand for other tokens.
 */
#include "OrvaneLM/ChatTemplate.hpp"

#include "Base/Regex.hpp"
#include "OrvaneLM/TextFile.hpp"

#include <nlohmann/json.hpp>


namespace orvane::lm {
namespace {

bool mentions(std::string_view text, const char* pattern)
{
    // A pattern that fails to compile counts as not found, so make then refuses the template.
    auto regex = Regex::make(pattern);
    return regex && regex->hasMatch(text);
}

} // namespace

Result<std::string> ChatTemplate::templateText(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::exists(folder / "chat_template.jinja", error)) return readTextFile(folder / "chat_template.jinja");
    auto config = readTextFile(folder / "tokenizer_config.json");
    if (!config) return Error{"The model folder has no chat template."};
    auto json = nlohmann::json::parse(config.value(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Error{"tokenizer_config.json is not a JSON object."};
    auto it = json.find("chat_template");
    if (it != json.end() && it->is_string()) return it->get<std::string>();
    // The array form holds several named templates. Of two entries named "tool" and "default", the
    // second is returned; without a usable "default" the search ends in the error below.
    if (it != json.end() && it->is_array())
        for (const auto& entry : *it)
            if (entry.is_object() && entry.value("name", "") == "default" && entry.contains("template")
                && entry["template"].is_string())
                return entry["template"].get<std::string>();
    return Error{"The model folder has no chat template."};
}

Result<ChatTemplate> ChatTemplate::make(std::string_view text, const Tokenizer& tokenizer)
{
    // The template must open turns with the start marker and the message's role, put the content in,
    // close with the end marker, and open the assistant's turn for the generation prompt.
    bool chatML = text.find("<|im_start|>") != std::string_view::npos && text.find("<|im_end|>") != std::string_view::npos
        && mentions(text, R"(message(\.role|\[\s*['"]role['"]\s*\]))")
        && mentions(text, R"(message(\.content|\[\s*['"]content['"]\s*\]))")
        && mentions(text, R"(add_generation_prompt)") && mentions(text, R"(<\|im_start\|>assistant\\n)");
    // The assistant pattern above matches a backslash followed by n, as template source spells a
    // newline inside a string, not a real line break.
    if (!chatML) return Error{"The model's chat template is not the ChatML form this engine renders."};
    // Each marker must be a single token, because render puts exactly one id at each end of a
    // turn.
    auto start = tokenizer.tokenId("<|im_start|>");
    auto end = tokenizer.tokenId("<|im_end|>");
    if (!start || !end) return Error{"The tokenizer lacks the chat turn markers."};
    ChatTemplate result;
    result.start_ = *start;
    result.end_ = *end;
    return result;
}

Result<std::vector<int>> ChatTemplate::render(const std::vector<ChatMessage>& messages, const Tokenizer& tokenizer,
                                              const CancelCheck& cancelled) const
{
    std::vector<int> ids;
    bool stopped = false;
    // Once encode gives no value, the flag keeps later calls from encoding. The loop still runs
    // on, and the incomplete ids are dropped after it.
    auto append = [&](const std::string& text) {
        auto more = stopped ? std::nullopt : tokenizer.encode(text, false, cancelled);
        if (!more) {
            stopped = true;
            return;
        }
        ids.insert(ids.end(), more->begin(), more->end());
    };
    for (const auto& message : messages) {
        if (message.role != "system" && message.role != "user" && message.role != "assistant")
            return Error{"The chat role \"" + message.role + "\" is not supported."};
        // A user message "Hi" becomes start_, the tokens of "user\nHi", end_ and the tokens of
        // "\n".
        ids.push_back(start_);
        append(message.role + "\n" + message.content);
        ids.push_back(end_);
        append("\n");
    }
    ids.push_back(start_);
    append("assistant\n");
    if (stopped) return Error{"Cancelled."};
    return ids;
}

} // namespace orvane::lm
