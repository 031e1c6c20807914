#pragma once

// The rule passes that end every cleanup, each run once, in order, over the text the ladder settled
// on: a model's answer, the floor's, or the minimal cleanup when the ladder was skipped or too slow.
// The dictation session runs them off the main thread after its last stage; the floor's full
// cleanup runs them between collapsing the text and writing the built-in spellings.

#include <string>
#include <string_view>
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

struct CleanupPipeline {
    struct Pass {
        std::string_view name;
        std::string (*apply)(std::string_view text, const CleanupTerms& terms);
    };

    // Phonetic repair, then inverse text normalisation. Neither may run on the other's output
    // again: repair takes "Docker.h" for a sound-alike of "Docker" and drops the extension.
    static const std::vector<Pass>& passes();
    static std::string run(std::string_view text, const CleanupTerms& terms);
};

} // namespace orvane
