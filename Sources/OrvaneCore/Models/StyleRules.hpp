#pragma once

#include "Base/JsonFwd.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

// The per-app cleanup style the user chose; an app without an entry is automatic.
struct StyleRules {
    enum class Style { automatic, code, prose };

    std::map<std::string, Style> overrides; // keyed by lower-cased bundle identifier

    // Stores the style under the lower-cased identifier; automatic removes the entry; an empty
    // identifier changes nothing.
    StyleRules setting(Style style, std::string_view bundleID) const;
    Style style(const std::optional<std::string>& bundleID) const;
    std::vector<std::pair<std::string, Style>> sortedOverrides() const;
    // The user's choice for the app, else whether it is a known prose app.
    bool prefersProse(const std::optional<std::string>& bundleID) const;

    bool operator==(const StyleRules&) const = default;
};

inline constexpr std::array<StyleRules::Style, 3> allStyles{StyleRules::Style::automatic, StyleRules::Style::code,
                                                            StyleRules::Style::prose};
std::string_view rawValue(StyleRules::Style style);
std::optional<StyleRules::Style> styleFromRaw(std::string_view raw);
std::string_view title(StyleRules::Style style);
std::string_view styleDetail(StyleRules::Style style);

Json toJson(StyleRules::Style style);
bool decodeValue(const Json& value, StyleRules::Style& out);
Json toJson(const StyleRules& rules);
bool decodeValue(const Json& value, StyleRules& out);

} // namespace orvane
