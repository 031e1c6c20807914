/*
 * Joins a dictation's word lists into one without repeats, and picks the coding or prose domain
 * from the focused app's category.
 */
#include "OrvaneCore/Models/RecognitionBias.hpp"

#include <string_view>
#include <unordered_set>

namespace orvane {

std::vector<std::string> RecognitionBias::merge(const std::vector<std::string>& first,
                                                const std::vector<std::string>& second,
                                                const std::vector<std::string>& third)
{
    std::vector<std::string> merged;
    merged.reserve(first.size() + second.size() + third.size());
    // Views into the argument lists, which outlive this call.
    std::unordered_set<std::string_view> seen;
    seen.reserve(merged.capacity());
    // The insertion succeeds only for a term not seen before, so {a, b}, {b, c} and {} give a, b,
    // c.
    for (const auto* list : {&first, &second, &third})
        for (const auto& term : *list)
            if (seen.insert(term).second)
                merged.push_back(term);
    return merged;
}

SpeechDomain RecognitionBias::speechDomain(const std::optional<TargetApp>& target)
{
    // The target is tested before its category is read, and the category must match exactly.
    return target && target->category == "public.app-category.developer-tools" ? SpeechDomain::coding
                                                                                : SpeechDomain::prose;
}

} // namespace orvane
