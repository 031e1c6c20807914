/*
 * Collects words from shell histories, tool folders and project roots and hands the three lists to
 * the term counter. History takes the longest path: the tail of each file is read, split into
 * lines, cut to the newest ones and filtered word by word before it joins the material. A source
 * that cannot be opened adds nothing, and the scan goes on with the others.
 */
#include "OrvaneCore/Clients/EnvironmentScannerClient.hpp"

#include "Base/FileDescriptor.hpp"
#include "Base/ProductFolder.hpp"
#include "Base/Text.hpp"
#include "OrvaneCore/Models/EnvironmentVocabulary.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <system_error>

namespace orvane {

namespace fs = std::filesystem;

namespace {

// An entry that starts with a slash is used as it stands; the others are relative to the home
// folder.
constexpr std::array<const char*, 5> toolFolders{"/opt/homebrew/bin", "/usr/local/bin", ".cargo/bin", "go/bin",
                                                  ".local/bin"};
// The empty entry stands for the home folder itself, so a folder such as "code" can be listed as a
// name and also be searched as a root.
constexpr std::array<const char*, 6> projectRoots{"", "Developer", "code", "src", "Projects", "repos"};

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Words in a flag or variable name that mark its value as a credential.
bool namesSecret(std::string_view name)
{
    // Matches parts of words in either case, so it prefers dropping too much: "--author" matches
    // through "auth" and "--keyboard" through "key".
    auto n = lower(name);
    for (std::string_view word : {"pass", "token", "secret", "key", "auth", "credential", "cookie", "bearer"})
        if (contains(n, word)) return true;
    return false;
}

bool isHeaderFlag(std::string_view token) { return token == "-H" || token == "--header"; }

// Bits per character; random keys sit near 4 and above, words and paths well below.
double entropy(std::string_view text)
{
    std::array<int, 256> counts{};
    for (unsigned char c : text) ++counts[c];
    double bits = 0;
    for (int count : counts) {
        // A count of zero must be skipped, since log2(0) is minus infinity and would turn the sum
        // into NaN. Twenty different characters give log2(20), about 4.32 bits; one character
        // repeated gives 0. Empty text also gives 0, with no division made.
        if (count == 0) continue;
        double p = static_cast<double>(count) / static_cast<double>(text.size());
        bits -= p * std::log2(p);
    }
    return bits;
}

bool looksRandom(std::string_view token)
{
    // The longest run of key-like characters decides, so "x=<key>" or "'<key>'" is caught too.
    std::size_t start = 0;
    // Runs one step past the end, where no character counts as key-like, so a run that reaches the
    // end of the token is judged too. The size test comes first and keeps that step from reading
    // out of range.
    for (std::size_t i = 0; i <= token.size(); ++i) {
        bool keyChar = i < token.size() && (std::isalnum(static_cast<unsigned char>(token[i])) || token[i] == '+' ||
                                            token[i] == '_' || token[i] == '-');
        if (keyChar) continue;
        auto run = token.substr(start, i - start);
        start = i + 1;
        // Each run of 20 or more characters is judged on its own. A slash or a dot ends a run, so
        // a path is measured one component at a time.
        if (run.size() < 20) continue;
        bool letters = std::any_of(run.begin(), run.end(), [](unsigned char c) { return std::isalpha(c); });
        bool digits = std::any_of(run.begin(), run.end(), [](unsigned char c) { return std::isdigit(c); });
        // All three tests must hold: a long word without digits passes, and so does "a1" repeated
        // ten times, whose entropy is only 1 bit.
        if (letters && digits && entropy(run) >= 3.5) return true;
    }
    return false;
}

// NAME=value with a shell variable name, or --flag=value.
bool isAssignment(std::string_view token)
{
    auto equals = token.find('=');
    // An empty name is ruled out here, which also makes the front() call below valid.
    if (equals == std::string_view::npos || equals == 0) return false;
    auto name = token.substr(0, equals);
    // Whatever follows the dash, the token counts: "--color=auto" is an assignment, while "2x=1"
    // fails the variable-name test below.
    if (name.starts_with("-")) return true;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }) &&
           !std::isdigit(static_cast<unsigned char>(name.front()));
}

bool carriesCredentialsInAddress(std::string_view token)
{
    auto scheme = token.find("://");
    if (scheme == std::string_view::npos) return false;
    auto rest = token.substr(scheme + 3);
    auto at = rest.find('@');
    return at != std::string_view::npos && rest.substr(0, at).find('/') == std::string_view::npos;
}

