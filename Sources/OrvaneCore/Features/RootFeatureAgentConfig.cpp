// The agent-config file's dictionary and rules into the app's own.

#include "OrvaneCore/Features/RootFeatureParts.hpp"

#include "OrvaneCore/Models/AgentConfigImport.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/UuidGenerator.hpp"

#include <string>

namespace orvane::root {

// Merges the file's terms and usable rules with what an earlier import left in the settings, then
// splits the result: dictionary and import record go into the settings record here, and the rules
// go through the rules child, whose effect is mapped back to a root action.
E agentConfigChanged(State& state, const AgentConfig& config)
{
    const auto mapping = mapAgentConfigRules(config.rules);
    // Only counts go to the log, not the text of the rules.
    if (mapping.dropped() > 0) {
        static const Logger log("dictation");
        log.notice("agent config: dropped " + std::to_string(mapping.dropped()) + " rules (unknown kind " +
                   std::to_string(mapping.unknownKind) + ", blank trigger or empty replacement " +
                   std::to_string(mapping.unusable) + ", control characters " +
                   std::to_string(mapping.controlCharacters) + ")");
    }
    auto& settings = state.settings.settings;
    auto applied = applyingAgentConfig(config.dictionary, mapping.rules, settings.agentConfigImport,
                                       settings.voice.customDictionary, state.textRules, dependency<UuidGenerator>());
    // An empty result ends the step with settings and rules untouched.
    if (!applied)
        return E::none();
    // This must come before the reduce below, which is handed the settings' dictionary and would
    // otherwise see the old terms.
    settings.voice.customDictionary = std::move(applied->dictionary);
    settings.agentConfigImport = std::move(applied->imported);
    // The rules child keeps and saves the list; the root's step saves the settings record.
    return TextRulesFeature::reduce(state.textRules, TextRulesFeature::Imported{std::move(applied->rules)},
                                    TextRulesFeature::Records{settings.voice.customDictionary})
        .map<Action>([](TextRulesFeature::Action a) { return Action(AppFeature::Rules{std::move(a)}); });
}

} // namespace orvane::root
