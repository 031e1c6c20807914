/*
 * Merges what the agent-config file delivers into the app's dictionary and text rules. A delivery
 * is first mapped to usable rules, then compared with the record of the last one applied, which
 * tells the file's own entries from the user's. The merge returns the new dictionary and rules
 * together with a new record, and the three belong together: the next merge relies on the record's
 * ids and added terms matching what the app holds. The JSON functions at the end carry that record
 * across a relaunch.
 */
#include "OrvaneCore/Models/AgentConfigImport.hpp"

#include "Base/Json.hpp"

#include "Base/Text.hpp"

#include <algorithm>

namespace orvane {

namespace {

// Trimmed before matching, so "Foo" and "Foo " share a key.
std::string termKey(std::string_view term) { return AgentConfig::matchKey(text::trimmed(term)); }

// Ids are left out, because rules fresh from the file carry nil ids while recorded ones may have
// real ones.
bool sameContent(const TextRule& a, const TextRule& b)
{
    return a.kind == b.kind && a.trigger == b.trigger && a.replacement == b.replacement && a.isEnabled == b.isEnabled;
}

// Also ignores the switch, so a rule the user only turned on or off still counts as the file's.
bool sameText(const TextRule& a, const TextRule& b)
{
    return a.kind == b.kind && a.trigger == b.trigger && a.replacement == b.replacement;
}

bool sameRules(const std::vector<TextRule>& a, const std::vector<TextRule>& b)
{
    // The order of the rules counts, and the four-iterator form makes lists of different length
    // unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameContent);
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

bool hasUnsafeControlCharacters(std::string_view value)
{
    // Checked by code point, not by byte: "É" is the bytes C3 89 in UTF-8, and 89 alone would look
    // like a control character from the 80 to 9F range.
    for (char32_t c : text::toCodePoints(value)) {
        if (c == U'\t' || c == U'\n')
            continue;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
            return true;
    }
    return false;
}

AgentConfigRuleMapping mapAgentConfigRules(const std::vector<AgentConfig::Rule>& rules)
{
    AgentConfigRuleMapping mapping;
    for (const auto& rule : rules) {
        // A rule is counted under the first check it fails, so the three counters add up without
        // counting one twice.
        const auto kind = textRuleKind(rule.kind);
        if (!kind) {
            ++mapping.unknownKind;
            continue;
        }
        if (hasUnsafeControlCharacters(rule.replacement)) {
            ++mapping.controlCharacters;
            continue;
        }
        TextRule mapped{Uuid(), *kind, rule.trigger, rule.replacement, rule.enabled};
        if (!mapped.isUsable()) {
            ++mapping.unusable;
            continue;
        }
        // Done only once the new rule has passed the checks, so an unusable repeat does not push
        // out an earlier good rule. The winner takes the later place: A, B, A2 becomes B, A2.
        std::erase_if(mapping.rules, [&](const TextRule& r) { return TextRule::sameKindAndTrigger(r, mapped); });
        mapping.rules.push_back(std::move(mapped));
    }
    return mapping;
}

std::optional<AgentConfigApplication> applyingAgentConfig(const std::vector<std::string>& fileDictionary,
                                                          const std::vector<TextRule>& fileRules,
                                                          const std::optional<AgentConfigImport>& previous,
                                                          const std::vector<std::string>& dictionary,
                                                          const TextRules& rules,
                                                          const std::function<Uuid()>& newID)
{
    // Ids are not compared here, since those in the record were given out by an earlier merge.
    if (previous && previous->dictionary == fileDictionary && sameRules(previous->rules, fileRules))
        return std::nullopt;
    // Without a record nothing counts as brought by the file, so the user keeps every present term
    // and rule.
    const AgentConfigImport before = previous.value_or(AgentConfigImport{});

    AgentConfigApplication result;
    result.imported.dictionary = fileDictionary;

    // Terms: the file's own follow the file; the user's are never touched.
    std::vector<bool> termTaken(fileDictionary.size(), false);
    for (const auto& term : dictionary) {
        if (!contains(before.addedTerms, term)) {
            result.dictionary.push_back(term);
            continue;
        }
        // A term the file brought stays in its place but takes the file's current spelling: "Foo"
        // becomes "Foo " if the file now says so. With no matching entry left in the file it is
        // not pushed, which is how a dropped term disappears.
        const auto key = termKey(term);
        for (std::size_t i = 0; i < fileDictionary.size(); ++i) {
            if (!termTaken[i] && termKey(fileDictionary[i]) == key) {
                termTaken[i] = true;
                result.dictionary.push_back(fileDictionary[i]);
                result.imported.addedTerms.push_back(fileDictionary[i]);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < fileDictionary.size(); ++i) {
        if (termTaken[i])
            continue;
        const auto& term = fileDictionary[i];
        const auto key = termKey(term);
        // The result grows during this loop, so two file terms with one key are added once. A term
        // the user already had is not noted in addedTerms, so it stays when the file later drops
        // it.
        const bool present = std::any_of(result.dictionary.begin(), result.dictionary.end(),
                                         [&](const std::string& t) { return termKey(t) == key; });
        // A term the file already had that is gone from the app was removed there by the user.
        if (present || key.empty() || contains(before.dictionary, term))
            continue;
        result.dictionary.push_back(term);
        result.imported.addedTerms.push_back(term);
    }

    // A dropped term also takes the transform the launch made of it.
    std::vector<std::string> droppedTerms;
    // Compared by exact spelling, so a respelled term counts as dropped under its old spelling.
    for (const auto& term : before.addedTerms)
        if (contains(dictionary, term) && !contains(result.dictionary, term))
            droppedTerms.push_back(term);

    // Rules: the file's unchanged rules keep their id and place; what it dropped goes.
    std::vector<TextRule> imported(fileRules);
    std::vector<bool> ruleTaken(fileRules.size(), false);
    std::vector<TextRule> kept;
    for (const auto& rule : rules.rules) {
        if (rule.kind == TextRule::Kind::transform && rule.trigger == rule.replacement &&
            contains(droppedTerms, rule.trigger))
            continue;
        // A nil id marks a file rule the app did not take, so it must not match anything.
        const auto last = std::find_if(before.rules.begin(), before.rules.end(),
                                       [&](const TextRule& l) { return l.id != Uuid() && l.id == rule.id; });
        // Either the rule never came from the file or its text was edited in the app; both make it
        // the user's own. Its file rule stays unclaimed and is judged in the last loop.
        if (last == before.rules.end() || !sameText(*last, rule)) {
            kept.push_back(rule);
            continue;
        }
        // Each file rule can be claimed once. If the loop ends without a match, the file dropped
        // or changed this rule, and it is left out of the kept ones.
        for (std::size_t i = 0; i < fileRules.size(); ++i) {
            if (ruleTaken[i] || !sameText(fileRules[i], *last))
                continue;
            ruleTaken[i] = true;
            TextRule stays = rule;
            // The user's switch stands until the file changes the rule's own.
            if (fileRules[i].isEnabled != last->isEnabled)
                stays.isEnabled = fileRules[i].isEnabled;
            imported[i].id = stays.id;
            kept.push_back(std::move(stays));
            break;
        }
    }
    result.rules = TextRules{std::move(kept)};
    for (std::size_t i = 0; i < fileRules.size(); ++i) {
        if (ruleTaken[i])
            continue;
        // The switch is part of this comparison, so flipping it in the file makes the rule count
        // as changed and brings it in again.
        const bool unchanged = std::any_of(before.rules.begin(), before.rules.end(),
                                           [&](const TextRule& l) { return sameContent(l, fileRules[i]); });
        if (previous && unchanged) {
            imported[i].id = Uuid();
            continue;
        }
        TextRule rule = fileRules[i];
        // The same id goes to the app's rule and to the record, because the next merge finds the
        // file's rules by id.
        rule.id = newID();
        imported[i].id = rule.id;
        result.rules = result.rules.upserting(rule);
    }
    result.imported.rules = std::move(imported);
    return result;
}

Json toJson(const AgentConfigImport& imported)
{
    // The keys must stay in step with decodeValue, which requires all three.
    Json object = Json::object();
    object["dictionary"] = imported.dictionary;
    Json rules = Json::array();
    for (const auto& rule : imported.rules)
        rules.push_back(toJson(rule));
    object["rules"] = std::move(rules);
    object["addedTerms"] = imported.addedTerms;
    return object;
}

bool decodeValue(const Json& value, AgentConfigImport& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    AgentConfigImport imported{
        .dictionary = r.required<std::vector<std::string>>("dictionary"),
        .rules = r.required<std::vector<TextRule>>("rules"),
        .addedTerms = r.required<std::vector<std::string>>("addedTerms"),
    };
    // The output is assigned only after every field was read, so a failed decode leaves it
    // untouched.
    if (!r.ok())
        return false;
    out = std::move(imported);
    return true;
}

} // namespace orvane
