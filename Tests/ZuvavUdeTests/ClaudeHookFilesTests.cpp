// The install script and the hook run by a real shell in a temporary home folder; tmux and curl
// are stand-ins on the PATH, so no session or network of the machine is touched.

#include "ZuvavUde/NotCalledOnLinux/ClaudeHookClient.hpp"
#include "ZuvavUde/NotCalledOnLinux/ClaudeHookEvent.hpp"

#include "Base/Json.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Kind = ClaudeHookEvent::Kind;

// Binary mode keeps every byte as stored. A path that cannot be opened gives an empty string
// rather than an error, so a missing file shows up as a failed comparison.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of its statement, which flushes and closes the file
// before the mode is set. Setting the mode explicitly makes it independent of the umask; the
// default is 0600.
void writeFile(const fs::path& path, const std::string& text, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

// Uses lstat, so a symbolic link is measured itself and not its target. The mask 07777 drops the
// file type and leaves the permission bits, so results compare directly with values such as 0600.
// After a failed lstat the zeroed struct yields 0.
unsigned modeOf(const fs::path& path)
{
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Gives each test its own root folder with a home and a bin folder below it. The paths are built
// from folder_ in declaration order, so folder_ has to stay the first member.
class ClaudeHookFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(home_);
        // Stand-ins: tmux names the session given in FAKE_SESSION (none: not inside tmux); curl
        // records its arguments and the body it was given.
        writeFile(bin_ / "tmux", "#!/bin/sh\n[ -n \"$FAKE_SESSION\" ] || exit 1\nprintf '%s\\n' \"$FAKE_SESSION\"\n",
                  fs::perms::owner_all);
        // Writes one argument per line. An argument starting with @ names a body file, which is
        // copied to curl-body during the call because the hook deletes its own file before it
        // ends.
        writeFile(bin_ / "curl",
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/curl-args\"\n"
                  "for a; do case \"$a\" in @*) cp \"${a#@}\" \"$HOME/curl-body\" ;; esac; done\n",
                  fs::perms::owner_all);
    }
    ClaudeHookClient::Outcome install(const std::optional<ClaudeHookInstaller::PushConfig>& push = std::nullopt)
    {
        return ClaudeHookClient::live(home_.string()).install(push);
    }

    // Runs the installed hook as the agent does: the payload on standard input, the mode as argument.
    void runHook(const std::string& mode, const std::string& payload, const std::string& session = "")
    {
        writeFile(root_ / "payload", payload);
        const std::string command = "env -i HOME='" + home_.string() + "' PATH='" + bin_.string() +
                                    ":/usr/bin:/bin' FAKE_SESSION='" + session + "' sh '" + home_.string() +
                                    "/.tarsel/claude-hook.sh' " + mode + " < '" + (root_ / "payload").string() + "'";
        // Demands exit status 0 even for payloads and sessions the hook cannot use. A failure here
        // returns from runHook only; the calling test carries on.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::vector<ClaudeHookEvent> events(const std::string& session = "default")
    {
        ClaudeHookReader reader(1 << 20);
        return reader.append(readFile(home_ / ".tarsel/hooks" / (session + ".jsonl")));
    }

    // Settings that are missing or do not parse become an empty value here, so the checks on their
    // content are what fail.
    Json settings() { return json::parse(readFile(home_ / ".claude/settings.json")).value_or(Json()); }

    TemporaryFolder folder_{"claude-hook"};
    const fs::path root_ = folder_.path();
    const fs::path home_ = root_ / "home";
    const fs::path bin_ = root_ / "bin";
};

// Flattens all groups of one event into a single list in file order, so a hook registered twice
// appears as two equal entries.
std::vector<std::string> commandsOf(const Json& settings, const std::string& event)
{
    std::vector<std::string> commands;
    for (const auto& group : settings["hooks"][event])
        for (const auto& hook : group["hooks"])
            commands.push_back(hook["command"].get<std::string>());
    return commands;
}

// Starts from a home without .tarsel or .claude. The second install has to recognise its own
// entries, since comparing with a one-element list fails on a duplicate as well as on a missing
// command.
TEST_F(ClaudeHookFiles, InstallMakesTheMissingFoldersAndRegistersBothHooksOnce)
{
    const auto first = install();
    ASSERT_TRUE(first.installed) << first.output;
    EXPECT_TRUE(fs::is_directory(home_ / ".tarsel/hooks"));
    EXPECT_EQ(readFile(home_ / ".tarsel/claude-hook.sh"), ClaudeHookInstaller::hookScript());
    // 0100 is the execute bit of the owner; the other bits are not checked here.
    EXPECT_EQ(modeOf(home_ / ".tarsel/claude-hook.sh") & 0100, 0100u);
    EXPECT_FALSE(fs::exists(home_ / ".tarsel/push.json"));
    ASSERT_TRUE(install().installed);
    EXPECT_EQ(commandsOf(settings(), "Stop"), std::vector<std::string>{ClaudeHookInstaller::stopCommand()});
    EXPECT_EQ(commandsOf(settings(), "Notification"), std::vector<std::string>{ClaudeHookInstaller::notificationCommand()});
}

TEST_F(ClaudeHookFiles, MergeKeepsTheAgentsOwnSettingsAndMode)
{
    // The Stop entry already holds exactly the command the installer registers, so the merge must
    // add nothing there, while Notification is absent and must be added. Both then count one. Mode
    // 0640 differs from the 0600 that writeFile uses by default, so a file recreated with a
    // private mode would be noticed.
    writeFile(home_ / ".claude/settings.json",
              R"({"model": "opus", "hooks": {"Stop": [{"hooks": [{"type": "command", "command": "$HOME/.tarsel/claude-hook.sh assistant_message"}]}], "PreToolUse": [{"matcher": "Bash", "hooks": []}]}, "note": "café"})",
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(install().installed);
    const Json merged = settings();
    EXPECT_EQ(merged["model"], "opus");
    EXPECT_EQ(merged["note"], "café");
    EXPECT_EQ(merged["hooks"]["PreToolUse"][0]["matcher"], "Bash");
    EXPECT_EQ(commandsOf(merged, "Stop").size(), 1u);
    EXPECT_EQ(commandsOf(merged, "Notification").size(), 1u);
    EXPECT_EQ(modeOf(home_ / ".claude/settings.json"), 0640u);
    // Written through a temporary file that is gone afterwards, indented by two spaces.
    EXPECT_NE(readFile(home_ / ".claude/settings.json").find("\n  \"model\": \"opus\""), std::string::npos);
    for (const auto& entry : fs::directory_iterator(home_ / ".claude"))
        EXPECT_EQ(entry.path().filename(), "settings.json");
}

// Replacing the link by a regular file would leave the real settings in the dotfiles folder
// without the hooks, so both the link and its target are checked.
TEST_F(ClaudeHookFiles, SettingsBehindASymbolicLinkAreMergedWhereTheyLive)
{
    writeFile(root_ / "dotfiles/claude-settings.json", R"({"theme": "dark"})");
    fs::create_directories(home_ / ".claude");
    fs::create_symlink(root_ / "dotfiles/claude-settings.json", home_ / ".claude/settings.json");
    ASSERT_TRUE(install().installed);
    EXPECT_TRUE(fs::is_symlink(home_ / ".claude/settings.json"));
    const Json target = json::parse(readFile(root_ / "dotfiles/claude-settings.json")).value_or(Json());
    EXPECT_EQ(target["theme"], "dark");
    EXPECT_EQ(commandsOf(target, "Stop").size(), 1u);
}

TEST_F(ClaudeHookFiles, SettingsThatAreNotAnObjectAreLeftAsTheyWere)
{
    // Three ways to be unusable: JSON that is cut short, a top level that is an array, and a
    // proper object whose Stop entry is an object where a list belongs.
    for (const std::string original : {"{\"hooks\": [", "[1, 2]", "{\"hooks\": {\"Stop\": {}}}"}) {
        writeFile(home_ / ".claude/settings.json", original);
        const auto outcome = install();
        EXPECT_FALSE(outcome.installed) << original;
        EXPECT_EQ(outcome.output.find(ClaudeHookInstaller::installedLine), std::string::npos);
        EXPECT_NE(outcome.output.find("left unchanged"), std::string::npos) << outcome.output;
        // Compares the whole text, so even reformatting a refused file counts as a change.
        EXPECT_EQ(readFile(home_ / ".claude/settings.json"), original);
    }
}

TEST_F(ClaudeHookFiles, AnAgentFolderThatCannotBeMadeStopsTheInstall)
{
    // A regular file takes the place of the .claude folder, so creating the folder must fail, and
    // the install has to report that and leave the file alone.
    writeFile(home_ / ".claude", "not a folder");
    const auto outcome = install();
    EXPECT_FALSE(outcome.installed);
    EXPECT_EQ(readFile(home_ / ".claude"), "not a folder");
}

TEST_F(ClaudeHookFiles, PushSecretIsPrivateAndNeverWrittenThroughALink)
{
    fs::create_directories(home_ / ".tarsel");
    // The link target is writable by everyone, so writing through the link would succeed and
    // change its text. An unchanged text therefore shows that the link was replaced and not
    // followed.
    writeFile(root_ / "elsewhere", "untouched", fs::perms::all);
    fs::create_symlink(root_ / "elsewhere", home_ / ".tarsel/push.json");
    // The shell inherits the umask. With 0 nothing is masked out, so mode 0600 on the new file has
    // to come from the script itself. The old value is restored before the first assertion,
    // because a failing ASSERT returns early and would leave the whole test process with umask 0.
    const mode_t previous = ::umask(0);
    const auto outcome = install(ClaudeHookInstaller::PushConfig{"https://push.example/hook", "id-1", "s3\"cr\net"});
    ::umask(previous);
    ASSERT_TRUE(outcome.installed) << outcome.output;
    EXPECT_EQ(readFile(root_ / "elsewhere"), "untouched");
    EXPECT_FALSE(fs::is_symlink(home_ / ".tarsel/push.json"));
    EXPECT_EQ(modeOf(home_ / ".tarsel/push.json"), 0600u);
    // In the raw literal \" and \n are two characters each, as the file must hold them; only the
    // last "\n" is a real line break.
    EXPECT_EQ(readFile(home_ / ".tarsel/push.json"),
              R"({"url": "https://push.example/hook", "pushID": "id-1", "secret": "s3\"cr\net"})" "\n");
}

// The address is checked before anything is created, so not even the hook script or its folder may
// appear.
TEST_F(ClaudeHookFiles, PushAddressThatIsNotHttpsWritesNothing)
{
    const auto outcome = install(ClaudeHookInstaller::PushConfig{"http://push.example/hook", "id", "secret"});
    EXPECT_FALSE(outcome.installed);
    EXPECT_FALSE(fs::exists(home_ / ".tarsel"));
    EXPECT_FALSE(fs::exists(home_ / ".claude"));
}

TEST_F(ClaudeHookFiles, HookLogsTheLastAssistantTextThenStop)
{
    ASSERT_TRUE(install().installed);
    // The hook has to pass over a line that is not JSON, a blank line and the user's message. From
    // the last assistant message it takes the parts " All " and "done. ", skips the tool_use
    // between them and logs "All done.".
    writeFile(home_ / "transcript.jsonl",
              R"({"type": "assistant", "message": {"content": [{"type": "text", "text": "First."}]}})" "\n"
              "garbage\n\n"
              R"({"type": "user", "message": {"content": [{"type": "text", "text": "Mine."}]}})" "\n"
              R"({"type": "assistant", "message": {"content": [{"type": "text", "text": " All "}, {"type": "tool_use"}, {"type": "text", "text": "done. "}]}})" "\n");
    // The tilde arrives inside JSON, where no shell expands it, so the hook must resolve it
    // against HOME itself.
    runHook("assistant_message", R"({"transcript_path": "~/transcript.jsonl"})");
    const auto logged = events();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].kind, Kind::assistantMessage);
    EXPECT_EQ(logged[0].text, "All done.");
    EXPECT_EQ(logged[1].kind, Kind::stop);
    EXPECT_EQ(logged[1].text, "");
    ASSERT_TRUE(logged[1].timestamp);
    // 1.7e9 seconds after 1970 falls in November 2023, so a current clock passes while zero or a
    // time since boot does not.
    EXPECT_GT(*logged[1].timestamp, 1.7e9);
    // The line has the hook's separators.
    EXPECT_NE(readFile(home_ / ".tarsel/hooks/default.jsonl").find("{\"event\": \"assistant_message\", \"text\": "),
              std::string::npos);
}

TEST_F(ClaudeHookFiles, HookKeepsGoingWithoutATranscriptOrAPayload)
{
    ASSERT_TRUE(install().installed);
    // A transcript that cannot be read costs only the message event; the stop event is still
    // logged.
    runHook("assistant_message", R"({"transcript_path": "/nowhere/at/all"})");
    runHook("needs_input", "not json");
    runHook("needs_input", R"({"message": "Claude needs your permission to use Bash"})", "work");
    const auto logged = events();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].kind, Kind::stop);
    // The timestamp is compared with itself, so only the kind and the empty text are tested. A
    // payload that is not JSON still produces an event, but without text.
    EXPECT_EQ(logged[1], (ClaudeHookEvent{Kind::needsInput, "", logged[1].timestamp}));
    const auto work = events("work");
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0].text, "Claude needs your permission to use Bash");
}

