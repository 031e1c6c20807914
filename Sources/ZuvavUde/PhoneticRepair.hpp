#pragma once

// Puts back dictionary terms that the recogniser heard as sound-alike words ("get hub" for
// "GitHub"): a one- or two-word span is replaced when it shares a consonant-class key with
// exactly one term and the spellings are close.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane {

struct PhoneticRepair {
    static const std::unordered_set<std::string>& stopWords();
    // Two-word spans over the whole text first, then single words over the result.
    static constexpr int spanSizes[] = {2, 1};
    static constexpr double closenessThreshold = 0.34;
    static constexpr std::size_t minimumCandidateLength = 4;

    // limitedTo: lower-case words of which a span must contain one; absent means every span.
    static std::string repair(std::string_view text,
                              const std::vector<std::string>& dictionary,
                              const std::optional<std::unordered_set<std::string>>& limitedTo);
    static std::string repair(std::string_view text, const std::vector<std::string>& dictionary);

    // The dictionary's terms by their keys, built once for any number of repairs.
    struct Index;
    static std::shared_ptr<const Index> index(const std::vector<std::string>& dictionary);
    static std::string repair(std::string_view text, const Index& index);

    // Lower-case letters and digits; empty when the string has no letter or number.
    static std::string phoneticKey(std::string_view s);
};

} // namespace orvane
