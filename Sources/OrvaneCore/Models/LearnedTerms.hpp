#pragma once

#include "Base/Json.hpp"

#include <cstddef>
#include <cstdint>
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
        return result;
    }
    // Terms counted at least minimum times, highest count first, ties in code-point order.
    std::vector<std::string> topTerms(std::int64_t minimum, std::size_t limit) const;

    bool operator==(const LearnedTerms&) const = default;

private:
    void countOnce(std::string_view term);
};

// {"counts": {term: count}}. Reading trims non-alphanumerics from each term, drops terms shorter
// than 2 characters and sums terms that trim alike.
Json toJson(const LearnedTerms& terms);
bool decodeValue(const Json& value, LearnedTerms& out);

} // namespace orvane
