#pragma once

// What the agent-config file brought into the app's dictionary and text rules. Kept in the
// settings record, so that what the file later drops can be taken out again, also after a
// relaunch, while terms and rules the user entered in the app stay.

#include "Base/JsonFwd.hpp"
#include "OrvaneAgentConfig/AgentConfig.hpp"
#include "OrvaneCore/Models/TextRules.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct AgentConfigImport {
    // The file's dictionary and usable rules as last applied, the rules with the ids they got
    // (a nil id for a rule the app did not take).
    std::vector<std::string> dictionary;
    std::vector<TextRule> rules;
    // The terms the app's dictionary holds because the file brought them.
    std::vector<std::string> addedTerms;

    bool operator==(const AgentConfigImport&) const = default;
};

// The file's rules as the app can use them, and what was dropped, counted for the log.
struct AgentConfigRuleMapping {
    std::vector<TextRule> rules; // nil ids; the later of two rules of one kind and trigger wins
    std::size_t unknownKind = 0;
    std::size_t unusable = 0;          // blank trigger or empty replacement
    std::size_t controlCharacters = 0; // a replacement that would type control characters

    std::size_t dropped() const { return unknownKind + unusable + controlCharacters; }
};

AgentConfigRuleMapping mapAgentConfigRules(const std::vector<AgentConfig::Rule>& rules);

// A control character other than tab and line feed: typed into a terminal it acts instead of showing.
bool hasUnsafeControlCharacters(std::string_view text);

struct AgentConfigApplication {
    std::vector<std::string> dictionary;
    TextRules rules;
    AgentConfigImport imported;
};

// Combines a delivery with the app's own dictionary and rules; nothing when the delivery equals
// the one last applied. A file rule new or changed since then replaces an app rule of its kind and
// trigger (ignoring case); an unchanged one the user removed or replaced in the app stays away.
std::optional<AgentConfigApplication> applyingAgentConfig(const std::vector<std::string>& fileDictionary,
                                                          const std::vector<TextRule>& fileRules,
                                                          const std::optional<AgentConfigImport>& previous,
                                                          const std::vector<std::string>& dictionary,
                                                          const TextRules& rules,
                                                          const std::function<Uuid()>& newID);

Json toJson(const AgentConfigImport& imported);
bool decodeValue(const Json& value, AgentConfigImport& out);

} // namespace orvane
