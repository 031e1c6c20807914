#pragma once

#include "Base/JsonFwd.hpp"
#include "Base/Uuid.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// A user's replacement: a snippet expands a spoken trigger, a transform fixes a word wherever it occurs.
struct TextRule {
    enum class Kind { snippet, transform };

    Uuid id;
    Kind kind = Kind::snippet;
    std::string trigger;     // as entered; matched trimmed
    std::string replacement; // inserted literally
    bool isEnabled = true;

    // A trigger that is not blank and a replacement that is not empty.
    bool isUsable() const;
    // Same kind, and triggers equal once lower-cased (not trimmed).
    static bool sameKindAndTrigger(const TextRule& a, const TextRule& b);

    bool operator==(const TextRule&) const = default;
};

inline constexpr std::array<TextRule::Kind, 2> allTextRuleKinds{TextRule::Kind::snippet, TextRule::Kind::transform};
std::string_view rawValue(TextRule::Kind kind);
std::optional<TextRule::Kind> textRuleKind(std::string_view raw);
// "Snippet" or "Transform".
std::string_view title(TextRule::Kind kind);

// The ordered rule list: the order of application within a kind and of the pages' lists.
struct TextRules {
    std::vector<TextRule> rules;

    // Replaces every rule of the same kind and trigger and appends the rule; unusable rules change nothing.
    TextRules upserting(const TextRule& rule) const;
    TextRules removing(Uuid id) const;
    TextRules settingEnabled(bool enabled, Uuid id) const;
    // The rule with a new trigger and replacement, moved to the end; nothing changes when the result is unusable.
    TextRules updating(Uuid id, std::string_view trigger, std::string_view replacement) const;
    TextRules removingAll(TextRule::Kind kind) const;
    std::vector<TextRule> rulesOfKind(TextRule::Kind kind) const;
    // One enabled transform per word that no transform already has as its trigger (ignoring case),
    // each identified by `newID`.
    TextRules addingDictionaryWords(const std::vector<std::string>& words, const std::function<Uuid()>& newID) const;

    // Every enabled snippet, then every enabled transform, each on the output of the one before.
    std::string apply(std::string_view text) const;
    // The trimmed trigger matched literally, case-insensitively, with word boundaries at its word-character ends.
    static std::string replaceMatches(std::string_view trigger, std::string_view replacement, std::string_view text);

    bool operator==(const TextRules&) const = default;
};

Json toJson(TextRule::Kind kind);
bool decodeValue(const Json& value, TextRule::Kind& out);
Json toJson(const TextRule& rule);
bool decodeValue(const Json& value, TextRule& out);
Json toJson(const TextRules& rules);
bool decodeValue(const Json& value, TextRules& out);

} // namespace orvane
