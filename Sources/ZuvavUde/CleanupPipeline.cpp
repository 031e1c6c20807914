#include "ZuvavUde/CleanupPipeline.hpp"

#include "ZuvavUde/InverseTextNormalizer.hpp"
#include "ZuvavUde/SpokenNumbers.hpp"

#include <utility>

namespace orvane {

CleanupTerms CleanupTerms::ofDictation(std::vector<std::string> recognitionBias)
{
    return {.vocabulary = std::move(recognitionBias)};
}

CleanupTerms CleanupTerms::ofDictionary(std::vector<std::string> dictionary)
{
    return {.vocabulary = std::move(dictionary)};
}

PreparedCleanupTerms::PreparedCleanupTerms(CleanupTerms terms)
    : terms_(std::move(terms)),
      phoneticIndex_(PhoneticRepair::index(terms_.vocabulary)),
      phrases_(InverseTextNormalizer::phraseMap(terms_.vocabulary)),
      spelledTerms_(SpelledLetters::terms(terms_.vocabulary))
{
}

const std::vector<CleanupPipeline::Pass>& CleanupPipeline::passes()
{
    static const std::vector<Pass> all{
        {"phonetic repair",
         [](std::string_view text, const PreparedCleanupTerms& terms) {
             return PhoneticRepair::repair(text, terms.phoneticIndex());
         }},
        {"spelled letters",
         [](std::string_view text, const PreparedCleanupTerms& terms) {
             return SpelledLetters::join(text, terms.spelledTerms());
         }},
        {"inverse text normalisation",
         [](std::string_view text, const PreparedCleanupTerms& terms) {
             return InverseTextNormalizer::normalize(text, terms.phrases());
         }},
        {"spoken flags",
         [](std::string_view text, const PreparedCleanupTerms&) { return SpelledLetters::writeFlags(text); }},
        {"spoken numbers",
         [](std::string_view text, const PreparedCleanupTerms&) { return SpokenNumbers::write(text); }},
    };
    return all;
}

std::string CleanupPipeline::run(std::string_view text, const PreparedCleanupTerms& terms)
{
    std::string result(text);
    for (const auto& pass : passes())
        result = pass.apply(result, terms);
    return result;
}

std::string CleanupPipeline::run(std::string_view text, const CleanupTerms& terms)
{
    return run(text, PreparedCleanupTerms(terms));
}

CleanupTermsCache CleanupTermsCache::keepingTheLast()
{
    struct Last {
        std::mutex mutex;
        std::shared_ptr<const PreparedCleanupTerms> prepared;
    };
    auto last = std::make_shared<Last>();
    return {.prepare = [last](const CleanupTerms& terms) {
        {
            std::lock_guard lock(last->mutex);
            if (last->prepared && last->prepared->terms() == terms)
                return last->prepared;
        }
        // Built outside the lock: two sessions preparing at once both get a correct answer.
        auto prepared = std::make_shared<const PreparedCleanupTerms>(terms);
        std::lock_guard lock(last->mutex);
        last->prepared = prepared;
        return prepared;
    }};
}

} // namespace orvane
