// Cleanup against a coding dictionary, on both roads a transcript takes: the floor's full
// rule-based cleanup, and the session's, where the collapsed transcript (of a ladder that missed its
// budget) goes through the cleanup pipeline with the dictionary as the dictation's bias and
// spellings. Each runs the pipeline once. Ordinary words must come through unharmed, and what recognisers make of
// a term must become the term.

#include "ZuvavUde/CleanupPipeline.hpp"
#include "ZuvavUde/PhoneticRepair.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include "Base/Text.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Strings = std::vector<std::string>;

const Strings& codingDictionary()
{
    static const Strings terms = {
        "Kubernetes", "PostgreSQL", "Docker", "npm", "GitHub", "API", "--verbose", "--dry-run", "--help",
        "--force", "parse_config", "API_KEY", "user_id", "account_id", "main.py", "app.js", "README.md",
    };
    return terms;
}

std::string sessionCleanup(const std::string& said)
{
    return CleanupPipeline::run(text::collapsedWhitespace(said),
                                CleanupTerms::ofDictation(codingDictionary(), codingDictionary()));
}

TEST(DictionaryCleanup, OrdinaryWordsStayAndSpokenFormsBecomeTerms)
{
    struct Case {
        const char* said;
        const char* written;
    };
    const Case cases[] = {
        // Plain words that are a flag without its dashes stay words; the flag said as such is written.
        {"show verbose output", "show verbose output"},
        {"ask for help then force it", "ask for help then force it"},
        {"run it with dash dash verbose", "run it with --verbose"},
        {"try dash dash dry run first", "try --dry-run first"},
        {"try dash dash dry dash run first", "try --dry-run first"},
        {"try dry hyphen run first", "try --dry-run first"},
        {"a dry run first", "a dry run first"},
        // A term already written stays as it is.
        {"use --dry-run and --verbose", "use --dry-run and --verbose"},
        {"set API_KEY and user_id", "set API_KEY and user_id"},
        // Only the words that sound like the term are replaced.
        {"build the docker image", "build the Docker image"},
        {"push it to get hub", "push it to GitHub"},
        // One part of a multi-part term is an ordinary word; the whole spoken term is the term, once.
        {"my account was locked", "my account was locked"},
        {"read the config file", "read the config file"},
        {"print the account id", "print the account_id"},
        {"print the account underscore id", "print the account_id"},
        {"call parse underscore config", "call parse_config"},
        {"the api key is missing", "the API_KEY is missing"},
        // A spoken key stays a key although API_KEY is in the dictionary.
        {"turn the key", "turn the key"},
        // File names with the extension said whole or letter by letter.
        {"open main dot py", "open main.py"},
        {"open main dot p y", "open main.py"},
        {"edit app dot j s now", "edit app.js now"},
        {"edit util dot c p p.", "edit util.cpp."},
        {"the dot is a p y", "the dot is a p y"},
        // Terms spelled out letter by letter.
        {"install it with n p m", "install it with npm"},
        {"call the a p i", "call the API"},
        // Repair run again over normalised text takes a written name for a sound-alike of a term,
        // so it must not: the extension stays, and a different identifier stays itself.
        {"include the docker dot h header", "include the Docker.h header"},
        {"open the git hub dot h file", "open the GitHub.h file"},
        {"set app underscore key", "set app_key"},
        // Letters, flags and numbers said one by one, beside the dictionary's terms.
        {"parse the j s o n file", "parse the JSON file"},
        {"open index dot h t m l", "open index.html"},
        {"store the user i d", "store the user_id"},
        {"read the a p i underscore key", "read the API_KEY"},
        {"read the a p i key", "read the API_KEY"},
        {"set the session underscore i d", "set the session_id"},
        {"run it on port eight zero eight zero", "run it on port 8080"},
        {"tail dash n twenty", "tail -n 20"},
        {"tar dash x y z f", "tar -xyzf"},
        {"call eslint with dash you", "call eslint with -u"},
        {"bump it to version three point eleven", "bump it to version 3.11"},
        {"plan b is at eight", "plan b is at eight"},
        {"load the readme at startup", "load the readme at startup"},
        {"split readme dot md in two", "split README.md in two"},
        // A term said in full is not taken apart for a sound-alike of another: "use read" is not "user_id".
        {"please use read me dot md from now on", "please use README.md from now on"},
        {"please use readme dot md", "please use README.md"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmartCleanup::ruleBasedCleanup(c.said, codingDictionary()), c.written) << c.said;
        EXPECT_EQ(sessionCleanup(c.said), c.written) << c.said;
    }
}

