#pragma once

// The rule passes that end every cleanup, each run once, in order, over the text the ladder settled
// on: a model's answer, the floor's, or the minimal cleanup when the ladder was skipped or too slow.
// The dictation session runs them off the main thread after its last stage; the floor's full
// cleanup runs them between collapsing the text and writing the built-in spellings.

#include "Store/Dependencies.hpp"
#include "ZuvavUde/PhoneticRepair.hpp"
#include "ZuvavUde/SpelledLetters.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

// The terms the pipeline's passes match, and where they come from. The dictionary's spellings are
// kept apart from these, by the ladder and the minimal cleanup, from the voice settings.
struct CleanupTerms {
    std::vector<std::string> vocabulary;

    // A dictation's recognition bias, which the session gathers in this order: the user's dictionary
    // (the voice settings' customDictionary), the terms learned from the user's past dictations, then
    // the focused app's vocabulary pack.
    static CleanupTerms ofDictation(std::vector<std::string> recognitionBias);
    // The floor on its own matches the user's dictionary.
    static CleanupTerms ofDictionary(std::vector<std::string> dictionary);

    bool operator==(const CleanupTerms&) const = default;
};

// The terms with what each pass looks them up by, built once: thousands of terms make the
// lookups cost more than a pass over one sentence.
class PreparedCleanupTerms {
public:
    explicit PreparedCleanupTerms(CleanupTerms terms);

    const CleanupTerms& terms() const { return terms_; }
    const PhoneticRepair::Index& phoneticIndex() const { return *phoneticIndex_; }
    const std::unordered_map<std::string, std::string>& phrases() const { return phrases_; }
    const SpelledLetters::Terms& spelledTerms() const { return spelledTerms_; }

private:
    CleanupTerms terms_;
    std::shared_ptr<const PhoneticRepair::Index> phoneticIndex_;
    std::unordered_map<std::string, std::string> phrases_;
    SpelledLetters::Terms spelledTerms_;
};

struct CleanupPipeline {
    struct Pass {
        std::string_view name;
        std::string (*apply)(std::string_view text, const PreparedCleanupTerms& terms);
    };

    // Phonetic repair, spelled letters joined, inverse text normalisation, then spoken flags and
    // numbers written. None may run on a later one's output again: repair takes "Docker.h" for a
    // sound-alike of "Docker" and drops the extension. Letters are joined before the separators
    // ("index dot h t m l"), flags and numbers after the dictionary's phrases ("dash dash dry run").
    static const std::vector<Pass>& passes();
    static std::string run(std::string_view text, const PreparedCleanupTerms& terms);
    static std::string run(std::string_view text, const CleanupTerms& terms);
};

// Prepares a dictation's terms, keeping the last ones: they change only when the dictionary, the
// learned terms or the focused app's pack do, and a dictation should not rebuild the lookups
// each time.
struct CleanupTermsCache {
    std::function<std::shared_ptr<const PreparedCleanupTerms>(const CleanupTerms& terms)> prepare;

    static CleanupTermsCache keepingTheLast();
};

template <>
struct DependencyKey<CleanupTermsCache> {
    static CleanupTermsCache liveValue() { return CleanupTermsCache::keepingTheLast(); }
    static CleanupTermsCache testValue() { return CleanupTermsCache::keepingTheLast(); }
};

} // namespace orvane
