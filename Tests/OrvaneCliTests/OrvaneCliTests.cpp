// Runs the built orvane command in a throw-away home and checks what it prints, its exit status
// and the file it leaves behind, byte for byte.

#include "OrvaneAgentConfig/AgentConfig.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Expected help text, filled in before main runs. The same bytes are expected on standard output
// for a help request and on standard error after an unknown command, so a change to the command's
// help must be repeated here to the byte.
const std::string usage = [] {
    const char* lines[] = {
        "orvane — edit Orvane's dictionary, rules and style.",
        "",
        "USAGE",
        "  orvane show                          Print the current config as JSON.",
        "  orvane path                          Print the config file's location.",
        "",
        "  orvane dict add <word>...            Teach the recognizer words it mangles.",
        "  orvane dict remove <word>...",
        "  orvane dict list",
        "",
        "  orvane rule set <kind> <trigger> <replacement>",
        "                                       <kind> is 'snippet' (say a phrase, get text) or",
        "                                       'transform' (rewrite how something is said).",
        "  orvane rule remove <trigger>",
        "  orvane rule list",
        "",
        "  orvane style set <text>              Guidance handed to cleanup, e.g. \"Write emails formally.\"",
        "  orvane style clear",
        "  orvane style show",
        "",
        "EXAMPLES",
        "  orvane dict add RunPod Kubernetes Orvane",
        "  orvane rule set snippet \"my email\" \"me@example.com\"",
        "  orvane style set \"Keep my writing terse. British spelling.\"",
        "",
        "NOTES",
        "  Edits are idempotent — running the same command twice is the same as running it once.",
        "  Setting a rule whose trigger already exists REPLACES it rather than adding a second.",
        "  Changes are picked up by Orvane immediately; it does not need restarting.",
    };
    std::string text;
    // The newline is added here, so the table holds bare lines and an empty entry becomes a blank
    // line.
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;  // as printed: the text plus one newline
}();

