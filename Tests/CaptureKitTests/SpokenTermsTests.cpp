#include "Platform/Speech/SpokenTerms.hpp"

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

} // namespace
} // namespace orvane
