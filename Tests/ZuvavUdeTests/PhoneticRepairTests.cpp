#include "ZuvavUde/PhoneticRepair.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(PhoneticRepair, PhoneticKeys)
{
    struct Case {
        const char* input;
        const char* key;
    };
    const Case cases[] = {
        {"GitHub", "kdb"},     {"get hub", "kdb"}, {"kubectl", "kbkdr"}, {"xeon", "sm"},
        {"nginx", "mkmk"},     {"bob", "b"},       {"apple", "abr"},     {"", ""},
        {"?!, ", ""},          {"   ", ""},         {"123", "123"},       {"1001", "101"},
        {"Zebra", "sbr"},      {"X-ray", "sr"},     {"\u00e9t\u00e9", "\u00e9d\u00e9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneticRepair::phoneticKey(c.input), c.key) << c.input;
}

TEST(PhoneticRepair, RepairsSoundAlikeSpans)
{
    using Dictionary = std::vector<std::string>;
    struct Case {
        const char* text;
        Dictionary dictionary;
        const char* expected;
    };
    const Case cases[] = {
        {"push it to get hub.", {"GitHub"}, "push it to GitHub."},
        {"(get hub),", {"GitHub"}, "(GitHub),"},
        {"github", {"GitHub"}, "github"},
        {"GITHUB please", {"GitHub"}, "GITHUB please"},
        // Two different terms with one key cancel each other; identical duplicates do not.
        {"the cube thing", {"Kube", "kube"}, "the cube thing"},
        {"the cube thing", {"Kube", "Kube"}, "the Kube thing"},
        // A single stop word is never a candidate, though it may be part of a two-word span.
        {"run test", {"Tesst"}, "run test"},
        {"code base", {"Codebase"}, "Codebase"},
        // Three characters or fewer, spaces removed, are never candidates.
        {"the kub", {"Kubb"}, "the kub"},
        // Same key but too far in spelling.
        {"the gotohab", {"GitHub"}, "the gotohab"},
        {"", {"GitHub"}, ""},
        {"get hub", {}, "get hub"},
        {"get hub", {"", "..."}, "get hub"},
        // Untouched spacing stays byte for byte, around a replacement too.
        {"a  b\tc\nd ", {"GitHub"}, "a  b\tc\nd "},
        {"x  get hub\t end", {"GitHub"}, "x  GitHub\t end"},
        {"deploy with cube cuttle", {"kubectl"}, "deploy with cube cuttle"},
        {"send to kafca now", {"Kafka"}, "send to Kafka now"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneticRepair::repair(c.text, c.dictionary), c.expected) << c.text;
}

TEST(PhoneticRepair, WordLimitRestrictsCandidates)
{
    const std::vector<std::string> dictionary{"GitHub"};
    using Limit = std::unordered_set<std::string>;
    EXPECT_EQ(PhoneticRepair::repair("push to get hub", dictionary, Limit{}), "push to get hub");
    EXPECT_EQ(PhoneticRepair::repair("push to get hub", dictionary, Limit{"nothing"}), "push to get hub");
    EXPECT_EQ(PhoneticRepair::repair("push to get Hub!", dictionary, Limit{"hub"}), "push to GitHub!");
}

} // namespace
} // namespace orvane
