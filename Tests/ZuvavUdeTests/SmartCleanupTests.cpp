/*
 * Checks the text side of dictation cleanup: the prompts sent to a model, the tidying of its
 * reply, and the rule-based cleanup that uses no model. The prompt tests pin exact sizes and
 * wording, so an edit to a prompt has to be matched here. The other tests run tables of input and
 * expected output through pure string functions, with no state carried between rows. Several rows
 * exist to show which step runs first, so they can fail when steps are reordered even if each step
 * still works alone.
 */
#include "ZuvavUde/SmartCleanup.hpp"

#include "Base/Text.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Strings = std::vector<std::string>;

TEST(SmartCleanupPrompts, AreReproducedExactly)
{
    const auto& coding = SmartCleanup::codingSystemPrompt();
    const auto& prose = SmartCleanup::proseSystemPrompt();
    // Graphemes and bytes are counted separately because an em dash is one grapheme but three
    // UTF-8 bytes. The pair of numbers therefore also notices a dash swapped for a plain hyphen.
    EXPECT_EQ(text::graphemeCount(coding), 903u);
    EXPECT_EQ(coding.size(), 907u);
    EXPECT_EQ(text::graphemeCount(prose), 766u);
    EXPECT_EQ(prose.size(), 772u);
    EXPECT_EQ(SmartCleanup::userPromptPrefix.size(), 68u);
    EXPECT_TRUE(text::startsWith(coding, "You clean up raw voice dictation that a developer"));
    EXPECT_NE(coding.find("`./src/main.swift`"), std::string::npos);
    EXPECT_NE(coding.find("spoken \u2014 do not \"correct\""), std::string::npos);
    EXPECT_TRUE(text::endsWith(prose, "Output only the cleaned text and nothing else."));
    // Two of the four newlines form the blank line in front of "Critical", which the next check
    // pins.
    EXPECT_EQ(std::count(coding.begin(), coding.end(), '\n'), 4);
    EXPECT_NE(coding.find(".\n\nCritical"), std::string::npos);
}

TEST(SmartCleanupPrompts, SystemPromptListsNormalizedTerms)
{
    EXPECT_EQ(SmartCleanup::systemPrompt({}, CleanupContext::coding), SmartCleanup::codingSystemPrompt());
    // Blank terms are dropped before the list is built, so a dictionary of nothing but whitespace
    // adds no sentence to the prompt.
    EXPECT_EQ(SmartCleanup::systemPrompt({" ", "\n"}, CleanupContext::prose), SmartCleanup::proseSystemPrompt());
    // Terms are trimmed first and then deduplicated with case respected: " Kafka " and "Kafka"
    // become one entry, while "kafka" stays as a second. First-seen order is kept.
    EXPECT_EQ(SmartCleanup::systemPrompt({" Kafka ", "Kafka", "kafka"}, CleanupContext::coding),
              SmartCleanup::codingSystemPrompt()
                  + "\n\nPreserve these terms exactly, with their given spelling and capitalization: Kafka, kafka.");
    EXPECT_EQ(SmartCleanup::normalizedTerms({" Kafka ", "", "Kafka", "kafka", "Redis"}),
              (Strings{"Kafka", "kafka", "Redis"}));
}

TEST(SmartCleanupPrompts, UserPromptKeepsTheTranscriptAsGiven)
{
    EXPECT_EQ(SmartCleanup::userPrompt("ls  -la "),
              "Clean up the following dictation and output only the cleaned text:\n\nls  -la ");
}