TEST_F(ClaudeHookFiles, HookRefusesSessionNamesThatLeaveTheHooksFolder)
{
    ASSERT_TRUE(install().installed);
    // The folder has to exist, or "../elsewhere/x" would fail for want of a folder and the test
    // would pass without the name being refused.
    fs::create_directories(home_ / ".tarsel/elsewhere");
    for (const std::string session : {"../elsewhere/x", ".hidden", "a/b"})
        runHook("needs_input", R"({"message": "m"})", session);
    EXPECT_FALSE(fs::exists(home_ / ".tarsel/elsewhere/x.jsonl"));
    // Searches all of .tarsel, so a refused name must not be logged under "default" either.
    for (const auto& entry : fs::recursive_directory_iterator(home_ / ".tarsel"))
        EXPECT_NE(entry.path().extension(), ".jsonl") << entry.path();
}

TEST_F(ClaudeHookFiles, PushPostsOnlyTheEventToAnHttpsAddress)
{
    ASSERT_TRUE(install(ClaudeHookInstaller::PushConfig{"https://push.example/hook", "id-1", "secret"}).installed);
    writeFile(home_ / "transcript.jsonl",
              R"({"type": "assistant", "message": {"content": [{"type": "text", "text": "private words"}]}})" "\n");
    runHook("assistant_message", R"({"transcript_path": "~/transcript.jsonl"})");

    std::vector<std::string> args;
    std::istringstream lines(readFile(home_ / "curl-args"));
    for (std::string line; std::getline(lines, line);)
        args.push_back(line);
    // Looks at the first occurrence of the flag and requires the value as the very next argument,
    // so a value that stands elsewhere on the command line does not count.
    const auto follows = [&](const std::string& flag, const std::string& value) {
        const auto at = std::find(args.begin(), args.end(), flag);
        return at != args.end() && at + 1 != args.end() && at[1] == value;
    };
    EXPECT_TRUE(follows("--url", "https://push.example/hook"));
    // With "=https" curl permits that protocol and no other.
    EXPECT_TRUE(follows("--proto", "=https"));
    EXPECT_TRUE(follows("-X", "POST"));
    EXPECT_TRUE(follows("-H", "Content-Type: application/json"));
    const Json body = json::parse(readFile(home_ / "curl-body")).value_or(Json());
    EXPECT_EQ(body["pushID"], "id-1");
    EXPECT_EQ(body["secret"], "secret");
    // The mode is assistant_message, yet the event posted is "stop".
    EXPECT_EQ(body["event"], "stop");
    EXPECT_TRUE(body["host"].is_string());
    // Searches the raw body, so the transcript text would be found under whatever key it was sent.
    EXPECT_EQ(readFile(home_ / "curl-body").find("private words"), std::string::npos);
    // The body file is gone once the hook ends.
    for (const auto& entry : fs::directory_iterator(home_ / ".tarsel/hooks"))
        EXPECT_EQ(entry.path().filename().string().rfind(".push-body.", 0), std::string::npos);
}

