#pragma once

#include "Base/JsonFwd.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvane {

// The kind of writing a target app is for, which picks its word pack.
enum class VocabularyDomain { coding, meeting, gaming, prose };

inline constexpr std::array<VocabularyDomain, 4> allVocabularyDomains{
    VocabularyDomain::coding, VocabularyDomain::meeting, VocabularyDomain::gaming, VocabularyDomain::prose};
std::string_view rawValue(VocabularyDomain domain);
std::optional<VocabularyDomain> vocabularyDomain(std::string_view raw);
Json toJson(VocabularyDomain domain);
bool decodeValue(const Json& value, VocabularyDomain& out);

// Fixed word packs for the target app's domain, and the terms every dictation gets.
struct VocabularyPacks {
    VocabularyPacks() = delete;

    // Built once, read-only afterwards.
    static const std::vector<std::string>& baseTerms();
    static const std::unordered_set<std::string>& meetingBundleIDs();
    static const std::unordered_set<std::string>& gamingBundleIDs();
    static const std::unordered_map<std::string, VocabularyDomain>& categoryDomains();
    static const std::vector<std::string>& meetingTerms();
    static const std::vector<std::string>& gamingTerms();
    static const std::vector<std::string>& proseTerms();

    // By bundle identifier (meeting, gaming, then prose apps), else by app category; coding otherwise.
    static VocabularyDomain domain(const std::optional<std::string>& bundleID, const std::optional<std::string>& category);
    static const std::vector<std::string>& terms(VocabularyDomain domain);
    // The base terms, then the pack of the app's domain.
    static std::vector<std::string> biasTerms(const std::optional<std::string>& bundleID,
                                              const std::optional<std::string>& category);
};

} // namespace orvane
