/*
 * Checks the parts of the hook that work on strings alone, without a shell or the disk. Log text
 * flows through the reader, which gathers chunks into lines and yields an event for each line that
 * parses; the parser is also tested directly, one line at a time. For the installer the tests pin
 * the paths, commands, JSON quoting, address check and settings snippet as exact text, since a
 * shell or the agent reads them literally. Most checks are tables, where an empty optional or
 * false stands for refused input.
 */
#include "ZuvavUde/NotCalledOnLinux/ClaudeHookEvent.hpp"
#include "ZuvavUde/NotCalledOnLinux/ClaudeHookInstaller.hpp"

#include "Base/Json.hpp"
#include "Support/CaseNames.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using Kind = ClaudeHookEvent::Kind;

// Two kinds of failure are told apart in expected: nullopt means the line gives no event at all,
// while an event with an empty timestamp means that only the time was unusable.
struct ParseCase {
    std::string name;
    std::string line;
    std::optional<ClaudeHookEvent> expected;
};

class ClaudeHookParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ClaudeHookParse, ReadsOneLine)
{
    EXPECT_EQ(ClaudeHookEventParser::parse(GetParam().line), GetParam().expected);
}

// A timestamp in a string counts only if the whole string is a plain decimal number: "-1.5e2"
// gives -150, while a leading space, trailing letters or hexadecimal cost the timestamp but not
// the event. Text of the wrong type becomes empty in the same way. An unknown, missing or
// differently cased event name rejects the line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ClaudeHookParse,
    ::testing::Values(
        ParseCase{"integer timestamp", R"({"event": "stop", "text": "", "ts": 12})", ClaudeHookEvent{Kind::stop, "", 12.0}},
        ParseCase{"fractional timestamp", R"({"event": "assistant_message", "text": "Done.", "ts": 1718000000.25})",
                  ClaudeHookEvent{Kind::assistantMessage, "Done.", 1718000000.25}},
        ParseCase{"timestamp in a string", R"({"event": "stop", "text": "", "ts": "12.5"})", ClaudeHookEvent{Kind::stop, "", 12.5}},
        ParseCase{"string timestamp with a leading space", R"({"event": "stop", "ts": " 12.5"})", ClaudeHookEvent{Kind::stop, "", std::nullopt}},
        ParseCase{"string timestamp with trailing letters", R"({"event": "stop", "ts": "12.5s"})", ClaudeHookEvent{Kind::stop, "", std::nullopt}},
        ParseCase{"string timestamp in hexadecimal", R"({"event": "stop", "ts": "0x1p3"})", ClaudeHookEvent{Kind::stop, "", std::nullopt}},
        ParseCase{"string timestamp with an exponent", R"({"event": "stop", "ts": "-1.5e2"})", ClaudeHookEvent{Kind::stop, "", -150.0}},
        ParseCase{"boolean timestamp", R"({"event": "stop", "ts": true})", ClaudeHookEvent{Kind::stop, "", std::nullopt}},
        ParseCase{"event alone", R"({"event": "needs_input"})", ClaudeHookEvent{Kind::needsInput, "", std::nullopt}},
        ParseCase{"text that is not a string", R"({"event": "needs_input", "text": 5})", ClaudeHookEvent{Kind::needsInput, "", std::nullopt}},
        ParseCase{"surrounding white space", "  {\"event\": \"stop\", \"text\": \"a\\nb\"}\r\n", ClaudeHookEvent{Kind::stop, "a\nb", std::nullopt}},
        ParseCase{"unknown event", R"({"event": "started", "text": "x"})", std::nullopt},
        ParseCase{"event in another case", R"({"event": "Stop"})", std::nullopt},
        ParseCase{"event that is not a string", R"({"event": 1})", std::nullopt},
        ParseCase{"no event", R"({"text": "x"})", std::nullopt},
        ParseCase{"an array", R"([{"event": "stop"}])", std::nullopt},
        ParseCase{"not JSON", "event=stop", std::nullopt},
        ParseCase{"cut short", R"({"event": "stop")", std::nullopt},
        ParseCase{"blank", " \t ", std::nullopt}),
    testing::CaseName());

