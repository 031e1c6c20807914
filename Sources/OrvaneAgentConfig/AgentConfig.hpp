#pragma once

// The agent-config value: dictionary words, snippet and transform rules and a style instruction,
// with the validation that is the one gate between a hand- or agent-written file and the app.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

struct AgentConfig {
    struct Rule {
        std::string kind;         // "snippet" or "transform"; anything else is refused by validation
        std::string trigger;      // the spoken phrase the rule matches
        std::string replacement;  // the text put in its place
        bool enabled = true;

        bool operator==(const Rule&) const = default;
    };

    struct Complaint {
        std::string subject;  // the term or trigger, or "dictionary", "rules", "style", "(empty trigger)"
        std::string reason;

        bool operator==(const Complaint&) const = default;
    };

    struct Validation;

    struct DecodeError {
        std::string message;  // names the offending key or position
    };

    static constexpr std::string_view filename = "agent-config.json";
    static constexpr std::size_t maxDictionaryEntries = 2000;
    static constexpr std::size_t maxRules = 500;
    static constexpr std::size_t maxTermLength = 100;
    static constexpr std::size_t maxReplacementLength = 2000;
    static constexpr std::size_t maxStyleLength = 2000;
    // Their order fixes the wording "snippet or transform" in the unknown-kind reason.
    static const std::vector<std::string>& validKinds();
    static bool isValidKind(std::string_view kind);
    // "unknown kind '<kind>' — use snippet or transform", shared with the command line's own check.
    static std::string unknownKindReason(std::string_view kind);
    // The form in which terms and triggers are compared: lower-cased without a locale and composed,
    // so that canonically equivalent spellings match. Callers trim first where they must.
    static std::string matchKey(std::string_view text);

    AgentConfig(std::int64_t version = 1, std::vector<std::string> dictionary = {}, std::vector<Rule> rules = {},
                std::optional<std::string> style = std::nullopt)
        : version(version), dictionary(std::move(dictionary)), rules(std::move(rules)), style(std::move(style))
    {
    }

    std::int64_t version = 1;
    std::vector<std::string> dictionary;
    std::vector<Rule> rules;
    std::optional<std::string> style;

    bool operator==(const AgentConfig&) const = default;

    // Trims, drops, cuts and reports; never fails. The first survivor wins among duplicates.
    Validation validated() const;

    // Edits compare trimmed, lower-cased arguments with lower-cased stored values; none validates.
    void addTerms(const std::vector<std::string>& words);
    void removeTerms(const std::vector<std::string>& words);
    void upsertRule(const Rule& rule);
    void removeRule(std::string_view trigger);
    // The rule whose trimmed trigger matches, or nothing.
    const Rule* findRule(std::string_view trigger) const;

    // Pretty-printed JSON with sorted keys; nothing when the encoder refuses a value.
    std::optional<std::string> encoded() const;
    static std::variant<AgentConfig, DecodeError> decoded(std::string_view bytes);
};

struct AgentConfig::Validation {
    AgentConfig config;
    std::vector<Complaint> complaints;
};

} // namespace orvane
