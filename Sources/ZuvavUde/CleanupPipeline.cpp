/*
 * Runs a text through a fixed table of rewriting passes, each taking the previous one's output.
 * The terms are first turned into the lookups the passes need, and these are then only read. A
 * cache keeps the latest set of lookups, so that a caller with unchanged terms gets the same
 * object back instead of a new build.
 */
#include "ZuvavUde/CleanupPipeline.hpp"

#include "ZuvavUde/InverseTextNormalizer.hpp"
#include "ZuvavUde/SmartCleanup.hpp"
#include "ZuvavUde/SpokenNumbers.hpp"

#include <utility>

namespace orvane {

CleanupTerms CleanupTerms::ofDictation(std::vector<std::string> recognitionBias, std::vector<std::string> dictionary)
{
    return {.vocabulary = std::move(recognitionBias), .spellings = std::move(dictionary)};
}

CleanupTerms CleanupTerms::ofDictionary(std::vector<std::string> dictionary)
{
    return {.vocabulary = std::move(dictionary), .spellings = {}};
}

// Members are initialised in the order the class declares them, so terms_ has to stay declared
// first: every lookup is built from it, the parameter having been moved from by then.
PreparedCleanupTerms::PreparedCleanupTerms(CleanupTerms terms)
    : terms_(std::move(terms)),
      phoneticIndex_(PhoneticRepair::index(terms_.vocabulary)),
      phrases_(InverseTextNormalizer::phraseMap(terms_.vocabulary)),
      spelledTerms_(SpelledLetters::terms(terms_.vocabulary)),
      spellings_(SmartCleanup::spellingTerms(terms_.spellings))
{
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in Pass;
// whatever a pass needs has to come through its three arguments.
const std::vector<CleanupPipeline::Pass>& CleanupPipeline::passes()
{
    using Finish = const CleanupFinish&;
    static const std::vector<Pass> all{
        {"dictionary spellings",
         [](std::string_view text, const PreparedCleanupTerms& terms, Finish) {
             return SmartCleanup::enforceTerms(text, terms.spellings());
         }},
        {"phonetic repair",
         [](std::string_view text, const PreparedCleanupTerms& terms, Finish) {
             // A term said in full is inverse text normalisation's: "use read me dot md" is not a
             // sound-alike of "user_id" followed by "me dot md".
             return InverseTextNormalizer::rewriteOutsidePhrases(text, terms.phrases(), [&](std::string_view stretch) {
                 return PhoneticRepair::repair(stretch, terms.phoneticIndex());
             });
         }},
        {"spelled letters",
         [](std::string_view text, const PreparedCleanupTerms& terms, Finish) {
             return SpelledLetters::join(text, terms.spelledTerms());
         }},
        {"inverse text normalisation",
         [](std::string_view text, const PreparedCleanupTerms& terms, Finish) {
             return InverseTextNormalizer::normalize(text, terms.phrases());
         }},
        {"spoken flags",
         [](std::string_view text, const PreparedCleanupTerms&, Finish) { return SpelledLetters::writeFlags(text); }},
        {"spoken numbers",
         [](std::string_view text, const PreparedCleanupTerms&, Finish) { return SpokenNumbers::write(text); }},
        {"text rules",
         [](std::string_view text, const PreparedCleanupTerms&, Finish finish) {
             // Calling an empty std::function throws, so without rules the text is passed on
             // unchanged.
             return finish.textRules ? finish.textRules(text) : std::string(text);
         }},
        {"trailing space",
         [](std::string_view text, const PreparedCleanupTerms&, Finish finish) {
             std::string result(text);
             // Added after the text rules have run, so they never see this space.
             if (finish.trailingSpace)
                 result += ' ';
             return result;
         }},
    };
    return all;
}

std::string CleanupPipeline::run(std::string_view text, const PreparedCleanupTerms& terms, const CleanupFinish& finish)
{
    std::string result(text);
    // Each pass reads a view of result and returns a new string; the assignment replaces result
    // only after the pass is done with the view.
    for (const auto& pass : passes())
        result = pass.apply(result, terms, finish);
    return result;
}

std::string CleanupPipeline::run(std::string_view text, const CleanupTerms& terms, const CleanupFinish& finish)
{
    // Builds all lookups anew for this one call; a caller that repeats the same terms saves that
    // by holding a PreparedCleanupTerms.
    return run(text, PreparedCleanupTerms(terms), finish);
}

CleanupTermsCache CleanupTermsCache::keepingTheLast()
{
    struct Last {
        std::mutex mutex;
        std::shared_ptr<const PreparedCleanupTerms> prepared;
    };
    // Held by the lambda through a shared pointer, so copies of the returned cache share one slot
    // and one mutex.
    auto last = std::make_shared<Last>();
    return {.prepare = [last](const CleanupTerms& terms) {
        {
            std::lock_guard lock(last->mutex);
            // Compares both lists in full, order included, so the same words in another order
            // count as new terms. Only one set is kept: asking for A, B, then A again builds three
            // times.
            if (last->prepared && last->prepared->terms() == terms)
                return last->prepared;
        }
        // Built outside the lock: two sessions preparing at once both get a correct answer.
        auto prepared = std::make_shared<const PreparedCleanupTerms>(terms);
        std::lock_guard lock(last->mutex);
        // The later writer wins the slot; a set replaced here lives on for as long as a caller
        // holds its pointer.
        last->prepared = prepared;
        return prepared;
    }};
}

} // namespace orvane
