#include "ZuvavUde/CleanupPipeline.hpp"

#include "ZuvavUde/InverseTextNormalizer.hpp"
#include "ZuvavUde/PhoneticRepair.hpp"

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

const std::vector<CleanupPipeline::Pass>& CleanupPipeline::passes()
{
    static const std::vector<Pass> all{
        {"phonetic repair",
         [](std::string_view text, const CleanupTerms& terms) { return PhoneticRepair::repair(text, terms.vocabulary); }},
        {"inverse text normalisation",
         [](std::string_view text, const CleanupTerms& terms) {
             return InverseTextNormalizer::normalize(text, terms.vocabulary);
         }},
    };
    return all;
}

std::string CleanupPipeline::run(std::string_view text, const CleanupTerms& terms)
{
    std::string result(text);
    for (const auto& pass : passes())
        result = pass.apply(result, terms);
    return result;
}

} // namespace orvane