std::vector<std::string_view> words(std::string_view line)
{
    // The views point into the caller's line, which must outlive them.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// At most the last `limit` bytes of a regular file; a FIFO or device in its place is not read.
std::optional<std::string> readTail(const fs::path& path, std::size_t limit)
{
    auto opened = openRegularFile(path, O_RDONLY);
    auto* fd = std::get_if<FileDescriptor>(&opened);
    if (!fd) return std::nullopt;
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0) return std::nullopt;
    auto size = static_cast<std::size_t>(info.st_size);
    // A 5 MiB file with a 4 MiB limit is read from 1 MiB onward; a file within the limit is read
    // from its start.
    off_t offset = size > limit ? static_cast<off_t>(size - limit) : 0;
    std::string text(std::min(size, limit), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        auto n = ::pread(fd->get(), text.data() + got, text.size() - got, offset + static_cast<off_t>(got));
        // A read may return less than was asked for, so the loop goes on until the buffer is full,
        // the file ends or a read fails. What arrived by then is kept, and the resize below cuts
        // off the unused zero bytes.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    // A cut first line is a fragment of a command; leave it out.
    if (offset > 0) {
        // Without any line break the whole tail is one fragment, so nothing is kept.
        auto newline = text.find('\n');
        text.erase(0, newline == std::string::npos ? text.size() : newline + 1);
    }
    return text;
}

std::vector<std::string> lastLines(std::vector<std::string> lines, std::size_t keep)
{
    // Drops from the front, since shells append their newest commands at the end. The size test
    // keeps the end iterator minus the limit from falling before the beginning.
    if (lines.size() > keep) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(keep));
    return lines;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Blank lines are skipped and a last line without a line break is still kept: "a", an empty
    // line and "b" give two lines. Setting the start one past the end is what finishes the loop.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void appendHistory(std::vector<std::string>& out, std::vector<std::string> lines)
{
    // The limit applies to each history file separately and before filtering, so a line that loses
    // all its words is not replaced by an older one.
    for (auto& line : lastLines(std::move(lines), EnvironmentScannerClient::historyLinesKept))
        if (auto clean = EnvironmentScannerClient::withoutSecrets(line)) out.push_back(std::move(*clean));
}

} // namespace

// Walks the words in order and either keeps one, skips it or stops. "FOO=1 make --token abc
// install" gives "make": the assignment is skipped, and the flag ends the line. Kept words are
// joined by single spaces, whatever separated them before.
std::optional<std::string> EnvironmentScannerClient::withoutSecrets(std::string_view line)
{
    std::string out;
    for (auto word : words(line)) {
        auto lowered = lower(word);
        // Past a header, a credential flag or an authorisation word, anything may be a secret
        // (quoted values hold spaces), so the rest of the line is left out.
        bool secretFlag = word.starts_with("-") && namesSecret(word.substr(0, word.find('=')));
        bool authWord = lowered == "bearer" || lowered == "basic" || (word.ends_with(":") && namesSecret(word));
        // This test must stay ahead of the skipping one. "--token=abc" is an assignment as well,
        // and skipping just that word would keep the rest of a quoted value that contains spaces.
        if (isHeaderFlag(word) || secretFlag || authWord) break;
        if (isAssignment(word) || carriesCredentialsInAddress(word) || looksRandom(word)) continue;
        if (!out.empty()) out += ' ';
        out += word;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<std::string> EnvironmentScannerClient::fishCommands(std::string_view text)
{
    std::vector<std::string> commands;
    for (auto& line : splitLines(text)) {
        constexpr std::string_view prefix = "- cmd: ";
        // Lines that do not begin an entry's command, such as its time, are passed over.
        if (!std::string_view(line).starts_with(prefix)) continue;
        auto command = line.substr(prefix.size());
        // fish writes a new line inside a command as "\n"; the first line names the command.
        if (auto escaped = command.find("\\n"); escaped != std::string::npos) command.resize(escaped);
        if (!command.empty()) commands.push_back(std::move(command));
    }
    return commands;
}

EnvironmentScannerClient::Material EnvironmentScannerClient::gather(const fs::path& home)
{
    Material material;
    for (const char* name : {".zsh_history", ".bash_history"})
        if (auto text = readTail(home / name, historyBytesRead)) appendHistory(material.historyLines, splitLines(text::validUtf8(*text)));
    if (auto text = readTail(home / ".local/share/fish/fish_history", historyBytesRead))
        appendHistory(material.historyLines, fishCommands(text::validUtf8(*text)));

    for (const char* folder : toolFolders) {
        fs::path path = folder[0] == '/' ? fs::path(folder) : home / folder;
        std::error_code error;
        fs::directory_iterator it(path, error);
        std::size_t kept = 0;
        // Every entry counts towards the limit, whatever its type, and the limit starts anew for
        // each folder. Advancing with an error code ends the loop on a failure, where a plain ++
        // would throw.
        for (; !error && it != fs::directory_iterator() && kept < toolNamesKept; it.increment(error), ++kept)
            material.executables.push_back(it->path().filename().string());
    }

    for (const char* root : projectRoots) {
        fs::path path = root[0] == '\0' ? home : home / root;
        std::error_code error;
        fs::directory_iterator it(path, error);
        std::size_t examined = 0;
        for (; !error && it != fs::directory_iterator() && examined < projectEntriesExamined; it.increment(error)) {
            auto name = it->path().filename().string();
            // Hidden entries are passed over before the count goes up, so a home full of dot files
            // does not use up the 500 entries examined for this root.
            if (name.starts_with(".")) continue;
            ++examined;
            std::error_code statusError;
            // Not followed: a link is not a project folder of this root.
            if (it->symlink_status(statusError).type() == fs::file_type::directory && !statusError)
                material.folders.push_back(name);
        }
    }
    return material;
}

EnvironmentScannerClient EnvironmentScannerClient::live()
{
    return {.scan = [] {
        auto home = homeFolder(FolderEnvironment::current());
        // Without a home folder there is nothing to resolve the relative paths against, so the
        // result is empty.
        if (!home) return Counts{};
        auto material = gather(*home);
        return EnvironmentVocabulary::termCounts(material.historyLines, material.executables, material.folders);
    }};
}

} // namespace orvane