// Builds inputs of an exact length for the limit cases. A count of 0 gives an empty string.
std::string repeated(std::string_view piece, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += piece;
    return s;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a caller that must tell a missing file from an empty one has to check for existence
// itself.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Dereferences the result unchecked, so the config passed in must be one that can be encoded.
std::string encoded(const AgentConfig& config) { return *config.encoded(); }

// Takes the reason from the library's own decoder, so the cases pin the command's prefix and final
// newline but not the parser's wording. The bytes must fail to decode; otherwise std::get throws.
std::string malformedMessage(const std::string& bytes)
{
    const auto decoded = AgentConfig::decoded(bytes);
    return "orvane: the config is not valid JSON: " + std::get<AgentConfig::DecodeError>(decoded).message + "\n";
}

// Nothing is trimmed or checked here, so an expected rule must be written exactly as the command
// should save it.
AgentConfig::Rule snippet(std::string trigger, std::string replacement, bool enabled = true)
{
    return {"snippet", std::move(trigger), std::move(replacement), enabled};
}

AgentConfig::Rule transform(std::string trigger, std::string replacement, bool enabled = true)
{
    return {"transform", std::move(trigger), std::move(replacement), enabled};
}

// The terms are distinct, term0 up to term(count - 1), so removing duplicates cannot shrink the
// list and manyTerms(2000) sits exactly at the cap.
AgentConfig manyTerms(std::size_t count)
{
    AgentConfig config;
    for (std::size_t i = 0; i < count; ++i)
        config.dictionary.push_back("term" + std::to_string(i));
    return config;
}

// Distinct triggers again: manyRules(500) is a full list ending in trigger499, the rule that the
// replace-at-the-cap case sets.
AgentConfig manyRules(std::size_t count)
{
    AgentConfig config;
    for (std::size_t i = 0; i < count; ++i)
        config.rules.push_back(snippet("trigger" + std::to_string(i), "replacement"));
    return config;
}

struct Outcome {
    std::string out;
    std::string err;
    // Stays -1 when the command did not start or was ended by a signal. An exit status is never
    // negative, so -1 cannot pass for an expected 0 or 1.
    int status = -1;
};

// Gives each test a new home folder of its own. The command sees it only through the environment
// that childEnvironment builds, and its captured output is kept there as well.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-cli-XXXXXX").string();
        // mkdtemp replaces the X's in place, which is why the pattern is a writable string and is
        // read back as the home path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        // Only the path is set; the folder is not created. Edits have to create it themselves, and
        // a read-only command can be checked for leaving nothing behind.
        dataHome = home / "data";
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Gives back the access that the unreadable-file test takes away. Most tests have no need
        // of it and some have no file, so errors are ignored instead of thrown.
        fs::permissions(configPath(), fs::perms::owner_all, ignored);
        fs::remove_all(home, ignored);
    }

    // Where the command should keep its file when XDG_DATA_HOME is set. Its absence is how the
    // table test proves that nothing was created.
    fs::path productFolder() const { return dataHome / "Orvane"; }
    fs::path configPath() const { return productFolder() / "agent-config.json"; }

    // Writes the bytes unchecked, so broken files can be planted as easily as good ones. The
    // stream is a temporary, so the file is flushed and closed before the command is started.
    void writeConfig(const std::string& bytes)
    {
        fs::create_directories(productFolder());
        std::ofstream(configPath(), std::ios::binary) << bytes;
    }

    // Starts from an empty list instead of the test's own environment, so a HOME or XDG_DATA_HOME
    // set on the machine cannot lead the command to a real config.
    std::vector<std::string> childEnvironment(bool withXdgDataHome) const
    {
        std::vector<std::string> env{"HOME=" + home.string()};
        if (withXdgDataHome)
            env.push_back("XDG_DATA_HOME=" + dataHome.string());
        // Sanitizer settings are passed on so that a sanitized build of the command runs under the
        // same options as the tests. Unset ones are skipped, as getenv returns null for them.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        return env;
    }

    // Starts the command with its output in two files; no shell is involved.
    pid_t start(const std::vector<std::string>& args, const fs::path& outputs, bool withXdgDataHome = true) const
    {
        std::vector<std::string> argvStrings{"orvane"};
        argvStrings.insert(argvStrings.end(), args.begin(), args.end());
        // The pointers borrow from argvStrings, which must not grow or shrink from here until the
        // spawn.
        std::vector<char*> argv;
        for (auto& a : argvStrings)
            argv.push_back(a.data());
        // posix_spawn finds the end of both arrays by a null pointer, here and for envp below.
        argv.push_back(nullptr);
        // Kept in a local variable because envp points into these strings until the spawn.
        auto envStrings = childEnvironment(withXdgDataHome);
        std::vector<char*> envp;
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string outPath = (outputs.string() + ".out"), errPath = (outputs.string() + ".err");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A command that reads standard input gets end of file at once instead of waiting on the
        // terminal.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Truncating lets one stem serve run after run without output from an earlier, longer run
        // showing through.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        // The error comes back as the return value, not through errno. The path is used as given,
        // with no search of PATH.
        const int rc = ::posix_spawn(&pid, ORVANE_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << "could not start " << ORVANE_CLI_PATH;
        return rc == 0 ? pid : -1;
    }

    // Waits first and reads afterwards, so the files hold everything the command wrote before it
    // ended.
    static Outcome finish(pid_t pid, const fs::path& outputs)
    {
        Outcome run;
        int status = 0;
        // The pid check matters: after a failed start pid is -1, and waitpid would take that to
        // mean any child, perhaps one belonging to another run.
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        run.out = readFile(outputs.string() + ".out");
        run.err = readFile(outputs.string() + ".err");
        return run;
    }

    Outcome orvane(const std::vector<std::string>& args, bool withXdgDataHome = true) const
    {
        // The stem is fixed, so this is for one run at a time. It lies in home beside the data
        // folder, where it cannot disturb the check that no product folder was created.
        const auto outputs = home / "run";
        return finish(start(args, outputs, withXdgDataHome), outputs);
    }

    fs::path home;
    fs::path dataHome;
};

