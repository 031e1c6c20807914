#pragma once

#include "Base/JsonFwd.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// How often each technical term was dictated or found in the user's environment.
struct LearnedTerms {
    static constexpr std::int64_t minimumCount = 3;
    static constexpr std::size_t maximumTerms = 100;
    static constexpr std::int64_t seedCap = 12;
    // The most terms kept: past it the least counted go (the newest terms of an edit stay), so
    // the file, saved after every dictation, stays small.
    static constexpr std::size_t storedTermLimit = 2000;

    std::map<std::string, std::int64_t> counts;

    bool isEmpty() const { return counts.empty(); }
    std::size_t termCount() const { return counts.size(); }

    // Each seeded term rises to min(count, seedCap) + boost, never lower than it was, so a repeated
    // scan does not inflate counts.
    LearnedTerms merging(const std::map<std::string, std::int64_t>& seed, std::int64_t boost) const;
    // Each occurrence adds 1, terms taken exactly as given.
    template <class Range>
    LearnedTerms record(const Range& terms) const
    {
        LearnedTerms result = *this;
        for (const auto& term : terms)
            result.countOnce(term);
        result.keepBounded([&](const std::string& term) {
            for (const auto& recorded : terms)
                if (std::string_view(recorded) == term)
                    return true;
            return false;
        });
        return result;
    }
    // Terms counted at least minimum times, highest count first, ties in code-point order.
    std::vector<std::string> topTerms(std::int64_t minimum, std::size_t limit) const;

    bool operator==(const LearnedTerms&) const = default;

    // Drops the least counted terms (ties: the last in code-point order) past storedTermLimit,
    // never one that `keep` names.
    void keepBounded(const std::function<bool(const std::string&)>& keep);

private:
    void countOnce(std::string_view term);
};

// {"counts": {term: count}}. Reading trims non-alphanumerics from each term, drops terms shorter
// than 2 characters, sums terms that trim alike and keeps at most storedTermLimit of them.
Json toJson(const LearnedTerms& terms);
bool decodeValue(const Json& value, LearnedTerms& out);

} // namespace orvane
