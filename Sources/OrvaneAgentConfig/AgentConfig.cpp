/*
 * Reads, writes, edits and validates the agent configuration. decoded turns JSON into a config or
 * an error and looks at structure and types only; validated then builds a cleaned copy with a list
 * of complaints and leaves its source as it was. The edit methods change the stored lists
 * directly, so limits and leftover duplicates are dealt with only when validated runs. Validation,
 * edits and lookup compare through matchKey, which gives them the same notion of equal terms and
 * triggers.
 */
#include "OrvaneAgentConfig/AgentConfig.hpp"

#include "Base/Json.hpp"
#include "Base/Text.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace orvane {

namespace {

// A character holds at least one code point of at least one byte, so most texts are settled by
// counting bytes or code points; segmenting into characters is the slow path.
bool isLongerThan(std::string_view s, std::size_t limit)
{
    // With a limit of 100, a text of 100 bytes passes here, and 150 bytes that form 75 two-byte
    // letters pass at the code-point count. Only a text with more than 100 code points, or one
    // that is not valid UTF-8, has to be segmented.
    if (s.size() <= limit)
        return false;
    if (text::isValidUtf8(s)) {
        // Bytes of the form 10xxxxxx continue a code point, so counting all others counts the code
        // points. That holds only for valid UTF-8, hence the test before it.
        const auto codePoints = static_cast<std::size_t>(
            std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        if (codePoints <= limit)
            return false;
    }
    return text::graphemeCount(s) > limit;
}

// Keeps a complaint about an overlong text from repeating all of it.
std::string prefixForSubject(std::string_view s)
{
    constexpr std::size_t subjectLength = 40;
    return text::graphemePrefix(s, subjectLength);
}

} // namespace

const std::vector<std::string>& AgentConfig::validKinds()
{
    static const std::vector<std::string> kinds{"snippet", "transform"};
    return kinds;
}

bool AgentConfig::isValidKind(std::string_view kind)
{
    const auto& kinds = validKinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::string AgentConfig::unknownKindReason(std::string_view kind)
{
    return "unknown kind '" + std::string(kind) + "' — use " + text::joined(validKinds(), " or ");
}

std::string AgentConfig::matchKey(std::string_view s)
{
    // Normalising comes last, so the key is composed whatever lower-casing produced.
    return text::normalizedNFC(text::lowercased(s));
}

AgentConfig::Validation AgentConfig::validated() const
{
    Validation result;
    result.config.version = version;
    auto& complaints = result.complaints;

    std::unordered_set<std::string> seenTerms;
    auto& terms = result.config.dictionary;
    for (const auto& entry : dictionary) {
        std::string term = text::trimmed(entry);
        // A blank term is dropped without a complaint, unlike a blank trigger further down.
        if (term.empty())
            continue;
        if (isLongerThan(term, maxTermLength)) {
            complaints.push_back({prefixForSubject(term), "longer than " + std::to_string(maxTermLength) + " characters"});
            continue;
        }
        // The insertion tests and records in one step. The first spelling stays: "Foo" followed by
        // "foo" leaves "Foo", and no complaint is made.
        if (!seenTerms.insert(matchKey(term)).second)
            continue;
        terms.push_back(std::move(term));
    }
    // Applied after the cleaning, so blank, overlong and repeated entries do not use up any of the
    // 2000 places.
    if (terms.size() > maxDictionaryEntries) {
        complaints.push_back({"dictionary", "more than " + std::to_string(maxDictionaryEntries) + " entries; extra ones ignored"});
        terms.resize(maxDictionaryEntries);
    }

    std::unordered_set<std::string> seenTriggers;
    auto& kept = result.config.rules;
    // Each rule gets at most one complaint, for the first check it fails, so the order of the
    // checks decides which reason is reported.
    for (const auto& rule : rules) {
        std::string trigger = text::trimmed(rule.trigger);
        if (trigger.empty()) {
            complaints.push_back({"(empty trigger)", "a rule needs something to match"});
            continue;
        }
        if (!isValidKind(rule.kind)) {
            complaints.push_back({trigger, unknownKindReason(rule.kind)});
            continue;
        }
        if (isLongerThan(trigger, maxTermLength)) {
            complaints.push_back({prefixForSubject(trigger), "trigger longer than " + std::to_string(maxTermLength) + " characters"});
            continue;
        }
        if (isLongerThan(rule.replacement, maxReplacementLength)) {
            complaints.push_back({trigger, "replacement longer than " + std::to_string(maxReplacementLength) + " characters"});
            continue;
        }
        std::string key = matchKey(trigger);
        // A transform is applied to its own output again, so one that re-creates its trigger never settles.
        if (rule.kind != "snippet" && matchKey(rule.replacement).find(key) != std::string::npos) {
            // Both sides are in key form, and the trigger is found inside longer words too: a
            // transform from "cat" to "Category" is refused.
            complaints.push_back({trigger, "replacement contains the trigger, which would loop"});
            continue;
        }
        // Only rules that passed the checks above are recorded, so a refused rule does not block a
        // later good one with the same trigger. A disabled rule does count and can shut out an
        // enabled one after it.
        if (seenTriggers.count(key) != 0) {
            complaints.push_back({trigger, "duplicate trigger; keeping the first"});
            continue;
        }
        seenTriggers.insert(std::move(key));
        // The trigger is stored trimmed, but the replacement is copied as it is, with any blanks
        // or line breaks at its ends.
        kept.push_back({rule.kind, std::move(trigger), rule.replacement, rule.enabled});
    }
    if (kept.size() > maxRules) {
        complaints.push_back({"rules", "more than " + std::to_string(maxRules) + "; extra ones ignored"});
        kept.resize(maxRules);
    }

    if (style) {
        std::string cleaned = text::trimmed(*style);
        // An overlong style is cut and kept, whereas an overlong term or rule is dropped.
        if (isLongerThan(cleaned, maxStyleLength)) {
            complaints.push_back({"style", "longer than " + std::to_string(maxStyleLength) + " characters; truncated"});
            cleaned = text::graphemePrefix(cleaned, maxStyleLength);
        }
        // A style of nothing but blanks ends up unset, with no complaint.
        if (!cleaned.empty())
            result.config.style = std::move(cleaned);
    }
    return result;
}

void AgentConfig::addTerms(const std::vector<std::string>& words)
{
    // Fixed at the start of the call: a word given twice here is appended twice and validation drops the copy.
    std::unordered_set<std::string> present;
    for (const auto& entry : dictionary)
        present.insert(matchKey(text::trimmed(entry)));
    for (const auto& word : words) {
        std::string term = text::trimmed(word);
        if (term.empty() || present.count(matchKey(term)) != 0)
            continue;
        dictionary.push_back(std::move(term));
    }
}

void AgentConfig::removeTerms(const std::vector<std::string>& words)
{
    // A blank word gives an empty key, which also removes the blank entries of the dictionary.
    std::unordered_set<std::string> doomed;
    for (const auto& word : words)
        doomed.insert(matchKey(text::trimmed(word)));
    // A hand-edited file may pad its entries; validation trims them, so edits match them trimmed.
    std::erase_if(dictionary, [&](const std::string& entry) { return doomed.count(matchKey(text::trimmed(entry))) != 0; });
}

void AgentConfig::upsertRule(const Rule& rule)
{
    const std::string key = matchKey(text::trimmed(rule.trigger));
    // Only the first match is replaced, whole and in its place, with `enabled` and `kind` taken
    // from the new rule. Since validation keeps the first of several duplicates, changing a later
    // one could have no effect.
    auto existing = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return matchKey(text::trimmed(r.trigger)) == key; });
    if (existing != rules.end())
        *existing = rule;
    else
        rules.push_back(rule);
}

