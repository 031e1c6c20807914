// orvane: shows and edits the agent-config file from a shell. It never talks to the app, which
// watches the file's folder and applies each change by itself.

#include "OrvaneAgentConfig/AgentConfig.hpp"
#include "OrvaneAgentConfig/AgentConfigFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace orvane;

namespace {

// Goes to standard output for help and for a call without arguments, and to standard error as the
// tail of the unknown-command message.
const std::string usage = R"(orvane — edit Orvane's dictionary, rules and style.

USAGE
  orvane show                          Print the current config as JSON.
  orvane path                          Print the config file's location.

  orvane dict add <word>...            Teach the recognizer words it mangles.
  orvane dict remove <word>...
  orvane dict list

  orvane rule set <kind> <trigger> <replacement>
                                       <kind> is 'snippet' (say a phrase, get text) or
                                       'transform' (rewrite how something is said).
  orvane rule remove <trigger>
  orvane rule list

  orvane style set <text>              Guidance handed to cleanup, e.g. "Write emails formally."
  orvane style clear
  orvane style show

EXAMPLES
  orvane dict add RunPod Kubernetes Orvane
  orvane rule set snippet "my email" "me@example.com"
  orvane style set "Keep my writing terse. British spelling."

NOTES
  Edits are idempotent — running the same command twice is the same as running it once.
  Setting a rule whose trigger already exists REPLACES it rather than adding a second.
  Changes are picked up by Orvane immediately; it does not need restarting.)";

// One write per message, so lines from concurrent runs never interleave mid-line.
void writeAll(int fd, const std::string& bytes)
{
    // write may take only part of the bytes: if 40 of 100 go out, the next call starts at offset
    // 40 and asks for the remaining 60.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (errno == EINTR)
                continue;
            // On any other error the rest of the message is dropped and the caller is not told.
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void print(const std::string& line) { writeAll(STDOUT_FILENO, line + "\n"); }

// std::exit runs no destructors of local objects, so callers must not leave needed work to them.
// Because it never returns, callers can go on as if their check had passed.
[[noreturn]] void fail(const std::string& message)
{
    writeAll(STDERR_FILENO, "orvane: " + message + "\n");
    std::exit(1);
}

// Complaints go to standard error, which keeps standard output for the command's own result.
void reportComplaint(const AgentConfig::Complaint& complaint)
{
    writeAll(STDERR_FILENO, "orvane: dropped '" + complaint.subject + "' — " + complaint.reason + "\n");
}

// Puts one space between words, starting at index from: {"Keep", "it", "short"} with 0 gives "Keep
// it short". A start at or past the end gives empty text.
std::string joined(const std::vector<std::string>& words, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from)
            text += ' ';
        text += words[i];
    }
    return text;
}

// Returns only when the load gave a config; a load error ends the process with its description, so
// no caller handles one.
AgentConfig loadOrFail(const std::filesystem::path& location)
{
    auto loaded = AgentConfigFile::load(location);
    if (auto* failure = std::get_if<AgentConfigFile::LoadError>(&loaded))
        fail(failure->description());
    return std::get<AgentConfig>(std::move(loaded));
}

void saveOrFail(const AgentConfig& config, const std::filesystem::path& location)
{
    if (auto failure = AgentConfigFile::save(config, location))
        fail("could not write the config: " + failure->message);
}

using Edit = std::function<void(AgentConfig&)>;
using Describe = std::function<std::string(const AgentConfig& saved, bool refused)>;
using Accepts = std::function<bool(const AgentConfig& validated)>;

