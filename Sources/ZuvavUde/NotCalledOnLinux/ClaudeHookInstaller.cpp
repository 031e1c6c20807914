/*
 * Builds the shell text that installs the agent hook, and the smaller commands and JSON that go
 * with it. installScript puts the pieces together: it writes the hook script, optionally writes
 * the push configuration, runs the Python merge on the agent's settings and finally prints
 * installedLine. The installed hook then appends events to a log per tmux session, and tailCommand
 * gives the command that follows such a log. The path and command functions are shared by these
 * texts, so the places written, registered and followed agree. Values from outside go through
 * isPushURL, isValidSession, jsonQuoted or shellQuoted according to where they end up.
 */
#include "ZuvavUde/NotCalledOnLinux/ClaudeHookInstaller.hpp"

#include <cstdio>

namespace orvane {

namespace {

// The hook the agent runs with one argument, the mode. Python steps read their programs from
// here-documents on standard input, never from an argument, and the payload from the environment.
constexpr std::string_view hookScriptText = R"HOOK(#!/bin/sh
# Appends one JSON line per coding-agent event to the log of this tmux session.
payload=$(cat 2>/dev/null || true)
mode=${1:-}
hooks="$HOME/.tarsel/hooks"
mkdir -p "$hooks" || exit 0
session=$(tmux display-message -p '#S' 2>/dev/null) || session=default
[ -n "$session" ] || session=default
case "$session" in
  .*|*/*) exit 0 ;;
esac
log="$hooks/$session.jsonl"
TARSEL_HOOK_PAYLOAD="$payload" python3 - "$mode" "$log" <<'TARSEL_EVENT_PY' || true
import json, os, sys, time

mode, log = sys.argv[1], sys.argv[2]
try:
    payload = json.loads(os.environ.get("TARSEL_HOOK_PAYLOAD", "").strip() or "{}")
except ValueError:
    payload = {}
if not isinstance(payload, dict):
    payload = {}

def message():
    value = payload.get("message", "")
    return value if isinstance(value, str) else ""

def last_assistant_text():
    text = ""
    try:
        path = os.path.expanduser(payload.get("transcript_path") or "")
        with open(path, encoding="utf-8", errors="replace") as transcript:
            for line in transcript:
                if not line.strip():
                    continue
                try:
                    record = json.loads(line)
                except ValueError:
                    continue
                if not isinstance(record, dict) or record.get("type") != "assistant":
                    continue
                content = (record.get("message") or {}).get("content") or []
                if not isinstance(content, list):
                    continue
                joined = "".join(part.get("text", "") for part in content
                                 if isinstance(part, dict) and part.get("type") == "text"
                                 and isinstance(part.get("text", ""), str)).strip()
                if joined:
                    text = joined
    except Exception:
        return ""
    return text

events = []
if mode == "assistant_message":
    text = last_assistant_text()
    if text:
        events.append(("assistant_message", text))
    events.append(("stop", ""))
elif mode == "needs_input":
    events.append(("needs_input", message()))
else:
    events.append((mode, message()))

with open(log, "a", encoding="utf-8") as out:
    for event, text in events:
        out.write(json.dumps({"event": event, "text": text, "ts": time.time()}) + "\n")
TARSEL_EVENT_PY
if [ -f "$HOME/.tarsel/push.json" ]; then
  case "$mode" in
    assistant_message) event=stop ;;
    needs_input) event=needs_input ;;
    *) event= ;;
  esac
  body="$hooks/.push-body.$$"
  if [ -n "$event" ]; then
    url=$(python3 - "$event" "$body" "$HOME/.tarsel/push.json" <<'TARSEL_PUSH_PY' 2>/dev/null
import json, os, re, socket, sys

event, body, config = sys.argv[1], sys.argv[2], sys.argv[3]
try:
    with open(config, encoding="utf-8") as f:
        push = json.load(f)
    url, push_id, secret = push["url"], push["pushID"], push["secret"]
except Exception:
    sys.exit(0)
if not all(isinstance(v, str) and v for v in (url, push_id, secret)):
    sys.exit(0)
if not re.fullmatch(r"https://[^\s\"'\\<>^`{|}]+", url):
    sys.exit(0)
fd = os.open(body, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
with os.fdopen(fd, "w", encoding="utf-8") as out:
    json.dump({"pushID": push_id, "secret": secret, "event": event, "host": socket.gethostname()}, out)
print(url)
TARSEL_PUSH_PY
) || url=
    if [ -n "$url" ] && [ -f "$body" ] && command -v curl >/dev/null 2>&1; then
      curl -s -m 5 --proto =https -X POST -H "Content-Type: application/json" \
        --data-binary "@$body" --url "$url" >/dev/null 2>&1 || true
    fi
    rm -f "$body"
  fi
fi
exit 0
)HOOK";

// The settings merge: the agent's settings are read, given the two entries when missing, and put
// back by a temporary file beside the real one (through a symbolic link) and a rename, so a
// failed write never leaves a half-written settings file. A file that is not a JSON object is
// left exactly as it is and the install stops.
constexpr std::string_view mergeProgram = R"MERGE(import json, os, sys, tempfile

STOP = %STOP%
NOTIFICATION = %NOTIFICATION%
path = os.path.realpath(os.path.expanduser("~/.claude/settings.json"))

def refuse(why):
    sys.exit("tarsel: " + path + " " + why + "; it was left unchanged")

try:
    with open(path, encoding="utf-8") as f:
        text = f.read()
except FileNotFoundError:
    text = ""
if text.strip():
    try:
        settings = json.loads(text)
    except ValueError:
        refuse("is not valid JSON")
else:
    settings = {}
if not isinstance(settings, dict):
    refuse("does not hold a JSON object")
hooks = settings.setdefault("hooks", {})
if not isinstance(hooks, dict):
    refuse("has a \"hooks\" value that is not an object")

def ensure(event, command):
    groups = hooks.setdefault(event, [])
    if not isinstance(groups, list):
        refuse("has a \"" + event + "\" value that is not a list")
    for group in groups:
        if isinstance(group, dict) and isinstance(group.get("hooks"), list):
            if any(isinstance(h, dict) and h.get("command") == command for h in group["hooks"]):
                return
    groups.append({"hooks": [{"type": "command", "command": command}]})

ensure("Stop", STOP)
ensure("Notification", NOTIFICATION)
try:
    mode = os.stat(path).st_mode & 0o7777
except FileNotFoundError:
    mode = 0o600
fd, temporary = tempfile.mkstemp(prefix=".settings.json.", dir=os.path.dirname(path))
try:
    with os.fdopen(fd, "w", encoding="utf-8") as out:
        json.dump(settings, out, indent=2, ensure_ascii=False)
        out.write("\n")
        out.flush()
        os.fsync(out.fileno())
    os.chmod(temporary, mode)
    os.replace(temporary, path)
except BaseException:
    try:
        os.unlink(temporary)
    except OSError:
        pass
    raise
)MERGE";

// Replaces the first occurrence only, which suffices because each marker stands once in the merge
// program. Text without the marker comes back unchanged.
std::string replaced(std::string text, std::string_view marker, std::string_view value)
{
    const auto at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), value);
    return text;
}

} // namespace

// The dollar sign stays literal in C++, so the shell text must place these paths where HOME is
// still expanded, in double quotes and not in single ones.
std::string ClaudeHookInstaller::hooksDirectory() { return "$HOME/.tarsel/hooks"; }
std::string ClaudeHookInstaller::scriptPath() { return "$HOME/.tarsel/claude-hook.sh"; }
std::string ClaudeHookInstaller::settingsPath() { return "$HOME/.claude/settings.json"; }
std::string ClaudeHookInstaller::pushConfigPath() { return "$HOME/.tarsel/push.json"; }
// The argument is the mode the hook script branches on: assistant_message logs the last assistant
// text, if there is one, followed by a stop event. The merge recognises an existing entry by this
// exact string, so after a change to it a repeated install would add a second entry beside the old
// one.
std::string ClaudeHookInstaller::stopCommand() { return scriptPath() + " assistant_message"; }
std::string ClaudeHookInstaller::notificationCommand() { return scriptPath() + " needs_input"; }

bool ClaudeHookInstaller::isValidSession(std::string_view session)
{
    // The hook script makes the same refusal for a leading dot and for a slash, so no log is
    // written under those names. The dot rule also covers "." and "..". A null byte cannot be part
    // of a file name or of a shell command.
    return !session.empty() && session.front() != '.' && session.find('/') == std::string_view::npos &&
           session.find('\0') == std::string_view::npos;
}

std::optional<std::string> ClaudeHookInstaller::logPath(std::string_view session)
{
    if (!isValidSession(session))
        return std::nullopt;
    // Names the same file the hook script builds as $hooks/$session.jsonl; the two must change
    // together.
    return hooksDirectory() + "/" + std::string(session) + ".jsonl";
}

std::optional<std::string> ClaudeHookInstaller::tailCommand(std::string_view session)
{
    if (!isValidSession(session))
        return std::nullopt;
    // Two quoted parts side by side make one shell word: the double quotes let HOME expand, the
    // single quotes keep the session name literal. For the session "my app" it reads
    // "$HOME/.tarsel/hooks/"'my app.jsonl'.
    const std::string log = "\"" + hooksDirectory() + "/\"" + shellQuoted(std::string(session) + ".jsonl");
    return "mkdir -p \"" + hooksDirectory() + "\" && : >> " + log + " && exec tail -n +1 -F " + log;
}

std::string ClaudeHookInstaller::hookScript() { return std::string(hookScriptText); }

// Gives each event one group holding one command, the same shape that ensure appends in the merge
// program; keep the two alike.
std::string ClaudeHookInstaller::settingsSnippet()
{
    const auto entry = [](const std::string& command) {
        return "      { \"hooks\": [ { \"type\": \"command\", \"command\": " + jsonQuoted(command) + " } ] }\n";
    };
    return "{\n"
           "  \"hooks\": {\n"
           "    \"Stop\": [\n" +
           entry(stopCommand()) +
           "    ],\n"
           "    \"Notification\": [\n" +
           entry(notificationCommand()) +
           "    ]\n"
           "  }\n"
           "}";
}

// The order matters. Under "set -e" the first failing step ends the script, so the settings are
// merged only after the hook script they name has been written and made executable, and the marker
// is printed only when everything before it succeeded.
std::optional<std::string> ClaudeHookInstaller::installScript(const std::optional<PushConfig>& push)
{
    // Refused before any text is built, so a bad address yields no script at all, not one without
    // push.
    if (push && !isPushURL(push->url))
        return std::nullopt;
    // The quoted delimiter keeps the shell from expanding the hook's own variables, so "$HOME" and
    // "$payload" reach the file as written. The hook text ends in a newline, which puts the
    // closing delimiter on a line of its own, and its inner here-documents use other delimiters so
    // that they cannot close this one. Running the script again overwrites the earlier hook.
    std::string script = "set -e\n"
                         "mkdir -p \"" + hooksDirectory() + "\" \"$HOME/.claude\"\n"
                         "cat > \"" + scriptPath() + "\" <<'TARSEL_HOOK_EOF'\n" +
                         hookScript() + "TARSEL_HOOK_EOF\n"
                         "chmod 755 \"" + scriptPath() + "\"\n";
    // Without a push configuration this step is left out, and a push.json from an earlier install
    // stays in place and in use.
    if (push) {
        // The secret is private from its first byte: whatever was at the place (a link included)
        // goes, and the new file is made under a umask that gives nobody else any access.
        script += "rm -f \"" + pushConfigPath() + "\"\n"
                  "(umask 077 && set -C && cat > \"" + pushConfigPath() + "\") <<'TARSEL_PUSH_EOF'\n" +
                  pushConfigLine(*push) + "\nTARSEL_PUSH_EOF\n"
                  "chmod 600 \"" + pushConfigPath() + "\"\n";
    }
    // The markers become JSON strings, which for these plain ASCII commands are also valid Python
    // literals. STOP becomes "$HOME/.tarsel/claude-hook.sh assistant_message", with the variable
    // still unexpanded because the here-document below is quoted.
    std::string merge = replaced(std::string(mergeProgram), "%STOP%", jsonQuoted(stopCommand()));
    merge = replaced(std::move(merge), "%NOTIFICATION%", jsonQuoted(notificationCommand()));
    // When the merge refuses the settings, Python exits with a failure status and its reason on
    // standard error; "set -e" then ends the script before the marker.
    script += "python3 - <<'TARSEL_MERGE_EOF'\n" + merge + "TARSEL_MERGE_EOF\n";
    script += "echo " + std::string(installedLine) + "\n";
    return script;
}

bool ClaudeHookInstaller::isPushURL(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    if (url.substr(0, scheme.size()) != scheme || url.size() == scheme.size())
        return false;
    const char first = url[scheme.size()];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':')
        return false;
    // Read as unsigned, so bytes from 0x80 up are not mistaken for control characters; they are
    // let through. The hook script checks the stored address once more before it sends anything.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '^' ||
            c == '`' || c == '{' || c == '|' || c == '}')
            return false;
    }
    return true;
}

// Because jsonQuoted escapes newlines, the result is one line that starts with a brace. No value
// can therefore form the here-document delimiter in installScript and end the text early.
std::string ClaudeHookInstaller::pushConfigLine(const PushConfig& push)
{
    return "{\"url\": " + jsonQuoted(push.url) + ", \"pushID\": " + jsonQuoted(push.pushID) +
           ", \"secret\": " + jsonQuoted(push.secret) + "}";
}

std::string ClaudeHookInstaller::jsonQuoted(std::string_view value)
{
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            // Without the cast, UTF-8 bytes would be negative where char is signed and would be
            // escaped as controls. With it, they are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string ClaudeHookInstaller::shellQuoted(std::string_view value)
{
    std::string out = "'";
    for (char c : value) {
        // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
        // quote added and the word reopened: it's becomes 'it'\''s'. An empty value still gives a
        // word, ''.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace orvane
