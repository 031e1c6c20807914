/*
 * Checks which pieces of a transcript count as technical tokens, and how whitespace and the submit
 * newline are handled in the final text. Tokens come from two sources, backtick spans and a list
 * of patterns, and are gathered in a set, so order and repeats do not matter. The classifier
 * searches stretches of text between separators, and one test compares that with a search over the
 * whole text to show that both find the same. Another covers stretches over the length limit,
 * where the result is meant to differ.
 */
#include "ZuvavUde/TechnicalTokenClassifier.hpp"
#include "ZuvavUde/NotCalledOnLinux/TranscriptCleaner.hpp"

#include "Base/Regex.hpp"
#include "Base/Text.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Tokens = std::set<std::string>;

TEST(TechnicalTokenClassifier, FindsTheKindsOfTechnicalToken)
{
    struct Case {
        // Owns its text because some rows are joined at run time; a pointer into such a temporary
        // string would dangle once the table is built.
        std::string text;
        Tokens expected;
    };
    // 58 letters, a space and one letter make 60 characters, the longest backtick span that is
    // kept. The row with 59 letters makes 61 and gives nothing.
    const std::string span60 = std::string(58, 'a') + " b";
    // Matches may overlap, so one path can yield itself, its file name and the stem:
    // src/my_app.py, my_app.py and my_app. Leading dashes, "./" and "~/" are not part of a token.
    // Plain capitals such as API, bare numbers and single letters do not count, but a mix of
    // letters and digits such as S3 does.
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

// The patterns searched over the whole text at once, as the classifier did before it skipped long runs.
Tokens wholeTextMatches(const std::string& text)
{
    // Match ranges count UTF-16 units, so the pieces must be cut from this same string and not
    // from the UTF-8 input, where an accented letter would shift the offsets.
    const std::u16string utf16 = text::toUtf16(text);
    Tokens found;
    for (const Regex& pattern : TechnicalTokenClassifier::patterns())
        for (const RegexMatch& match : pattern.matches(std::u16string_view(utf16)))
            found.insert(substring(utf16, match.range));
    return found;
}

TEST(TechnicalTokenClassifier, SearchingBetweenSeparatorsFindsWhatTheWholeTextGives)
{
    // The samples press on the places where splitting could cut a match in two: slashes, repeated
    // dashes, equals signs, brackets, a no-break space and accented letters.
    const std::string texts[] = {
        "a/b~c/d x--y --z+w=q.md,src/main.rs;FOO_BAR:fooBar(v2)",
        "echo \"$HOME/.config/orvane\" | grep -v --color=auto 'x_y' && kubectl get pods",
        "caf\u00e9_cr\u00e8me.json\u00a0na\u00efve/\u00e9t\u00e9 \u2014 utf8_ok",
        "base64: QUJD/REVG+SElK/TE1O==",
        "..//a//b ---x -- --- a-b-c.py .ts x.y.z/",
    };
    // No backticks here: every token comes from the patterns.
    for (const auto& text : texts)
        EXPECT_EQ(TechnicalTokenClassifier::tokens(text), TechnicalTokenClassifier::keptTokens(wholeTextMatches(text)))
            << text;
}

TEST(TechnicalTokenClassifier, ARunPastTheLimitGivesNothingAndLeavesItsNeighbours)
{
    // One character past the limit, so the run is skipped whole.
    const std::string blob(TechnicalTokenClassifier::runLengthLimit + 1, 'a');
    const std::string longest(TechnicalTokenClassifier::runLengthLimit - 4, 'b');
    // A slash does not end a run, so the path glued to the blob is lost with it. With a space
    // between them, as in the next check, the path is a run of its own and its tokens survive.
    EXPECT_EQ(TechnicalTokenClassifier::tokens("x_y " + blob + "/src/a_b.py --force"), (Tokens{"force", "x_y"}));
    EXPECT_EQ(TechnicalTokenClassifier::tokens("x_y " + blob + " src/a_b.py --force"),
              (Tokens{"force", "x_y", "src/a_b.py", "a_b.py", "a_b"}));
    // Three characters plus the limit less four is one below the limit, so this long token is
    // still found.
    EXPECT_EQ(TechnicalTokenClassifier::tokens("my_" + longest), (Tokens{"my_" + longest}));
    EXPECT_EQ(TechnicalTokenClassifier::tokens(std::string(100000, 'a') + "_b"), Tokens{});
}

TEST(TechnicalTokenClassifier, PatternsAllCompile)
{
    EXPECT_EQ(TechnicalTokenClassifier::patterns().size(), 7u);
    EXPECT_TRUE(TechnicalTokenClassifier::backtickPattern().has_value());
}

TEST(TranscriptCleaner, CollapsesAndOptionallySubmits)
{
    // The trailing character is an em space, so Unicode spaces are collapsed and trimmed as well
    // as ASCII ones.
    EXPECT_EQ(TranscriptCleaner::collapseWhitespace(" a\t\tb\n\nc\u2003"), "a b c");
    EXPECT_EQ(TranscriptCleaner::finalText("  ls   -la \n", true), "ls -la\n");
    EXPECT_EQ(TranscriptCleaner::finalText("  ls   -la \n", false), "ls -la");
    // Blank text stays empty even when submitting, so silence does not send a bare newline.
    EXPECT_EQ(TranscriptCleaner::finalText(" \n\t", true), "");
}

} // namespace
} // namespace orvane
