/*
 * Carries out an edit of the rule list and then writes the result to storage. The visit replaces
 * the state with a new list, and the save that follows takes that list, so the order of the two
 * matters. New ids come from the injected generator, which lets a test supply its own.
 */
#include "OrvaneCore/Features/TextRulesFeature.hpp"

#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/SaveRecordEffect.hpp"
#include "Store/Store.hpp"
#include "Store/UuidGenerator.hpp"

namespace orvane {

namespace {

using Feature = TextRulesFeature;
using Action = Feature::Action;
using E = Effect<Action>;

E save(const TextRules& rules) { return saveRecordEffect<Action, TextRulesStore>(rules); }

} // namespace

Effect<Action> TextRulesFeature::reduce(State& rules, const Action& action, const Records& records)
{
    std::visit(overloaded{
                   [&](const AddTapped& add) {
                       // The first call looks up the generator, the second draws an id from it.
                       rules = rules.upserting(TextRule{
                           .id = dependency<UuidGenerator>()(), .kind = add.kind, .trigger = add.trigger, .replacement = add.replacement});
                   },
                   [&](const RemoveTapped& remove) { rules = rules.removing(remove.id); },
                   [&](const SetEnabled& set) { rules = rules.settingEnabled(set.enabled, set.id); },
                   [&](const UpdateTapped& update) { rules = rules.updating(update.id, update.trigger, update.replacement); },
                   [&](const ResetTransformsTapped&) {
                       // Transforms are cleared before the dictionary words come in, so the words
                       // are not removed again. The generator itself is handed over rather than
                       // one id, because there can be many words.
                       rules = rules.removingAll(TextRule::Kind::transform).addingDictionaryWords(records.dictionary, dependency<UuidGenerator>());
                   },
                   [&](const Imported& imported) { rules = imported.rules; },
               },
               action);
    return save(rules);
}

std::ostream& operator<<(std::ostream& out, const TextRulesFeature::Action& action)
{
    // Triggers, replacements and ids are left out of the printed form; only a kind, a switch or a
    // count appears.
    std::visit(overloaded{
                   [&](const Feature::AddTapped& a) { out << "addTapped(" << rawValue(a.kind) << ")"; },
                   [&](const Feature::RemoveTapped&) { out << "removeTapped"; },
                   [&](const Feature::SetEnabled& a) { out << "setEnabled(" << (a.enabled ? "true" : "false") << ")"; },
                   [&](const Feature::UpdateTapped&) { out << "updateTapped"; },
                   [&](const Feature::ResetTransformsTapped&) { out << "resetTransformsTapped"; },
                   [&](const Feature::Imported& a) { out << "imported(" << a.rules.rules.size() << " rules)"; },
               },
               action);
    return out;
}

} // namespace orvane
