/*
 * Keeps counts of technical terms, raises them from environment scans and single dictations, and
 * bounds how many are held. merging and record work on a copy and return it, and both end in
 * keepBounded, which protects the terms just handled. Decoding cleans the stored terms and then
 * applies the same bound with no protection. Sums go through saturatingAdd so that none of them
 * wraps.
 */
#include "OrvaneCore/Models/LearnedTerms.hpp"

#include "Base/Json.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// Counts come from hand-editable files; a sum past the largest value stays at it.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // An overflow needs both numbers to have the same sign, so the sign of b alone tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

} // namespace

LearnedTerms LearnedTerms::merging(const std::map<std::string, std::int64_t>& seed, std::int64_t boost) const
{
    LearnedTerms result = *this;
    for (const auto& [term, n] : seed) {
        // With a boost of 3, a seed of 50 becomes 12 + 3 = 15. A stored 9 rises to 15, a stored 20
        // stays, and a second scan gives 15 again.
        const std::int64_t candidate = saturatingAdd(std::min(n, seedCap), boost);
        auto [slot, inserted] = result.counts.try_emplace(term, candidate);
        if (!inserted)
            slot->second = std::max(slot->second, candidate);
    }
    result.keepBounded([&](const std::string& term) { return seed.contains(term); });
    return result;
}

void LearnedTerms::keepBounded(const std::function<bool(const std::string&)>& keep)
{
    if (counts.size() <= storedTermLimit)
        return;
    // Erasing from a std::map leaves iterators to other entries valid, so this list can be walked
    // while entries are removed.
    std::vector<std::map<std::string, std::int64_t>::iterator> order;
    order.reserve(counts.size());
    for (auto it = counts.begin(); it != counts.end(); ++it)
        order.push_back(it);
    // Best first, as topTerms orders them; what is dropped comes from the end.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->second > b->second; });
    std::size_t excess = counts.size() - storedTermLimit;
    for (auto it = order.rbegin(); it != order.rend() && excess > 0; ++it) {
        // A kept term does not lower the excess, so the search moves on to better counted ones. If
        // too many are protected, the map stays above the limit.
        if (keep((*it)->first))
            continue;
        counts.erase(*it);
        --excess;
    }
}

void LearnedTerms::countOnce(std::string_view term)
{
    // A new term starts at 0 here, so its first occurrence makes it 1.
    auto& count = counts[std::string(term)];
    count = saturatingAdd(count, 1);
}

std::vector<std::string> LearnedTerms::topTerms(std::int64_t minimum, std::size_t limit) const
{
    // Points at the map's own keys to avoid copying them; this holds because counts is not changed
    // before the result is built.
    std::vector<std::pair<const std::string*, std::int64_t>> kept;
    for (const auto& [term, count] : counts)
        if (count >= minimum)
            kept.emplace_back(&term, count);
    // The map iterates in byte order, which for UTF-8 is code-point order; the stable sort keeps it for ties.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> result;
    for (std::size_t i = 0; i < kept.size() && i < limit; ++i)
        result.push_back(*kept[i].first);
    return result;
}

Json toJson(const LearnedTerms& terms)
{
    Json counts = Json::object();
    for (const auto& [term, count] : terms.counts)
        json::appendNewMember(counts, term, count);
    Json object = Json::object();
    object["counts"] = std::move(counts);
    return object;
}

bool decodeValue(const Json& value, LearnedTerms& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    const auto stored = r.required<std::map<std::string, std::int64_t>>("counts");
    if (!r.ok())
        return false;
    LearnedTerms result;
    for (const auto& [term, n] : stored) {
        std::string cleaned = text::trimmedNonAlphanumerics(term);
        if (text::graphemeCount(cleaned) < 2)
            continue;
        // Terms that trim alike meet in one entry: "-git-" with 2 and "git" with 3 give "git" with
        // 5.
        auto& count = result.counts[std::move(cleaned)];
        count = saturatingAdd(count, n);
    }
    result.keepBounded([](const std::string&) { return false; });
    out = std::move(result);
    return true;
}

} // namespace orvane