void AgentConfig::removeRule(std::string_view trigger)
{
    const std::string key = matchKey(text::trimmed(trigger));
    // Takes out every match: removing only the first would let a later duplicate come into force
    // at the next validation.
    std::erase_if(rules, [&](const Rule& r) { return matchKey(text::trimmed(r.trigger)) == key; });
}

const AgentConfig::Rule* AgentConfig::findRule(std::string_view trigger) const
{
    const std::string key = matchKey(text::trimmed(trigger));
    auto found = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return matchKey(text::trimmed(r.trigger)) == key; });
    // The pointer leads into `rules`, so adding or removing rules can leave it dangling; use it
    // before the next edit.
    return found == rules.end() ? nullptr : &*found;
}

std::optional<std::string> AgentConfig::encoded() const
{
    Json document = Json::object();
    document["version"] = version;
    document["dictionary"] = Json::array();
    for (const auto& term : dictionary)
        document["dictionary"].push_back(term);
    document["rules"] = Json::array();
    for (const auto& rule : rules)
        document["rules"].push_back(Json{{"kind", rule.kind}, {"trigger", rule.trigger}, {"replacement", rule.replacement}, {"enabled", rule.enabled}});
    // Without a style the key is left out, not written as null.
    if (style)
        document["style"] = *style;
    return json::dumpPrettySorted(document);
}

std::variant<AgentConfig, AgentConfig::DecodeError> AgentConfig::decoded(std::string_view bytes)
{
    std::string parseError;
    auto document = json::parse(bytes, parseError);
    if (!document)
        return DecodeError{parseError.empty() ? std::string("not a JSON document") : parseError};

    json::Reader reader(*document);
    AgentConfig config;
    // The number is carried along as read; neither decoding nor validation compares it with a
    // supported version.
    config.version = reader.required<std::int64_t>("version");
    // An array is read item by item so that an error can name the position, such as
    // "dictionary[3]".
    if (const Json* entries = reader.find("dictionary"); entries && entries->is_array()) {
        for (std::size_t i = 0; i < entries->size(); ++i) {
            auto term = json::asString((*entries)[i]);
            if (!term) {
                reader.fail("wrong type at \"dictionary[" + std::to_string(i) + "]\"");
                break;
            }
            config.dictionary.push_back(std::move(*term));
        }
    } else {
        // Called only for the error it records when the member is missing or not an array; its
        // result is not used.
        reader.required<std::vector<std::string>>("dictionary");
    }
    if (const Json* entries = reader.find("rules"); entries && entries->is_array()) {
        // The reader's state is part of the condition, so the loop ends after the first rule that
        // fails.
        for (std::size_t i = 0; i < entries->size() && reader.ok(); ++i) {
            json::Reader r((*entries)[i], "rules[" + std::to_string(i) + "]");
            Rule rule{.kind = r.required<std::string>("kind"),
                      .trigger = r.required<std::string>("trigger"),
                      .replacement = r.required<std::string>("replacement"),
                      .enabled = r.required<bool>("enabled")};
            // An item that is not an object is reported like a mistyped term, for example wrong
            // type at "rules[2]"; other messages are passed on as the inner reader worded them.
            if (!r.ok())
                reader.fail(*r.error() == "expected an object" ? "wrong type at \"rules[" + std::to_string(i) + "]\"" : *r.error());
            config.rules.push_back(std::move(rule));
        }
    } else {
        reader.required<std::vector<Json>>("rules");
    }
    config.style = reader.optional<std::string>("style");
    // Entries read before a failure are already in `config`, perhaps with a half-read rule, so
    // this test must stand before the return.
    if (!reader.ok())
        return DecodeError{*reader.error()};
    return config;
}

} // namespace orvane
