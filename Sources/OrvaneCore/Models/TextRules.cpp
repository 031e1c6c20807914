#include "OrvaneCore/Models/TextRules.hpp"

#include "Base/Regex.hpp"
#include "Base/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace orvane {

namespace {

bool isWordCharacter(char32_t c) { return c == U'_' || text::isLetter(c) || text::isNumber(c); }

// Full case folding, the comparison case-insensitive matching makes: a trigger whose folded form
// is not inside the folded text cannot match, so most rules skip the regular expression entirely.
std::string folded(std::string_view s)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::optional<Regex> triggerPattern(const std::string& trimmed)
{
    std::string pattern;
    if (isWordCharacter(text::firstCodePoint(trimmed)))
        pattern += "\\b";
    pattern += Regex::escapedPattern(trimmed);
    if (isWordCharacter(text::lastCodePoint(trimmed)))
        pattern += "\\b";
    return Regex::make(pattern, RegexOptions{.caseInsensitive = true});
}

// The text under replacement with its folded form, refreshed only when a rule changed the text.
class RuleApplication {
public:
    explicit RuleApplication(std::string_view text) : text_(text), folded_(folded(text)) {}

    void apply(const TextRule& rule)
    {
        const std::string trimmed = text::trimmed(rule.trigger);
        if (trimmed.empty() || folded_.find(folded(trimmed)) == std::string::npos)
            return;
        const auto regex = triggerPattern(trimmed);
        if (!regex)
            return;
        std::string replaced = regex->replacing(text_, Regex::escapedTemplate(rule.replacement));
        if (replaced == text_)
            return;
        text_ = std::move(replaced);
        folded_ = folded(text_);
    }

    std::string take() { return std::move(text_); }

private:
    std::string text_;
    std::string folded_;
};

} // namespace

bool TextRule::isUsable() const { return !text::trimmed(trigger).empty() && !replacement.empty(); }

bool TextRule::sameKindAndTrigger(const TextRule& a, const TextRule& b)
{
    return a.kind == b.kind && text::lowercased(a.trigger) == text::lowercased(b.trigger);
}

std::string_view rawValue(TextRule::Kind kind) { return kind == TextRule::Kind::snippet ? "snippet" : "transform"; }

std::optional<TextRule::Kind> textRuleKind(std::string_view raw)
{
    for (auto kind : allTextRuleKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::string_view title(TextRule::Kind kind) { return kind == TextRule::Kind::snippet ? "Snippet" : "Transform"; }

TextRules TextRules::upserting(const TextRule& rule) const
{
    if (!rule.isUsable())
        return *this;
    TextRules result;
    for (const auto& existing : rules)
        if (!TextRule::sameKindAndTrigger(existing, rule))
            result.rules.push_back(existing);
    result.rules.push_back(rule);
    return result;
}

TextRules TextRules::removing(Uuid id) const
{
    TextRules result;
    for (const auto& rule : rules)
        if (rule.id != id)
            result.rules.push_back(rule);
    return result;
}

TextRules TextRules::settingEnabled(bool enabled, Uuid id) const
{
    TextRules result = *this;
    for (auto& rule : result.rules)
        if (rule.id == id)
            rule.isEnabled = enabled;
    return result;
}

TextRules TextRules::updating(Uuid id, std::string_view trigger, std::string_view replacement) const
{
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const TextRule& rule) { return rule.id == id; });
    if (found == rules.end())
        return *this;
    TextRule updated = *found;
    updated.trigger = std::string(trigger);
    updated.replacement = std::string(replacement);
    if (!updated.isUsable())
        return *this;
    return removing(id).upserting(updated);
}

TextRules TextRules::removingAll(TextRule::Kind kind) const
{
    TextRules result;
    for (const auto& rule : rules)
        if (rule.kind != kind)
            result.rules.push_back(rule);
    return result;
}

std::vector<TextRule> TextRules::rulesOfKind(TextRule::Kind kind) const
{
    std::vector<TextRule> result;
    for (const auto& rule : rules)
        if (rule.kind == kind)
            result.push_back(rule);
    return result;
}

TextRules TextRules::addingDictionaryWords(const std::vector<std::string>& words) const
{
    TextRules result = *this;
    for (const auto& word : words) {
        if (word.empty())
            continue;
        const std::string lowered = text::lowercased(word);
        const bool known = std::any_of(result.rules.begin(), result.rules.end(), [&](const TextRule& rule) {
            return rule.kind == TextRule::Kind::transform && text::lowercased(rule.trigger) == lowered;
        });
        if (known)
            continue;
        result = result.upserting(TextRule{Uuid::random(), TextRule::Kind::transform, word, word, true});
    }
    return result;
}

std::string TextRules::apply(std::string_view text) const
{
    RuleApplication application(text);
    for (auto kind : allTextRuleKinds)
        for (const auto& rule : rules)
            if (rule.kind == kind && rule.isEnabled)
                application.apply(rule);
    return application.take();
}

std::string TextRules::replaceMatches(std::string_view trigger, std::string_view replacement, std::string_view text)
{
    RuleApplication application(text);
    application.apply(TextRule{Uuid(), TextRule::Kind::transform, std::string(trigger), std::string(replacement), true});
    return application.take();
}

Json toJson(TextRule::Kind kind) { return std::string(rawValue(kind)); }

bool decodeValue(const Json& value, TextRule::Kind& out)
{
    const auto raw = json::asString(value);
    const auto kind = raw ? textRuleKind(*raw) : std::nullopt;
    if (!kind)
        return false;
    out = *kind;
    return true;
}

Json toJson(const TextRule& rule)
{
    Json object = Json::object();
    object["id"] = toJson(rule.id);
    object["kind"] = toJson(rule.kind);
    object["trigger"] = rule.trigger;
    object["replacement"] = rule.replacement;
    object["isEnabled"] = rule.isEnabled;
    return object;
}

bool decodeValue(const Json& value, TextRule& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    TextRule rule{
        .id = r.required<Uuid>("id"),
        .kind = r.required<TextRule::Kind>("kind"),
        .trigger = r.required<std::string>("trigger"),
        .replacement = r.required<std::string>("replacement"),
        .isEnabled = r.required<bool>("isEnabled"),
    };
    if (!r.ok())
        return false;
    out = std::move(rule);
    return true;
}

Json toJson(const TextRules& rules)
{
    Json list = Json::array();
    for (const auto& rule : rules.rules)
        list.push_back(toJson(rule));
    Json object = Json::object();
    object["rules"] = std::move(list);
    return object;
}

bool decodeValue(const Json& value, TextRules& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    auto rules = r.required<std::vector<TextRule>>("rules");
    if (!r.ok())
        return false;
    out = TextRules{std::move(rules)};
    return true;
}

} // namespace orvane
