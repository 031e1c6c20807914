#include "ZuvavUde/TechnicalTokenClassifier.hpp"
#include "ZuvavUde/TranscriptCleaner.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Tokens = std::set<std::string>;

TEST(TechnicalTokenClassifier, FindsTheKindsOfTechnicalToken)
{
    struct Case {
        std::string text;
        Tokens expected;
    };
    const std::string span60 = std::string(58, 'a') + " b";
    const Case cases[] = {
        {"run the migrate_db script with --force", {"migrate_db", "force"}},
        {"set DATABASE_URL and MAX_TOKENS", {"DATABASE_URL", "MAX_TOKENS"}},
        {"API", {}},
        {"use gpt4o or v2", {"gpt4o", "v2"}},
        {"open ~/notes/todo.md", {"notes/todo.md", "todo.md"}},
        {"./src/my_app.py", {"src/my_app.py", "my_app.py", "my_app"}},
        {"call fetchUserData now", {"fetchUserData"}},
        {"pass --dry-run", {"dry-run"}},
        {"then `npm run build` it", {"npm run build"}},
        {"ok 42 S3 x", {"S3"}},
        {"the end.", {}},
        {"", {}},
        {"`" + span60 + "`", {span60}},
        {"`" + std::string(59, 'a') + " b`", {}},
        {"caf\u00e9_bar.json", {"caf\u00e9_bar.json"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TechnicalTokenClassifier::tokens(c.text), c.expected) << c.text;
}

TEST(TechnicalTokenClassifier, PatternsAllCompile)
{
    EXPECT_EQ(TechnicalTokenClassifier::patterns().size(), 7u);
    EXPECT_TRUE(TechnicalTokenClassifier::backtickPattern().has_value());
}

TEST(TranscriptCleaner, CollapsesAndOptionallySubmits)
{
    EXPECT_EQ(TranscriptCleaner::collapseWhitespace(" a\t\tb\n\nc\u2003"), "a b c");
    EXPECT_EQ(TranscriptCleaner::finalText("  ls   -la \n", true), "ls -la\n");
    EXPECT_EQ(TranscriptCleaner::finalText("  ls   -la \n", false), "ls -la");
    EXPECT_EQ(TranscriptCleaner::finalText(" \n\t", true), "");
}

} // namespace
} // namespace orvane