TEST_F(ClaudeHookFiles, PushToAHandEditedPlainAddressIsNotSent)
{
    ASSERT_TRUE(install().installed);
    // The file is written after the install and so bypasses the installer's check; the hook must
    // test the address again when it runs. The second value would read as a curl option, the third
    // contains a space.
    for (const std::string url : {"http://push.example/hook", "--output=/tmp/x", "https://push.example/a b"}) {
        writeFile(home_ / ".tarsel/push.json", R"({"url": ")" + url + R"(", "pushID": "id", "secret": "s"})");
        runHook("needs_input", R"({"message": "m"})");
        EXPECT_FALSE(fs::exists(home_ / "curl-args")) << url;
    }
}

TEST_F(ClaudeHookFiles, TailCommandCreatesTheLogOfAQuotedSessionAndFollowsIt)
{
    writeFile(bin_ / "tail", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/tail-args\"\n", fs::perms::owner_all);
    const auto command = ClaudeHookInstaller::tailCommand("it's $(touch pwned)");
    ASSERT_TRUE(command);
    // The command becomes a single-quoted argument of sh -c, so each quote inside it turns into
    // '\'': close, escaped quote, reopen. Starting in the home folder means that a substitution
    // run by mistake would create pwned exactly where the check below looks.
    const std::string run = "cd '" + home_.string() + "' && env -i HOME='" + home_.string() + "' PATH='" + bin_.string() +
                            ":/usr/bin:/bin' sh -c '" + [&] {
                                std::string quoted;
                                for (char c : *command)
                                    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
                                return quoted;
                            }() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const fs::path log = home_ / ".tarsel/hooks/it's $(touch pwned).jsonl";
    EXPECT_TRUE(fs::exists(log));
    EXPECT_FALSE(fs::exists(home_ / "pwned"));
    // One argument per line: the path with its spaces and quote must arrive as a single argument.
    EXPECT_EQ(readFile(home_ / "tail-args"), "-n\n+1\n-F\n" + log.string() + "\n");
}

} // namespace
} // namespace orvane
