#pragma once

// The apps in which people write prose rather than commands.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orvane {

struct CleanupContextRouter {
    // Lower-case bundle identifiers; built once, read-only afterwards.
    static const std::unordered_set<std::string>& proseBundleIDs();

    // False without an identifier; the identifier is lower-cased before the lookup.
    static bool isProse(const std::optional<std::string>& bundleID);
};

} // namespace orvane
