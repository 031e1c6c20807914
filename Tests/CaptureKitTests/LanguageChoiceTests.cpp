/*
 * Checks how capture locales become a list of languages to choose from. Locales of one language
 * and script collapse into a single entry, the user's region decides which one stands for it, and
 * the entries are named in the display language and sorted by that name. The script lookup behind
 * the grouping has its own test.
 */
#include "CaptureKit/LanguageChoice.hpp"

#include "Support/CaseNames.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct ChoiceCase {
    const char* name;
    std::vector<std::string> locales;
    std::string displayLocale;
    std::vector<std::pair<std::string, std::string>> expected;   // identifier, name
};

class LanguageChoiceCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoiceCases, GroupPickAndName)
{
    const auto& c = GetParam();
    std::vector<CaptureLocale> locales;
    for (const auto& id : c.locales) locales.push_back({id, true});
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& choice : LanguageChoice::choices(locales, c.displayLocale)) got.emplace_back(choice.locale.identifier, choice.name);
    EXPECT_EQ(got, c.expected) << c.name;
}

// In "same script groups", zh-HK and zh-TW are both Traditional; the region of en-TW picks zh-TW
// although zh-HK is listed first. In the sorting case de-DE comes last because "German" follows
// "French": the name counts, not the identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceCases,
    ::testing::Values(
        ChoiceCase{"empty", {}, "en-US", {}},
        ChoiceCase{"the user's region wins", {"en-US", "en-GB", "en-AU"}, "en-GB", {{"en-GB", "English"}}},
        ChoiceCase{"no match takes the first", {"en-US", "en-GB", "en-AU"}, "de-DE", {{"en-US", "Englisch"}}},
        ChoiceCase{"two scripts are named", {"zh-CN", "zh-TW"}, "en-US",
                   {{"zh-CN", "Chinese (Simplified Han)"}, {"zh-TW", "Chinese (Traditional Han)"}}},
        ChoiceCase{"one script is not named", {"zh-CN"}, "en-US", {{"zh-CN", "Chinese"}}},
        ChoiceCase{"same script groups", {"zh-HK", "zh-TW", "zh-CN"}, "en-TW",
                   {{"zh-CN", "Chinese (Simplified Han)"}, {"zh-TW", "Chinese (Traditional Han)"}}},
        ChoiceCase{"no language code is left out", {"", "fr-FR"}, "en-US", {{"fr-FR", "French"}}},
        ChoiceCase{"an unknown language is capitalised", {"xx-YY"}, "en-US", {{"xx-YY", "Xx"}}},
        ChoiceCase{"sorted case-insensitively by name", {"fr-FR", "de-DE", "en-US"}, "en-US",
                   {{"en-US", "English"}, {"fr-FR", "French"}, {"de-DE", "German"}}}),
    testing::CaseName());

TEST(LanguageChoice, ScriptCodes)
{
    // A script written in the tag beats the region: zh-CN gives Hans, but zh-Hant-CN gives Hant.
    // Without a script or a region that implies one, as in plain "zh", there is no answer.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"zh-TW", "Hant"}, {"zh-HK", "Hant"}, {"zh-MO", "Hant"}, {"zh-CN", "Hans"}, {"zh-SG", "Hans"},
        {"zh-Hant-CN", "Hant"}, {"sr-Latn", "Latn"}, {"zh", std::nullopt}, {"en-US", std::nullopt}};
    for (const auto& [id, script] : cases) EXPECT_EQ(LanguageChoice::scriptCode(id), script) << id;
}

} // namespace
} // namespace orvane