// Load, edit, validate, report, save, describe: nothing validation refuses is ever stored, and
// problems already in the file are reported and cleaned away. The lock spans the whole sequence
// so that concurrent runs apply their edits one after the other.
//
// When `accepts` turns the validated edit down, the edit is not applied at all: the file keeps what
// it had (cleaned as by any edit), so a refused replacement never deletes the rule it would replace.
void mutate(const Edit& edit, const Describe& describe, const Accepts& accepts = {})
{
    const auto location = AgentConfigFile::url();
    // This local holds the lock until mutate returns, which is after the save. Loading before this
    // line could pick up a file that another run is about to replace, and the save would then undo
    // that run's edit.
    auto lock = AgentConfigFile::EditLock::acquire(location);
    if (auto* failure = std::get_if<AgentConfigFile::SaveError>(&lock))
        fail("could not write the config: " + failure->message);

    const AgentConfig loaded = loadOrFail(location);
    // The edit works on a copy because the refused path below needs the config as it was loaded.
    AgentConfig edited = loaded;
    edit(edited);
    auto result = edited.validated();
    // Without accepts each edit goes through, as for the dict and style commands. The test sees
    // the validated config, since validation may have dropped the very entry the edit added.
    const bool refused = accepts && !accepts(result.config);
    if (!refused) {
        for (const auto& complaint : result.complaints)
            reportComplaint(complaint);
        saveOrFail(result.config, location);
        print(describe(result.config, false));
        return;
    }

    // Validated by itself, without the edit, to get the cleaned form of what the file already
    // held.
    auto unedited = loaded.validated();
    // Keeps a complaint found in both lists from being printed twice. If the file alone gives A
    // and B and the edited config gives B and C, this loop prints A and the next prints B and C.
    for (const auto& complaint : unedited.complaints)
        if (std::find(result.complaints.begin(), result.complaints.end(), complaint) == result.complaints.end())
            reportComplaint(complaint);
    for (const auto& complaint : result.complaints)
        reportComplaint(complaint);
    saveOrFail(unedited.config, location);
    print(describe(unedited.config, true));
}

std::string countLine(std::size_t count, const char* what) { return std::to_string(count) + " " + what; }

