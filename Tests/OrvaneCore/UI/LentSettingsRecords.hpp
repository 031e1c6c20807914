#pragma once

// The records the root lends the settings screens, held by a test beside a settings store of its own.

#include "OrvaneCore/UI/Settings/SettingsStores.hpp"

namespace orvane::testing {

struct LentSettingsRecords {
    LearnedTerms learnedTerms;
    PermissionsSnapshot permissions;

    // The store lent these records; they must outlive it.
    SettingsStore lend(const SettingsChildStore& store) const
    {
        return SettingsStore(store, [this] { return SettingsFeature::Records{learnedTerms, permissions}; });
    }
};

// Terms heard often enough to show, in the order given (each heard once less than the one before),
// and as many heard once, so that count - shown.size() more wait to be heard again.
inline LearnedTerms learnedTermsShowing(const std::vector<std::string>& shown, std::int64_t count)
{
    LearnedTerms terms;
    std::int64_t times = LearnedTerms::minimumCount + static_cast<std::int64_t>(shown.size());
    for (const auto& term : shown)
        terms.counts[term] = times--;
    for (std::int64_t i = static_cast<std::int64_t>(shown.size()); i < count; ++i)
        terms.counts["heard" + std::to_string(i)] = 1;
    return terms;
}

} // namespace orvane::testing