TEST(DictionaryCleanup, RepairLeavesMarkedTermsAndTheirPlainWordsAlone)
{
    struct Case {
        const char* text;
        Strings dictionary;
        const char* expected;
    };
    const Case cases[] = {
        {"be verbose", {"--verbose"}, "be verbose"},
        {"use --dry-run", {"--dry-run"}, "use --dry-run"},
        {"use --Dry-Run,", {"--dry-run"}, "use --Dry-Run,"},
        {"my account", {"account_id"}, "my account"},
        {"the docker", {"Docker"}, "the docker"},
        // Sound-alike repair still works where the words really sound like the term.
        {"the cube thing", {"Kube"}, "the Kube thing"},
        {"send to kafca now", {"Kafka"}, "send to Kafka now"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneticRepair::repair(c.text, c.dictionary), c.expected) << c.text;
}

// A dictation prepares its terms once while they stay the same; a changed list is prepared anew, so
// no dictation is cleaned against the terms of an earlier one.
TEST(DictionaryCleanup, TheCacheKeepsTheLastTermsUntilTheyChange)
{
    const auto cache = CleanupTermsCache::keepingTheLast();
    const auto first = cache.prepare(CleanupTerms::ofDictation({"GitHub", "Kafka"}, {}));
    EXPECT_EQ(cache.prepare(CleanupTerms::ofDictation({"GitHub", "Kafka"}, {})), first);
    EXPECT_EQ(CleanupPipeline::run("push it to get hub", *first), "push it to GitHub");

    const auto changed = cache.prepare(CleanupTerms::ofDictation({"Kafka"}, {}));
    EXPECT_NE(changed, first);
    EXPECT_EQ(CleanupPipeline::run("push it to get hub", *changed), "push it to get hub");
    EXPECT_EQ(CleanupPipeline::run("send to kafca now", *changed), "send to Kafka now");
}

// The dictionary's spellings open the pipeline, so the term passes see the user's spelling; the
// user's rules come after them, over the written text, and the trailing space last.
TEST(CleanupPipeline, SpellingsFirstThenTheTermPassesThenTheRulesAndTheTrailingSpace)
{
    const auto rules = [](std::string_view text) {
        std::string result(text);
        if (const auto at = result.find("main.py"); at != std::string::npos)
            result.replace(at, 7, "app.py");
        return result;
    };
    struct Case {
        const char* name;
        const char* said;
        CleanupTerms terms;
        CleanupFinish finish;
        const char* written;
    };
    const Case cases[] = {
        {"a dictionary word in another case", "send it to KAFKA", CleanupTerms::ofDictation({}, {"Kafka"}), {},
         "send it to Kafka"},
        {"no spellings: the case stays", "send it to KAFKA", CleanupTerms::ofDictation({}, {}), {},
         "send it to KAFKA"},
        {"the rules see the written file name", "open main dot py", CleanupTerms::ofDictation({}, {}),
         {.textRules = rules}, "open app.py"},
        {"the trailing space comes last", "open main dot py", CleanupTerms::ofDictation({}, {}),
         {.textRules = rules, .trailingSpace = true}, "open app.py "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanupPipeline::run(c.said, c.terms, c.finish), c.written) << c.name;
}

} // namespace
} // namespace orvane