// Empty text is blank too, since the search finds nothing in it, so "style set" without operands
// is refused.
bool isBlankStyle(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Returns 0 for each command it completes; errors leave through fail with status 1 instead.
int run(const std::vector<std::string>& args)
{
    if (args.empty()) {
        print(usage);
        return 0;
    }
    // For "dict add RunPod" the command is "dict", sub is "add" and operands holds "RunPod". The
    // check for empty args above is what makes args[0] and begin() + 1 valid.
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const std::string sub = rest.empty() ? std::string() : rest[0];
    // The guard matters for a lone command: stepping one past the start of an empty vector is
    // undefined.
    const std::vector<std::string> operands = rest.empty() ? std::vector<std::string>() : std::vector<std::string>(rest.begin() + 1, rest.end());

    if (command == "help" || command == "--help" || command == "-h") {
        print(usage);
        return 0;
    }
    if (command == "path") {
        print(AgentConfigFile::url().string());
        return 0;
    }
    if (command == "show") {
        // The commands that only display take no edit lock and write nothing back.
        const auto config = loadOrFail(AgentConfigFile::url());
        const auto bytes = config.encoded();
        if (!bytes)
            fail("could not encode the config");
        print(*bytes);
        return 0;
    }

    // A lone "dict" or an unknown word after it returns from nowhere in this block and reaches the
    // failure at the end; "rule" and "style" work the same way.
    if (command == "dict" && !rest.empty()) {
        // Counts the config that was saved, not the operands, so words dropped by validation are
        // not included.
        const auto describe = [](const AgentConfig& saved, bool) { return countLine(saved.dictionary.size(), "words in the dictionary"); };
        if (sub == "add") {
            if (operands.empty())
                fail("dict add needs at least one word");
            mutate([&](AgentConfig& config) { config.addTerms(operands); }, describe);
            return 0;
        }
        if (sub == "remove") {
            if (operands.empty())
                fail("dict remove needs at least one word");
            mutate([&](AgentConfig& config) { config.removeTerms(operands); }, describe);
            return 0;
        }
        if (sub == "list") {
            const auto config = loadOrFail(AgentConfigFile::url());
            if (config.dictionary.empty())
                print("(no words yet)");
            for (const auto& term : config.dictionary)
                print(term);
            return 0;
        }
    }

    if (command == "rule" && !rest.empty()) {
        if (sub == "set") {
            // Exactly three, because an unquoted phrase splits: snippet my email text arrives as
            // four operands and is refused instead of being stored under the wrong trigger.
            if (operands.size() != 3)
                fail("rule set needs <kind> <trigger> <replacement> — quote arguments containing spaces");
            const std::string& kind = operands[0];
            const std::string& trigger = operands[1];
            const std::string& replacement = operands[2];
            // Checked before mutate, so an unknown kind neither takes the lock nor rewrites the
            // file.
            if (!AgentConfig::isValidKind(kind))
                fail(AgentConfig::unknownKindReason(kind));
            // Success is what the saved file holds: the rule with this trigger and exactly this
            // kind and replacement, never merely some rule with the trigger.
            const auto saved = [&](const AgentConfig& config) {
                // The enabled flag belongs to the comparison because the edit below asks for an
                // enabled rule.
                const auto* rule = config.findRule(trigger);
                return rule && rule->kind == kind && rule->replacement == replacement && rule->enabled ? rule : nullptr;
            };
            // The same test is used twice: as the last argument it decides whether the edit is
            // stored, and in the description it decides which message is printed.
            mutate([&](AgentConfig& config) { config.upsertRule({kind, trigger, replacement, true}); },
                   [&](const AgentConfig& config, bool refused) {
                       // A refused edit is described from the unedited config, so the flag is
                       // looked at before that config is searched.
                       if (refused || !saved(config))
                           return std::string("rule REFUSED — see the reason above");
                       return "rule set: " + inQuotes(trigger) + " → " + inQuotes(replacement);
                   },
                   [&](const AgentConfig& validated) { return saved(validated) != nullptr; });
            return 0;
        }
        if (sub == "remove") {
            if (operands.size() != 1)
                fail("rule remove needs <trigger>");
            mutate([&](AgentConfig& config) { config.removeRule(operands[0]); },
                   [](const AgentConfig& saved, bool) { return countLine(saved.rules.size(), "rules remain"); });
            return 0;
        }
        if (sub == "list") {
            const auto config = loadOrFail(AgentConfigFile::url());
            if (config.rules.empty())
                print("(no rules yet)");
            for (const auto& rule : config.rules)
                print(rule.kind + "\t" + inQuotes(rule.trigger) + " → " + inQuotes(rule.replacement) + (rule.enabled ? "" : "  (disabled)"));
            return 0;
        }
    }

    if (command == "style" && !rest.empty()) {
        if (sub == "set") {
            // All operands form one text, so quotes are optional: style set Be brief stores "Be
            // brief".
            const std::string style = joined(operands, 0);
            if (isBlankStyle(style))
                fail("style set needs some text");
            // Prints the style from the saved config, so "(none)" appears if validation left no
            // style there.
            mutate([&](AgentConfig& config) { config.style = style; },
                   [](const AgentConfig& saved, bool) { return "style: " + saved.style.value_or("(none)"); });
            return 0;
        }
        if (sub == "clear") {
            // Leaves the style absent rather than set to empty text, which is what lets "style
            // show" print its placeholder.
            mutate([](AgentConfig& config) { config.style.reset(); }, [](const AgentConfig&, bool) { return std::string("style cleared"); });
            return 0;
        }
        if (sub == "show") {
            const auto config = loadOrFail(AgentConfigFile::url());
            print(config.style.value_or("(no style set)"));
            return 0;
        }
    }

    // No return is needed after this call, since fail does not come back.
    fail("unknown command '" + joined(args, 0) + "'\n\n" + usage);
}

} // namespace

int main(int argc, char** argv)
{
    // Skips the program name, so running the tool by itself gives an empty list and prints the
    // usage.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return run(args);
}
