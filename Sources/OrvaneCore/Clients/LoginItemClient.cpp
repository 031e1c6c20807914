/*
 * Switches starting at login on and off by writing or removing one desktop entry, and reads the
 * state back from that same file, so a change made to it elsewhere is seen. The live client works
 * out the autostart folder and the running executable on every call, then hands both to
 * autostartEntry, which does the file work. When either cannot be found, it answers false.
 */
#include "OrvaneCore/Clients/LoginItemClient.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/ProductFolder.hpp"

#include <cstdlib>
#include <system_error>

namespace orvane {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> autostartFolder()
{
    // Only an absolute path counts; an empty or relative value falls through to the home folder,
    // as the XDG base directory rules ask.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return fs::path(config) / "autostart";
    if (auto home = homeFolder(FolderEnvironment::current())) return *home / ".config" / "autostart";
    return std::nullopt;
}

std::optional<fs::path> runningProgram()
{
    std::error_code error;
    auto program = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return program;
}

// A carriage return is cut from the end only, which lets a file with CRLF line ends read like any
// other.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::string> LoginItemClient::entryText(const fs::path& program)
{
    // Exec takes a quoted argument: ", `, $ and \ are escaped inside the quotes, then every \ is
    // escaped again at the string level of the file, and % is doubled for field codes.
    std::string quoted = "\"";
    for (char c : program.string()) {
        // A line break would end the Exec line early and turn the rest of the path into lines of
        // their own.
        if (c == '\n' || c == '\r' || c == '\0') return std::nullopt;
        // Two backslashes go before the character, so a$b is written as a\\$b; the string level
        // leaves a\$b and the quotes then give a$b.
        if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
        // Three here and the character itself below make four backslashes for one: the string
        // level halves them to two, the quotes to one.
        if (c == '\\') quoted += "\\\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvane Dazav\n"
           "Comment=Push-to-talk dictation\n"
           "Exec=" + quoted + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool LoginItemClient::entryStartsApp(std::string_view text)
{
    bool inMainGroup = false;
    bool sawGroup = false;
    // An entry that has neither key counts as on; only an explicit value switches it off.
    bool starts = true;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trimmed(text.substr(0, end));
        // The last line may lack a line break; the rest of the text is then taken whole, which
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup) continue;
        auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        auto key = trimmed(line.substr(0, equals));
        auto value = trimmed(line.substr(equals + 1));
        // Either key is enough, and a later line cannot switch the entry on again.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            starts = false;
    }
    return sawGroup && starts;
}

LoginItemClient LoginItemClient::autostartEntry(fs::path entry, fs::path program)
{
    return {
        .isEnabled = [entry] {
            auto text = readWholeFile(entry, 64 * 1024);
            return text && entryStartsApp(*text);
        },
        .setEnabled = [entry, program](bool enabled) {
            std::error_code error;
            if (!enabled) {
                // Removing a file that is not there is no error, so switching off twice still
                // answers true.
                fs::remove(entry, error);
                return !error;
            }
            // Built before the folder is made, so a path the entry cannot carry leaves the disk
            // untouched.
            auto text = entryText(program);
            if (!text) return false;
            fs::create_directories(entry.parent_path(), error);
            if (error) return false;
            return writeFileAtomically(entry, *text);
        },
    };
}

LoginItemClient LoginItemClient::live()
{
    return {
        .isEnabled = [] {
            auto folder = autostartFolder();
            auto program = runningProgram();
            return folder && program && autostartEntry(*folder / entryName, *program).isEnabled();
        },
        .setEnabled = [](bool enabled) {
            auto folder = autostartFolder();
            auto program = runningProgram();
            return folder && program && autostartEntry(*folder / entryName, *program).setEnabled(enabled);
        },
    };
}

} // namespace orvane