TEST(SmartCleanupSanitize, StripsModelChatter)
{
    struct Case {
        const char* reply;
        const char* expected;
    };
    // The rows fix the order of the steps: outer fence, then lead-in line, then one pair of
    // quotes. In the last row the text opens with "Sure:", so no fence is seen at the start; once
    // the lead-in is gone the fence stays, and it shields the quotes inside. A lead-in needs its
    // colon, and a longer opening sentence is kept as content. Quotes go only as a matching pair,
    // so a straight quote closed by a curly one stays, as does a lone quote mark.
    const Case cases[] = {
        {"  plain text \n", "plain text"},
        {"```bash\ngit status\nls\n```", "git status\nls"},
        {"```\ngit status\n  ```  ", "git status"},
        {"``````", "``````"},
        {"```x```", ""},
        {"Here's the cleaned text:\nHello there.", "Hello there."},
        {"  SURE, here it is:  \n\n Hello.", "Hello."},
        {"Steps to follow:\n1. Build", "Steps to follow:\n1. Build"},
        {"Here is the cleaned text:", ""},
        {"Here is the cleaned text\nHello", "Here is the cleaned text\nHello"},
        {"Here is the cleaned text of your dictation, with everything fixed:\nHi",
         "Here is the cleaned text of your dictation, with everything fixed:\nHi"},
        {"\u201CHello there.\u201D", "Hello there."},
        {"\"Hello there.\"", "Hello there."},
        {"\"Hello there.\u201D", "\"Hello there.\u201D"},
        {"\"\"quoted\"\"", "\"quoted\""},
        {"\"", "\""},
        {"\"\"", ""},
        {"", ""},
        {"Sure:\n```\n\"ls\"\n```", "```\n\"ls\"\n```"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartCleanup::sanitize(c.reply), c.expected) << c.reply;
}

TEST(SmartCleanupEnforce, TermsTakeTheirSpellingAtWordBoundaries)
{
    struct Case {
        const char* text;
        Strings terms;
        const char* expected;
    };
    // A match is refused when a letter, digit or underscore touches it, which protects githubber,
    // my_github and github2. A plus sign is no such character, so c+++ becomes C+++. Terms are
    // literal text on both sides: $1 must not act as a group reference, nor \D as a character
    // class. Terms apply in list order to the text so far: "Later Sees" gives "Later Sees
    // earlier", then "sees Earlier" rewrites the overlap to "Later sees Earlier".
    const Case cases[] = {
        {"github and GITHUB, githubber my_github github2", {"GitHub"}, "GitHub and GitHub, githubber my_github github2"},
        {"use c++ or C++ or c+++", {"C++"}, "use C++ or C++ or C+++"},
        {"pay $HOME now", {"$Home"}, "pay $Home now"},
        {"a.b axb", {"A.B"}, "A.B axb"},
        {"cost $1 \\d", {"\\D", "$1"}, "cost $1 \\D"},
        {"fooBar", {"foo"}, "fooBar"},
        {"caf\u00e9 CAF\u00c9", {"Caf\u00e9"}, "Caf\u00e9 Caf\u00e9"},
        // Case-insensitive matching folds fully: the sharp s meets a double s.
        {"STRASSE strasse", {"Stra\u00dfe"}, "Stra\u00dfe Stra\u00dfe"},
        {"unchanged", {}, "unchanged"},
        {"later sees earlier", {"Later Sees", "sees Earlier"}, "Later sees Earlier"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartCleanup::enforceTerms(c.text, c.terms), c.expected) << c.text;
}

TEST(SmartCleanupFloor, MinimalAndFullCleanup)
{
    struct Case {
        const char* text;
        Strings dictionary;
        const char* minimal;
        const char* full;
    };
    // Minimal cleanup collapses whitespace and applies dictionary spellings that match as written,
    // so "get hub" and "api underscore key" pass through it unchanged. Full cleanup also knows
    // built-in spellings and spoken symbols, and can match a dictionary term that was heard as
    // separate words.
    const Case cases[] = {
        {" \n\t ", {"Kafka"}, "", ""},
        {"send  it to\nkafka", {"Kafka"}, "send it to Kafka", "send it to Kafka"},
        {"run kubectl on nginx", {}, "run kubectl on nginx", "run kubectl on nginx"},
        {"use KUBECTL and Macos", {}, "use KUBECTL and Macos", "use kubectl and macOS"},
        {"open main dot py", {}, "open main dot py", "open main.py"},
        {"push it to get hub", {"GitHub"}, "push it to get hub", "push it to GitHub"},
        {"set the api underscore key", {"api_key"}, "set the api underscore key", "set the api_key"},
        // The dictionary's spelling beats a built-in one.
        {"install NGINX", {"NGINX"}, "install NGINX", "install NGINX"},
        {"install Nginx", {"NGINX"}, "install NGINX", "install NGINX"},
    };
    // Both levels run on the same input, so a row with differing results shows exactly what the
    // full level adds.
    for (const auto& c : cases) {
        EXPECT_EQ(SmartCleanup::minimalCleanup(c.text, c.dictionary), c.minimal) << c.text;
        EXPECT_EQ(SmartCleanup::ruleBasedCleanup(c.text, c.dictionary), c.full) << c.text;
    }
}

} // namespace
} // namespace orvane
