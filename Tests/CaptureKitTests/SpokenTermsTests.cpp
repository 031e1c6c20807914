#include "Platform/Speech/SpokenTerms.hpp"

#include "Base/Text.hpp"

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Each form as its words joined by spaces, and as the user's spellings.
std::vector<std::string> said(const std::vector<std::vector<SpokenWord>>& forms, bool spelled = false)
{
    std::vector<std::string> out;
    for (const auto& form : forms) {
        std::string text;
        for (const auto& word : form) text += (text.empty() ? "" : " ") + (spelled ? word.spelling : word.word);
        out.push_back(text);
    }
    return out;
}

TEST(SpokenTerms, TermsAreSaidWithTheirSeparatorsAndWithout)
{
    const std::set<std::string> dictionary{"github", "main", "py", "docker", "compose", "yml", "api", "key", "k8s"};
    const auto known = [&](const std::string& word) { return dictionary.count(word) > 0; };
    const struct {
        const char* term;
        std::vector<std::string> forms;
    } cases[] = {
        {"main.py", {"main dot py", "main py"}},
        {"parse_config", {"parse underscore config", "parse config"}},
        {"src/utils", {"src slash utils", "src utils"}},
        {"docker-compose.yml", {"docker compose dot yml", "docker compose yml"}},
        // A flag's dashes are always said; one between its words never.
        {"--verbose", {"dash dash verbose"}},
        {"--dry-run", {"dash dash dry run"}},
        {"-v", {"dash v"}},
        // Camel case is said as its parts unless the dictionary holds the whole word.
        {"fetchUser", {"fetch user"}},
        {"HTTPServer", {"http server"}},
        {"GitHub", {"github"}},
        {"Docker", {"docker"}},
        {"k8s", {"k8s"}},
        {"API_KEY", {"api underscore key", "api key"}},
        // Digits are not words the recogniser hears, and nothing else is said of punctuation.
        {"release 2.0", {"release"}},
        {"user@host", {"user host"}},
        {"2.0", {}},
        {"--", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(said(SpokenTerms::forms(c.term, known)), c.forms) << c.term;
}

TEST(SpokenTerms, EachWordKeepsTheUsersSpelling)
{
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(said(SpokenTerms::forms("API_KEY", none), true), (std::vector<std::string>{"API underscore KEY", "API KEY"}));
    EXPECT_EQ(said(SpokenTerms::forms("fetchUser", none), true), std::vector<std::string>{"fetch User"});
    EXPECT_EQ(said(SpokenTerms::forms("GitHub", [](const std::string& w) { return w == "github"; }), true),
              std::vector<std::string>{"GitHub"});
}

// Words heard for a term's words that sound the same are written as the term's.
TEST(SpokenTerms, HeardWordsThatSoundLikeATermsAreWrittenAsTheTerms)
{
    const std::map<std::string, std::vector<std::string>> dictionary{
        {"config", {"K AH N F IH G"}}, {"dot", {"D AA T"}}, {"yaml", {"Y AE M AH L"}}, {"yml", {"Y AE M AH L", "W AY EH M EH L"}},
        {"main", {"M EY N"}}, {"maine", {"M EY N"}}, {"py", {"P AY"}}, {"pie", {"P AY"}}, {"vue", {"V Y UW"}},
        {"view", {"V Y UW"}}, {"the", {"DH AH"}}, {"file", {"F AY L"}}, {"docker", {"D AA K ER"}}, {"compose", {"K AH M P OW Z"}},
    };
    const auto readings = [&](const std::string& word) {
        const auto found = dictionary.find(word);
        return found == dictionary.end() ? std::vector<std::string>{} : found->second;
    };
    const auto split = [](const char* text) { return text::splitOnWhitespace(text); };
    const std::vector<std::vector<std::string>> forms{
        split("config dot yaml"), split("config yaml"), split("main dot py"), split("main py"), split("vue"),
        split("docker compose dot yml")};
    const struct {
        const char* heard;
        const char* written;
    } cases[] = {
        {"open config dot yml", "open config dot yaml"},
        {"run main dot pie", "run main dot py"},
        {"main pie and config yml", "main py and config yaml"},
        // The fullest form is taken: "docker compose dot yml" keeps its own "yml".
        {"edit docker compose dot yml", "edit docker compose dot yml"},
        // A run must have one of the form's words as they are.
        {"maine pie", "maine pie"},
        {"maine dot pie", "main dot py"},
        // A lone word is as likely itself.
        {"the view", "the view"},
        {"apple pie", "apple pie"},
        // A word that does not sound like the form's keeps the run as heard.
        {"config the yml", "config the yml"},
        {"config dot", "config dot"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpokenTerms::asSaid(split(c.heard), forms, readings), split(c.written)) << c.heard;
    }
}

} // namespace
} // namespace orvane
