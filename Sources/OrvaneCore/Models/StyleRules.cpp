/*
 * Looks up, edits and serializes the per-app choice of cleanup style. Lookups and edits lower-case
 * the identifier first, so an entry is found only under a lower-case key. An edit returns a
 * changed copy and leaves the original as it was. An app without an entry reads as automatic, and
 * prefersProse then falls back on the router's list of prose apps.
 */
#include "OrvaneCore/Models/StyleRules.hpp"

#include "Base/Json.hpp"

#include "Base/Text.hpp"
#include "ZuvavUde/CleanupContextRouter.hpp"

namespace orvane {

StyleRules StyleRules::setting(Style style, std::string_view bundleID) const
{
    const std::string key = text::lowercased(bundleID);
    if (key.empty())
        return *this;
    StyleRules result = *this;
    // Erasing rather than storing automatic keeps one form for "no choice": an app set to code and
    // then back to automatic compares equal to one never set.
    if (style == Style::automatic)
        result.overrides.erase(key);
    else
        result.overrides[key] = style;
    return result;
}

StyleRules::Style StyleRules::style(const std::optional<std::string>& bundleID) const
{
    if (!bundleID)
        return Style::automatic;
    const auto found = overrides.find(text::lowercased(*bundleID));
    return found == overrides.end() ? Style::automatic : found->second;
}

std::vector<std::pair<std::string, StyleRules::Style>> StyleRules::sortedOverrides() const
{
    // The map iterates in key order, so the pairs come out sorted by identifier without a sort.
    return {overrides.begin(), overrides.end()};
}

bool StyleRules::prefersProse(const std::optional<std::string>& bundleID) const
{
    if (!bundleID)
        return false;
    // An explicit choice beats the router's list: an app on that list but set to code returns
    // false. Only automatic leaves the switch.
    switch (style(bundleID)) {
    case Style::code: return false;
    case Style::prose: return true;
    case Style::automatic: break;
    }
    return CleanupContextRouter::proseBundleIDs().contains(text::lowercased(*bundleID));
}

std::string_view rawValue(StyleRules::Style style)
{
    switch (style) {
    case StyleRules::Style::automatic: return "automatic";
    case StyleRules::Style::code: return "code";
    case StyleRules::Style::prose: return "prose";
    }
    return "automatic";
}

std::optional<StyleRules::Style> styleFromRaw(std::string_view raw)
{
    // rawValue is the single table for both directions, and the match is exact, so "Prose" is not
    // recognised.
    for (auto candidate : allStyles)
        if (rawValue(candidate) == raw)
            return candidate;
    return std::nullopt;
}

std::string_view title(StyleRules::Style style)
{
    switch (style) {
    case StyleRules::Style::automatic: return "Automatic";
    case StyleRules::Style::code: return "Keep it literal";
    case StyleRules::Style::prose: return "Write it out";
    }
    return "Automatic";
}

std::string_view styleDetail(StyleRules::Style style)
{
    switch (style) {
    case StyleRules::Style::automatic: return "Decide from the app — the default.";
    case StyleRules::Style::code: return "Commands, paths and code stay exactly as spoken.";
    case StyleRules::Style::prose: return "Full sentences, punctuation and capitals.";
    }
    return "";
}

Json toJson(StyleRules::Style style) { return std::string(rawValue(style)); }

bool decodeValue(const Json& value, StyleRules::Style& out)
{
    const auto raw = json::asString(value);
    // A value that is no string and an unknown name both end as nullopt, and out keeps its old
    // value.
    const auto decoded = raw ? styleFromRaw(*raw) : std::nullopt;
    if (!decoded)
        return false;
    out = *decoded;
    return true;
}

Json toJson(const StyleRules& rules)
{
    Json overrides = Json::object();
    for (const auto& [bundleID, style] : rules.overrides)
        json::appendNewMember(overrides, bundleID, toJson(style));
    Json object = Json::object();
    object["overrides"] = std::move(overrides);
    return object;
}

bool decodeValue(const Json& value, StyleRules& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    auto overrides = r.required<std::map<std::string, StyleRules::Style>>("overrides");
    if (!r.ok())
        return false;
    // Assigned only after the reader reports success, so a failed decode leaves the caller's rules
    // untouched.
    out = StyleRules{std::move(overrides)};
    return true;
}

} // namespace orvane