// The rows in cliCases fill these fields by position, so a new field in the middle would shift the
// values after it.
struct CliCase {
    std::string name;
    std::optional<std::string> before;  // the file's bytes before the run; nothing: no file
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
    // Together with before this gives three outcomes: a new content, the old bytes untouched, or
    // no file at all.
    std::optional<AgentConfig> after;  // what the file must hold; nothing: left as it was
};

// Builds the table run by the first test. In a row, {} for before means no file, while {""} means
// a file of zero bytes, which the command must reject. An edit that changes nothing, or that is
// refused, still names its saved content in after, because the command writes the file even then.
std::vector<CliCase> cliCases()
{
    // What show prints when there is no file: version 1 with nothing in it. The command adds a
    // newline on printing; the saved file has none.
    const std::string noFile = encoded(AgentConfig{1});
    // Well-formed JSON that still fails to decode: its rule has no "enabled" field, which the
    // rules in the other files have.
    const std::string malformed = R"({"version":1,"dictionary":[],"rules":[{"kind":"snippet","trigger":"a","replacement":"b"}]})";
    // The words are echoed joined by single spaces, followed by a blank line and the whole help
    // text.
    const auto unknown = [](const std::string& words) { return "orvane: unknown command '" + words + "'\n\n" + usage; };
    // The notice for something the validation left out. An overlong subject is cut: a word of 150
    // characters is named by its first 40.
    const auto dropped = [](const std::string& subject, const std::string& reason) {
        return "orvane: dropped '" + subject + "' — " + reason + "\n";
    };
    const AgentConfig twoWords{1, {"RunPod", "Kubernetes"}};
    // Version 3 instead of 1, so an edit that reset the version number would fail the rows that
    // start from this config.
    const AgentConfig twoRules{3, {}, {snippet("brb", "be right back"), transform("dot com", ".com")}};

    // Wrong usage exits with 1 and prints only to standard error. A refused rule is different: it
    // exits with 0, says so on standard output and gives the reason on standard error. Matching
    // ignores case and outer blanks: adding "kubernetes" to a list with "Kubernetes" keeps 2 words
    // and the first spelling, and removing " FOO " takes out "Foo". Limits are tested on both
    // sides: a replacement of 2000 characters is saved, one of 2001 is refused, while a style of
    // 2001 is cut to 2000 and kept.
    std::vector<CliCase> cases{
        {"NoArguments", {}, {}, usage, "", 0, {}},
        {"DashH", {}, {"-h"}, usage, "", 0, {}},
        {"HelpIgnoresFurtherArguments", {}, {"help", "dict", "add"}, usage, "", 0, {}},
        {"DoubleDashHelp", {malformed}, {"--help"}, usage, "", 0, {}},
        {"UnknownCommand", {}, {"frobnicate", "x"}, "", unknown("frobnicate x"), 1, {}},
        {"CommandWordsAreCaseSensitive", {}, {"Show"}, "", unknown("Show"), 1, {}},
        {"DictAlone", {}, {"dict"}, "", unknown("dict"), 1, {}},
        {"RuleWithAnUnlistedSubcommand", {}, {"rule", "frob", "a"}, "", unknown("rule frob a"), 1, {}},
        {"StyleAlone", {}, {"style"}, "", unknown("style"), 1, {}},
        {"Path", {malformed}, {"path", "extra"}, "", "", 0, {}},  // out filled in by the test

        {"ShowWithoutAFileCreatesNothing", {}, {"show"}, noFile + "\n", "", 0, {}},
        {"ShowPrintsTheFileUnvalidated",
         {R"({"version":9,"dictionary":[" a ","A",""],"rules":[{"kind":"odd","trigger":"x","replacement":"x","enabled":false}],"style":" "})"},
         {"show", "extra"},
         encoded({9, {" a ", "A", ""}, {{"odd", "x", "x", false}}, " "}) + "\n",
         "", 0, {}},

        {"DictAdd", {}, {"dict", "add", "RunPod", "Kubernetes"}, "2 words in the dictionary\n", "", 0, twoWords},
        {"DictAddAgainChangesNothing", {encoded(twoWords)}, {"dict", "add", "RunPod", "kubernetes"}, "2 words in the dictionary\n", "", 0, twoWords},
        {"DictAddTheSameWordTwiceKeepsOne", {}, {"dict", "add", "Foo", "foo"}, "1 words in the dictionary\n", "", 0,
         AgentConfig{1, {"Foo"}}},
        {"DictAddABlankWordStillSaves", {}, {"dict", "add", " "}, "0 words in the dictionary\n", "", 0, AgentConfig{1}},
        {"DictAddALongWord", {}, {"dict", "add", repeated("x", 150), "ok"}, "1 words in the dictionary\n",
         dropped(repeated("x", 40), "longer than 100 characters"), 0, AgentConfig{1, {"ok"}}},
        {"DictAddPastTheCap", {encoded(manyTerms(2000))}, {"dict", "add", "extra"}, "2000 words in the dictionary\n",
         dropped("dictionary", "more than 2000 entries; extra ones ignored"), 0, manyTerms(2000)},
        {"DictAddNeedsAWord", {}, {"dict", "add"}, "", "orvane: dict add needs at least one word\n", 1, {}},
        {"DictRemove", {encoded(twoWords)}, {"dict", "remove", " runpod ", "nothing"}, "1 words in the dictionary\n", "", 0,
         AgentConfig{1, {"Kubernetes"}}},
        {"DictRemoveNeedsAWord", {encoded(twoWords)}, {"dict", "remove"}, "", "orvane: dict remove needs at least one word\n", 1, {}},
        {"DictListEmpty", {}, {"dict", "list"}, "(no words yet)\n", "", 0, {}},
        {"DictListAsStored", {R"({"version":1,"dictionary":["  a ","b"],"rules":[]})"}, {"dict", "list", "x"}, "  a \nb\n", "", 0, {}},

        {"RuleSetTrimsTheSavedTrigger", {}, {"rule", "set", "snippet", " brb ", "be right back"},
         "rule set: \" brb \" → \"be right back\"\n", "", 0, AgentConfig{1, {}, {snippet("brb", "be right back")}}},
        {"RuleSetReplacesInPlace", {encoded(twoRules)}, {"rule", "set", "transform", "BRB", "back soon"},
         "rule set: \"BRB\" → \"back soon\"\n", "", 0,
         AgentConfig{3, {}, {transform("BRB", "back soon"), transform("dot com", ".com")}}},
        {"RuleSetReplacesAHandEditedPaddedTrigger",
         {R"({"version":1,"dictionary":[],"rules":[{"kind":"snippet","trigger":" brb ","replacement":"old","enabled":true}]})"},
         {"rule", "set", "snippet", "brb", "new"}, "rule set: \"brb\" → \"new\"\n", "", 0,
         AgentConfig{1, {}, {snippet("brb", "new")}}},
        {"DictRemoveAHandEditedPaddedWord", {R"({"version":1,"dictionary":[" kubectl ","tmux"],"rules":[]})"},
         {"dict", "remove", "kubectl"}, "1 words in the dictionary\n", "", 0, AgentConfig{1, {"tmux"}}},
        {"RuleSetALoopIsRefused", {}, {"rule", "set", "transform", "cat", "Catalog"}, "rule REFUSED — see the reason above\n",
         dropped("cat", "replacement contains the trigger, which would loop"), 0, AgentConfig{1}},
        {"RefusedRuleSetKeepsTheRuleThatWasThere", {encoded({1, {}, {transform("cat", "feline")}})},
         {"rule", "set", "transform", "Cat", "Catalog"}, "rule REFUSED — see the reason above\n",
         dropped("Cat", "replacement contains the trigger, which would loop"), 0,
         AgentConfig{1, {}, {transform("cat", "feline")}}},
        {"RuleSetALongTrigger", {}, {"rule", "set", "snippet", repeated("t", 101), "x"}, "rule REFUSED — see the reason above\n",
         dropped(repeated("t", 40), "trigger longer than 100 characters"), 0, AgentConfig{1}},
        {"RuleSetALongReplacement", {encoded(twoRules)}, {"rule", "set", "snippet", "brb", repeated("r", 2001)},
         "rule REFUSED — see the reason above\n", dropped("brb", "replacement longer than 2000 characters"), 0, twoRules},
        {"RuleSetAReplacementAtTheLimit", {}, {"rule", "set", "snippet", "sig", repeated("r", 2000)},
         "rule set: \"sig\" → \"" + repeated("r", 2000) + "\"\n", "", 0,
         AgentConfig{1, {}, {snippet("sig", repeated("r", 2000))}}},
        {"RuleSetPastTheCap", {encoded(manyRules(500))}, {"rule", "set", "snippet", "one more", "x"},
         "rule REFUSED — see the reason above\n", dropped("rules", "more than 500; extra ones ignored"), 0, manyRules(500)},
        {"RuleSetAtTheCapReplaces", {encoded(manyRules(500))}, {"rule", "set", "snippet", "trigger499", "x"},
         "rule set: \"trigger499\" → \"x\"\n", "", 0,
         [] { auto c = manyRules(500); c.rules.back().replacement = "x"; return c; }()},
        {"RuleSetChecksTheKindBeforeReading", {malformed}, {"rule", "set", "Snippet", "a", "b"}, "",
         "orvane: unknown kind 'Snippet' — use snippet or transform\n", 1, {}},
        {"RuleSetWithTooFewArguments", {}, {"rule", "set", "snippet", "a"}, "",
         "orvane: rule set needs <kind> <trigger> <replacement> — quote arguments containing spaces\n", 1, {}},
        {"RuleSetWithTooManyArguments", {}, {"rule", "set", "snippet", "a", "b", "c"}, "",
         "orvane: rule set needs <kind> <trigger> <replacement> — quote arguments containing spaces\n", 1, {}},
        {"RuleRemove", {encoded({1, {}, {snippet("Foo", "1"), snippet("brb", "2")}})}, {"rule", "remove", " FOO "},
         "1 rules remain\n", "", 0, AgentConfig{1, {}, {snippet("brb", "2")}}},
        {"RuleRemoveMatchingNothing", {encoded(twoRules)}, {"rule", "remove", "nothing"}, "2 rules remain\n", "", 0, twoRules},
        {"RuleRemoveNeedsATrigger", {}, {"rule", "remove"}, "", "orvane: rule remove needs <trigger>\n", 1, {}},
        {"RuleRemoveTakesOneTrigger", {}, {"rule", "remove", "a", "b"}, "", "orvane: rule remove needs <trigger>\n", 1, {}},
        {"RuleListEmpty", {}, {"rule", "list"}, "(no rules yet)\n", "", 0, {}},
        {"RuleList", {encoded({1, {}, {snippet("my email", "me@example.com"), transform("dot com", ".com", false)}})},
         {"rule", "list"}, "snippet\t\"my email\" → \"me@example.com\"\ntransform\t\"dot com\" → \".com\"  (disabled)\n", "", 0, {}},
        {"AnEditCleansProblemsAlreadyInTheFile",
         {R"({"version":5,"dictionary":["  ","x"],"rules":[{"kind":"snippet","trigger":"Foo","replacement":"1","enabled":true},)"
          R"({"kind":"snippet","trigger":" foo ","replacement":"2","enabled":true}],"style":"  terse  "})"},
         {"dict", "add", "y"}, "2 words in the dictionary\n", dropped("foo", "duplicate trigger; keeping the first"), 0,
         AgentConfig{5, {"x", "y"}, {snippet("Foo", "1")}, "terse"}},

        {"StyleSet", {encoded(twoWords)}, {"style", "set", "Keep", "it", " terse. "}, "style: Keep it  terse.\n", "", 0,
         AgentConfig{1, {"RunPod", "Kubernetes"}, {}, "Keep it  terse."}},
        {"StyleSetOnlyBlanks", {}, {"style", "set", " ", "\t"}, "", "orvane: style set needs some text\n", 1, {}},
        {"StyleSetNothing", {}, {"style", "set"}, "", "orvane: style set needs some text\n", 1, {}},
        {"StyleSetANewlineSavesNoStyle", {}, {"style", "set", "\n"}, "style: (none)\n", "", 0, AgentConfig{1}},
        {"StyleSetTooLong", {}, {"style", "set", repeated("s", 2001)}, "style: " + repeated("s", 2000) + "\n",
         dropped("style", "longer than 2000 characters; truncated"), 0, AgentConfig{1, {}, {}, repeated("s", 2000)}},
        {"StyleClear", {encoded({1, {}, {}, "Terse."})}, {"style", "clear", "x"}, "style cleared\n", "", 0, AgentConfig{1}},
        {"StyleShowNone", {}, {"style", "show"}, "(no style set)\n", "", 0, {}},
        {"StyleShow", {encoded({1, {}, {}, "Terse."})}, {"style", "show"}, "Terse.\n", "", 0, {}},
        {"AnEmptyFileIsMalformed", {""}, {"show"}, "", malformedMessage(""), 1, {}},
    };

    // A file that is not a valid configuration stops every command that reads it, and no edit overwrites it.
    // Deep nesting too: a file of millions of brackets once made the command abort out of memory.
    const std::size_t depth = 2'000'000;
    // The brackets are balanced, so the text is not merely cut off; the problem is its depth. It
    // comes to about 4 MB, and malformedMessage decodes it inside the test process too, so the
    // library itself has to survive it.
    const std::string nestedTooDeep = R"({"version":1,"rules":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    // Ten commands with valid arguments, so that the file is the only reason to fail. Help and
    // path are absent because they succeed beside a malformed file, as their rows above show.
    const std::vector<std::vector<std::string>> readers{
        {"show"}, {"dict", "list"}, {"rule", "list"}, {"style", "show"}, {"dict", "add", "x"}, {"dict", "remove", "x"},
        {"rule", "set", "snippet", "a", "b"}, {"rule", "remove", "a"}, {"style", "set", "x"}, {"style", "clear"}};
    for (const auto& args : readers) {
        // Gives names such as Malformed_dict_add_x, which tell the rows apart in a failure trace.
        std::string name = "Malformed";
        for (const auto& word : args)
            name += "_" + word;
        // Three rows for each command: wrong shape, text that breaks off, and nesting too deep.
        // The empty after makes the test compare the file with its old bytes, which proves that no
        // edit overwrote it.
        cases.push_back({name, {malformed}, args, "", malformedMessage(malformed), 1, {}});
        cases.push_back({name + "_NotJson", {"{\"version\":1,"}, args, "", malformedMessage("{\"version\":1,"), 1, {}});
        cases.push_back({name + "_NestedTooDeep", {nestedTooDeep}, args, "", malformedMessage(nestedTooDeep), 1, {}});
    }
    return cases;
}

