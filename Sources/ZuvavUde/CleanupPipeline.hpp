#pragma once

// The rule passes that end every cleanup, each run once, in order, over the text the stages settled
// on: a model's answer, the floor's, or the collapsed transcript when the ladder was skipped or too
// slow. The dictation session runs them off the main thread after its last stage, from the
// dictionary's spellings to the trailing space; the floor's full cleanup runs the term passes between
// collapsing the text and writing the built-in spellings.

#include "Store/Dependencies.hpp"
#include "ZuvavUde/PhoneticRepair.hpp"
#include "ZuvavUde/SmartCleanup.hpp"
#include "ZuvavUde/SpelledLetters.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

// The terms the pipeline's passes match, and where they come from.
struct CleanupTerms {
    std::vector<std::string> vocabulary;
    // Written in their own spelling wherever they occur, before the other passes.
    std::vector<std::string> spellings;

    // A dictation's contextual words, which its capture run gathers in this order: the user's
    // dictionary (the voice settings' customDictionary), the terms learned from the user's past
    // dictations, the focused app's vocabulary pack, then the words read from its window; the
    // spellings are the dictionary's.
    static CleanupTerms ofDictation(std::vector<std::string> recognitionBias, std::vector<std::string> dictionary);
    // The floor on its own matches the user's dictionary, and writes its spellings itself, after the
    // built-in ones.
    static CleanupTerms ofDictionary(std::vector<std::string> dictionary);

    bool operator==(const CleanupTerms&) const = default;
};

// What a dictation adds after the term passes, from the records it was lent: the user's text rules
// (the cleanup module knows them only as a rewrite) and the trailing space. Empty adds nothing.
struct CleanupFinish {
    std::function<std::string(std::string_view text)> textRules;
    bool trailingSpace = false;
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
    // The spellings, folded once rather than at every dictation.
    const std::vector<SmartCleanup::SpellingTerm>& spellings() const { return spellings_; }

private:
    CleanupTerms terms_;
    std::shared_ptr<const PhoneticRepair::Index> phoneticIndex_;
    std::unordered_map<std::string, std::string> phrases_;
    SpelledLetters::Terms spelledTerms_;
    std::vector<SmartCleanup::SpellingTerm> spellings_;
};

struct CleanupPipeline {
    struct Pass {
        std::string_view name;
        std::string (*apply)(std::string_view text, const PreparedCleanupTerms& terms, const CleanupFinish& finish);
    };

    // The dictionary's spellings, phonetic repair, spelled letters joined, inverse text
    // normalisation, spoken flags and numbers written, then the text rules and the trailing space.
    // None may run on a later one's output again: repair takes "Docker.h" for a sound-alike of
    // "Docker" and drops the extension. Letters are joined before the separators ("index dot h t m
    // l"), flags and numbers after the dictionary's phrases ("dash dash dry run"); the user's rules
    // see the written text, as the user reads it.
    static const std::vector<Pass>& passes();
    static std::string run(std::string_view text, const PreparedCleanupTerms& terms, const CleanupFinish& finish = {});
    static std::string run(std::string_view text, const CleanupTerms& terms, const CleanupFinish& finish = {});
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