TEST(ClaudeHookReader, YieldsALineOnlyWhenItsNewlineArrives)
{
    // The first two chunks join to one object, but it stays in the buffer until the line break
    // comes with the third. The carriage return before the break does no harm.
    ClaudeHookReader reader(1024);
    EXPECT_TRUE(reader.append(R"({"event": "sto)").empty());
    EXPECT_TRUE(reader.append(R"(p", "ts": 1})").empty());
    // This chunk ends the stop line, then brings a blank line, a full event, a line that is not
    // JSON and the start of another. The blank and the bad line are skipped without stopping the
    // reader, and the start stays in the buffer.
    const auto events = reader.append("\r\n\n{\"event\": \"needs_input\", \"text\": \"Allow?\"}\nnot json\n{\"ev");
    EXPECT_EQ(events, (std::vector<ClaudeHookEvent>{{Kind::stop, "", 1.0}, {Kind::needsInput, "Allow?", std::nullopt}}));
    EXPECT_EQ(reader.buffer(), "{\"ev");
}

TEST(ClaudeHookReader, DropsAnOverlongUnfinishedLineAndReadsOn)
{
    // The limit is on the unfinished rest and not on a chunk: the second append is 24 bytes long,
    // more than 16, and still yields its event, because every line in it is complete.
    ClaudeHookReader reader(16);
    EXPECT_TRUE(reader.append(R"({"event": "stop", "text": "far too long for the reader"})").empty());
    EXPECT_TRUE(reader.buffer().empty());
    // The rest of the dropped line ends with its newline and does not parse; the next line does.
    EXPECT_EQ(reader.append("tail\"}\n{\"event\":\"stop\"}\n"), (std::vector<ClaudeHookEvent>{{Kind::stop, "", std::nullopt}}));
}

TEST(ClaudeHookReader, ReplacesInvalidUtf8)
{
    // \xC3 opens a two-byte sequence, but a quote follows. Only the stray byte is replaced, by
    // U+FFFD (EF BF BD); swallowing the quote as well would break the JSON and lose the event.
    ClaudeHookReader reader(1024);
    const auto events = reader.append("{\"event\": \"stop\", \"text\": \"caf\xC3\"}\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "caf\xEF\xBF\xBD");
}

// An empty log means the name is refused.
struct SessionCase {
    std::string name;
    std::string session;
    std::optional<std::string> log;
};

class ClaudeHookSessions : public ::testing::TestWithParam<SessionCase> {};

TEST_P(ClaudeHookSessions, NameOneFileInTheHooksFolder)
{
    EXPECT_EQ(ClaudeHookInstaller::logPath(GetParam().session), GetParam().log);
    // Both functions must refuse the same names, or a caller could get a command for a log that
    // has no path.
    EXPECT_EQ(ClaudeHookInstaller::tailCommand(GetParam().session).has_value(), GetParam().log.has_value());
}

// The session becomes a file name unchanged, quotes and spaces included. A slash would leave the
// folder and is refused, and so is a leading dot, which covers ".." too. A dot further in, as in
// "v1.2", is allowed.
INSTANTIATE_TEST_SUITE_P(
    Names, ClaudeHookSessions,
    ::testing::Values(SessionCase{"plain", "work", "$HOME/.tarsel/hooks/work.jsonl"},
                      SessionCase{"with a quote and spaces", "it's mine", "$HOME/.tarsel/hooks/it's mine.jsonl"},
                      SessionCase{"dot inside", "v1.2", "$HOME/.tarsel/hooks/v1.2.jsonl"},
                      SessionCase{"slash", "../etc", std::nullopt}, SessionCase{"inner slash", "a/b", std::nullopt},
                      SessionCase{"leading dot", ".push-body", std::nullopt},
                      SessionCase{"dot dot", "..", std::nullopt}, SessionCase{"empty", "", std::nullopt}),
    testing::CaseName());

// $HOME stands in double quotes so that the shell expands it, the session in single quotes so that
// $(x) stays text; side by side they form one word. The redirection with >> creates a missing log
// and keeps the content of an existing one, and +1 makes tail start at the first line.
TEST(ClaudeHookInstaller, TailCommandQuotesTheSessionForTheShell)
{
    EXPECT_EQ(ClaudeHookInstaller::tailCommand("it's $(x)"),
              "mkdir -p \"$HOME/.tarsel/hooks\" && : >> \"$HOME/.tarsel/hooks/\"'it'\\''s $(x).jsonl' && exec tail -n +1 -F "
              "\"$HOME/.tarsel/hooks/\"'it'\\''s $(x).jsonl'");
}

// Here quoted includes the surrounding quotation marks.
struct QuoteCase {
    std::string name;
    std::string value;
    std::string quoted;
};

class ClaudeHookJsonQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ClaudeHookJsonQuoting, EscapesWhatJsonNeeds)
{
    EXPECT_EQ(ClaudeHookInstaller::jsonQuoted(GetParam().value), GetParam().quoted);
    // What it writes reads back as the value.
    EXPECT_EQ(json::parse(GetParam().quoted)->get<std::string>(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ClaudeHookJsonQuoting,
    ::testing::Values(QuoteCase{"plain", "abc", "\"abc\""},
                      QuoteCase{"newline and quote", "a\n\"b\"", R"("a\n\"b\"")"},
                      QuoteCase{"tab return backslash", "\t\r\\", R"("\t\r\\")"},
                      QuoteCase{"other controls", std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
                      QuoteCase{"non ascii kept", "s\xC3\xA9same /", "\"s\xC3\xA9same /\""}),
    testing::CaseName());

struct UrlCase {
    std::string name;
    std::string url;
    bool accepted;
};

class ClaudeHookPushUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ClaudeHookPushUrls, AcceptOnlyHttps)
{
    EXPECT_EQ(ClaudeHookInstaller::isPushURL(GetParam().url), GetParam().accepted);
    // The script is withheld for exactly the addresses that isPushURL refuses, so no caller can
    // get one by skipping that check.
    const auto script = ClaudeHookInstaller::installScript(ClaudeHookInstaller::PushConfig{GetParam().url, "id", "s"});
    EXPECT_EQ(script.has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ClaudeHookPushUrls,
    ::testing::Values(UrlCase{"https", "https://push.example.com/v1/hook?x=1", true},
                      UrlCase{"http", "http://push.example.com/", false},
                      UrlCase{"scheme in capitals", "HTTPS://push.example.com/", false},
                      UrlCase{"no host", "https://", false}, UrlCase{"path only", "https:///etc/passwd", false},
                      UrlCase{"file", "file:///etc/passwd", false},
                      UrlCase{"an option", "-o/tmp/x https://push.example.com/", false},
                      UrlCase{"space", "https://push.example.com/ -d@/etc/passwd", false},
                      UrlCase{"newline", "https://push.example.com/\nheader", false},
                      UrlCase{"quote", "https://push.example.com/'x", false}),
    testing::CaseName());

// $HOME stays unexpanded in these strings and is left to the shell that uses them. The two
// commands are also the text stored in the settings, where a later install looks for them.
TEST(ClaudeHookInstaller, PathsAndCommandsStartAtHome)
{
    EXPECT_EQ(ClaudeHookInstaller::hooksDirectory(), "$HOME/.tarsel/hooks");
    EXPECT_EQ(ClaudeHookInstaller::scriptPath(), "$HOME/.tarsel/claude-hook.sh");
    EXPECT_EQ(ClaudeHookInstaller::settingsPath(), "$HOME/.claude/settings.json");
    EXPECT_EQ(ClaudeHookInstaller::pushConfigPath(), "$HOME/.tarsel/push.json");
    EXPECT_EQ(ClaudeHookInstaller::stopCommand(), "$HOME/.tarsel/claude-hook.sh assistant_message");
    EXPECT_EQ(ClaudeHookInstaller::notificationCommand(), "$HOME/.tarsel/claude-hook.sh needs_input");
}

TEST(ClaudeHookInstaller, SettingsSnippetIsTenLinesOfTheTwoEntries)
{
    const std::string snippet = ClaudeHookInstaller::settingsSnippet();
    // Nine line breaks make ten lines, with none after the last.
    EXPECT_EQ(std::count(snippet.begin(), snippet.end(), '\n'), 9);
    EXPECT_NE(snippet.find("      { \"hooks\": [ { \"type\": \"command\", \"command\": "
                           "\"$HOME/.tarsel/claude-hook.sh assistant_message\" } ] }\n"),
              std::string::npos);
    const auto parsed = json::parse(snippet);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["hooks"]["Notification"][0]["hooks"][0]["command"], ClaudeHookInstaller::notificationCommand());
    // Stop comes first although Notification precedes it in the alphabet, so the order written in
    // the snippet survives parsing.
    EXPECT_EQ((*parsed)["hooks"].begin().key(), "Stop");
}

TEST(ClaudeHookInstaller, PushLineHasItsFixedForm)
{
    // The line break in the id is escaped, so the result stays on one line. It carries no break of
    // its own at the end; the file in which it is installed does.
    EXPECT_EQ(ClaudeHookInstaller::pushConfigLine({"https://p.example/x", "id\n1", "se\"cret"}),
              R"({"url": "https://p.example/x", "pushID": "id\n1", "secret": "se\"cret"})");
}

} // namespace
} // namespace orvane