TEST_F(CliTest, CommandsPrintExitAndSaveAsExpected)
{
    // A copy of the row, because the path case has its expected output filled in below.
    for (auto c : cliCases()) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The rows share one home, so the file left by the previous row has to go before the next
        // one starts.
        fs::remove_all(dataHome, ignored);
        if (c.before)
            writeConfig(*c.before);
        // The location contains the random folder name made in SetUp, so the table cannot know it.
        if (c.name == "Path")
            c.out = configPath().string() + "\n";

        const Outcome run = orvane(c.args);
        // EXPECT and not ASSERT, so one failing row does not hide the results of the rest.
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);

        if (c.after) {
            EXPECT_EQ(readFile(configPath()), encoded(*c.after));
        } else if (c.before) {
            // Compares raw bytes, so a command that merely reformatted a hand-edited file would
            // fail too.
            EXPECT_EQ(readFile(configPath()), *c.before);
        } else {
            EXPECT_FALSE(fs::exists(productFolder())) << "nothing may be created";
        }
    }
}

TEST_F(CliTest, AFileThatCannotBeReadStopsEveryCommand)
{
    const std::vector<std::vector<std::string>> commands{{"show"}, {"dict", "list"}, {"dict", "add", "x"}, {"style", "clear"}};
    // Makes the last part of the path a folder as well, so it exists but reading it as a file
    // fails.
    fs::create_directories(configPath());  // a folder where the file belongs
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        const Outcome run = orvane(args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "orvane: could not read the config: Is a directory\n");
        EXPECT_EQ(run.status, 1);
        // The list includes two editing commands, and they too must leave the folder in place.
        EXPECT_TRUE(fs::is_directory(configPath()));
    }
}

TEST_F(CliTest, AFileWithoutReadPermissionIsUnreadable)
{
    // Permission bits do not stop root from reading, so the failure under test could not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    writeConfig(encoded(AgentConfig{1, {"kept"}}));
    // TearDown restores the permissions before it deletes the home.
    fs::permissions(configPath(), fs::perms::none);
    const Outcome run = orvane({"dict", "add", "x"});
    EXPECT_EQ(run.err, "orvane: could not read the config: Permission denied\n");
    EXPECT_EQ(run.status, 1);
}

TEST_F(CliTest, AFolderThatCannotBeMadeFailsTheEdit)
{
    fs::create_directories(home);
    // A regular file takes the data folder's name, so the product folder cannot be created beneath
    // it.
    std::ofstream(dataHome) << "a file where the data folder belongs";
    const Outcome run = orvane({"dict", "add", "x"});
    EXPECT_EQ(run.out, "");
    // Only the prefix is compared; the rest may differ with the system's error text.
    EXPECT_TRUE(run.err.starts_with("orvane: could not write the config: ")) << run.err;
    // The first newline must also be the last character, so the message is exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.status, 1);
}

TEST_F(CliTest, TheFileIsPrivate)
{
    // Fatal on failure, since the checks below need the folder and file that this edit creates.
    ASSERT_EQ(orvane({"dict", "add", "secret"}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat(productFolder().c_str(), &info), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so none of those
    // may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(configPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(CliTest, WithoutXdgDataHomeTheFileIsUnderTheHomeFolder)
{
    // The fallback when XDG_DATA_HOME is unset; passing false below leaves it out of the
    // environment.
    const fs::path expected = home / ".local" / "share" / "Orvane" / "agent-config.json";
    EXPECT_EQ(orvane({"path"}, false).out, expected.string() + "\n");
    EXPECT_EQ(orvane({"dict", "add", "RunPod"}, false).out, "1 words in the dictionary\n");
    EXPECT_EQ(readFile(expected), encoded(AgentConfig{1, {"RunPod"}}));
    // The data folder of the other tests must not be touched when the variable is absent.
    EXPECT_FALSE(fs::exists(configPath()));
}

TEST_F(CliTest, ConcurrentEditsAreNeverLost)
{
    // A large file widens the window between one editor's read and its write.
    constexpr int editors = 48;
    // 1500 terms and 48 added words make 1548, below the cap of 2000, so a missing word means a
    // lost edit and not a dropped one.
    AgentConfig initial = manyTerms(1500);
    writeConfig(encoded(initial));
    std::vector<pid_t> pids;
    // Starts all the editors before waiting for one, so that they overlap. Each needs its own stem
    // or their output would mix.
    for (int i = 0; i < editors; ++i)
        pids.push_back(start({"dict", "add", "word" + std::to_string(i)}, home / ("run" + std::to_string(i))));
    for (int i = 0; i < editors; ++i) {
        const Outcome run = finish(pids[static_cast<std::size_t>(i)], home / ("run" + std::to_string(i)));
        EXPECT_EQ(run.status, 0) << run.err;
        // A notice about a dropped word would show up here.
        EXPECT_EQ(run.err, "");
    }

    const auto decoded = AgentConfig::decoded(readFile(configPath()));
    ASSERT_TRUE(std::holds_alternative<AgentConfig>(decoded));
    auto words = std::get<AgentConfig>(decoded).dictionary;
    std::vector<std::string> expected = initial.dictionary;
    for (int i = 0; i < editors; ++i)
        expected.push_back("word" + std::to_string(i));
    // The editors may finish in any order, so both lists are sorted. Comparing whole lists also
    // catches a word saved twice.
    std::sort(words.begin(), words.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(words, expected);
}

} // namespace
} // namespace orvane
