// The app as a user runs it, dictating into the terminals, editors and fields a Debian desktop ships,
// each in its default configuration: the text that arrives is exactly the text the app recorded.

#include "AppDesktop.hpp"
#include "Base/AtomicFile.hpp"
#include "Base/Json.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::eventually;
using testing::outputOf;
using namespace std::chrono_literals;

constexpr const char* spoken = "we will go for a walk in the park";
constexpr const char* mainWindow = "Orvane Dazav";

// Sets the terminal's title, switches bracketed paste on as bash's readline does, and writes every
// byte the terminal sends, as it comes, until told to stop.
constexpr const char* readerScript = R"(import os, select, sys, time, tty
out, title = sys.argv[1], sys.argv[2]
tty.setraw(0)
os.write(1, ("\033]0;%s\007\033[?2004h" % title).encode())
open(out + ".ready", "w").close()
end = time.time() + 180
with open(out, "ab", buffering=0) as received:
    while time.time() < end and not os.path.exists(out + ".stop"):
        if select.select([0], [], [], 0.1)[0]:
            data = os.read(0, 4096)
            if not data:
                break
            received.write(data)
)";

constexpr const char* pageTemplate = R"(<!doctype html><html><head><meta charset="utf-8"><title>TITLE</title></head>
<body style="margin:0"><textarea id="t" autofocus style="width:100vw;height:100vh;box-sizing:border-box"></textarea>
<script>const t = document.getElementById('t');
t.addEventListener('input', () => { document.title = 'got:' + encodeURIComponent(t.value); });</script>
</body></html>
)";

// How what arrived is read back.
enum class Reading {
    terminal, // the reader's file
    editor,   // saved with Control+S, then the file
    zenity,   // Return, then what zenity printed
    qtField,  // the test app's report of its field
    browser,  // the page's title, which the text area's input sets
};

struct Target {
    std::string name;
    std::string program;
    Reading reading;
};

// A failure names the target, not its bytes.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

const std::vector<Target>& targets()
{
    static const std::vector<Target> table{
        {"xterm", "xterm", Reading::terminal},
        {"rxvt_unicode", "urxvt", Reading::terminal},
        {"stterm", "stterm", Reading::terminal},
        {"gnome_terminal", "gnome-terminal", Reading::terminal},
        {"xfce4_terminal", "xfce4-terminal", Reading::terminal},
        {"konsole", "konsole", Reading::terminal},
        {"kitty", "kitty", Reading::terminal},
        {"alacritty", "alacritty", Reading::terminal},
        {"lxterminal", "lxterminal", Reading::terminal},
        {"terminator", "terminator", Reading::terminal},
        {"tilix", "tilix", Reading::terminal},
        {"gedit", "gedit", Reading::editor},
        {"mousepad", "mousepad", Reading::editor},
        {"kate", "kate", Reading::editor},
        {"gtk_entry", "zenity", Reading::zenity},
        {"qt_line_edit", INSERTION_TEST_APP, Reading::qtField},
        {"firefox_esr", "firefox-esr", Reading::browser},
        {"chromium", "chromium", Reading::browser},
    };
    return table;
}

bool onPath(const std::string& program)
{
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    return !outputOf({"sh", "-c", "command -v '" + program + "'"}).empty();
}

std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Each terminal's own way of being given the program to run in it.
std::vector<std::string> terminalCommand(const std::string& program, const std::vector<std::string>& command)
{
    std::vector<std::string> argv;
    if (program == "gnome-terminal") argv = {program, "--wait", "--"};
    else if (program == "xfce4-terminal") argv = {program, "--disable-server", "-x"};
    else if (program == "terminator") argv = {program, "-u", "-x"};
    else if (program == "kitty") argv = {program};
    // Its own process, not a window of one still closing.
    else if (program == "konsole")
        argv = {program, "--separate", "--workdir", fs::path(command[2]).parent_path().string(), "-e"};
    if (program == "lxterminal" || program == "tilix") {
        // These take the command as one line for the shell.
        std::string line;
        for (const auto& word : command) line += (line.empty() ? "" : " ") + shellQuoted(word);
        return {program, "-e", line};
    }
    if (argv.empty()) argv = {program, "-e"};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

class AppTargetTable : public ::testing::TestWithParam<Target> {
protected:
    static void SetUpTestSuite()
    {
        if (!testing::privateDesktopAvailable()) return;
        home_ = testing::PrivateHome::make().release();
        // Terminals and GTK apps want a UTF-8 locale; the app is stopped by a signal, so what it still
        // holds then is no leak.
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (auto samples = testing::spokenSentence(spoken)) speech_ = new std::vector<std::int16_t>(*samples);
        app_ = ChildProcess::start({ORVANE_APP_BINARY}).release();
        appInFront_ = app_ && eventually([] { return testing::activeWindowName() == mainWindow; });
    }

    static void TearDownTestSuite()
    {
        delete app_;
        delete speech_;
        delete home_;
        app_ = nullptr;
        speech_ = nullptr;
        home_ = nullptr;
    }

    void SetUp() override
    {
        if (!testing::privateDesktopAvailable()) GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        ASSERT_NE(home_, nullptr);
        ASSERT_NE(app_, nullptr);
        ASSERT_NE(speech_, nullptr) << "flite and sox are needed";
        ASSERT_TRUE(appInFront_) << "the app's window never came up in front";
        if (!onPath(GetParam().program)) GTEST_SKIP() << GetParam().program << " is not installed";
        folder_ = home_->path() / ("target-" + GetParam().name);
        // A repeated run starts without what the last one left.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        tag_ = "Delivery " + GetParam().name;
    }

    void TearDown() override
    {
        if (folder_.empty()) return;
        std::ofstream(folder_ / "received.stop");
        target_.reset();
        // Windows of a program that forked away from the one started go with its reader or file;
        // what is left is closed so that the next target comes up alone.
        outputOf({"sh", "-c", "for w in $(xdotool search --onlyvisible --name " + shellQuoted(tag_) +
                                  "); do xdotool windowclose $w 2>/dev/null || xdotool windowkill $w; done"});
        EXPECT_TRUE(eventually([&] { return windowsNamed().empty(); }, 20s)) << GetParam().program << " stayed open";
    }

    // Starts the target with its window named by the tag, and what it received to be read back.
    bool start()
    {
        const Target& t = GetParam();
        const fs::path received = folder_ / "received";
        // The system's interpreter: a version manager's shim found first on the PATH runs as a process of its
        // own name, which a terminal such as konsole can keep in its title ("… : pyenv").
        const std::vector<std::string> reader = {"/usr/bin/python3", (folder_ / "reader.py").string(), received.string(),
                                                 tag_};
        std::vector<std::string> argv;
        switch (t.reading) {
        case Reading::terminal:
            std::ofstream(folder_ / "reader.py") << readerScript;
            argv = terminalCommand(t.program, reader);
            // Konsole names its window after the folder and the program, not the program's title.
            if (t.program == "konsole") tag_ = folder_.filename().string() + " : python3";
            break;
        case Reading::editor:
            std::ofstream(folder_ / (tag_ + ".txt"));
            argv = {t.program, (folder_ / (tag_ + ".txt")).string()};
            if (t.program == "gedit") argv.insert(argv.begin() + 1, "--standalone");
            if (t.program == "kate") argv.insert(argv.begin() + 1, "--new");
            break;
        case Reading::zenity:
            argv = {"zenity", "--entry", "--title", tag_, "--text", "Dictate here"};
            break;
        case Reading::qtField:
            argv = {t.program};
            tag_ = "Insertion Test";
            break;
        case Reading::browser: {
            std::string page = pageTemplate;
            page.replace(page.find("TITLE"), 5, tag_);
            std::ofstream(folder_ / "page.html") << page;
            const fs::path profile = folder_ / "profile";
            fs::create_directories(profile);
            const std::string url = "file://" + (folder_ / "page.html").string();
            if (t.program == "firefox-esr") {
                // A fresh profile opens its welcome and privacy pages in front of the one asked for.
                std::ofstream(profile / "user.js")
                    << "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                       "user_pref(\"startup.homepage_welcome_url\", \"\");\n"
                       "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                       "user_pref(\"datareporting.policy.firstRunURL\", \"\");\n"
                       "user_pref(\"datareporting.policy.dataSubmissionPolicyBypassNotification\", true);\n"
                       "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n";
                argv = {"firefox-esr", "--no-remote", "--new-instance", "--profile", profile.string(), url};
            } else {
                argv = {"chromium", "--user-data-dir=" + profile.string(), "--no-first-run",
                        "--no-default-browser-check", "--password-store=basic"};
                // Chromium refuses to run as root with its sandbox.
                if (::geteuid() == 0) argv.push_back("--no-sandbox");
                argv.push_back(url);
            }
            break;
        }
        }
        // zenity prints the entry's text; everything else may print what it likes.
        target_ = ChildProcess::start(argv, /*withErrors*/ t.reading != Reading::zenity);
        if (!target_) return false;
        if (t.reading == Reading::terminal) return eventually([&] { return fs::exists(received.string() + ".ready"); }, 60s);
        if (t.reading == Reading::qtField) return target_->waitForLine("ready");
        return eventually([&] { return !windowsNamed().empty(); }, 60s);
    }

    std::string windowsNamed() const
    {
        return outputOf({"xdotool", "search", "--onlyvisible", "--name", tag_});
    }

    // Brings the target's window in front and keeps it there a while, as a click on it would.
    bool bringForward()
    {
        const std::string restore = "w=$(xdotool search --onlyvisible --name " + shellQuoted(tag_) +
                                    " | head -n 1); [ -n \"$w\" ] || exit 0; xdotool windowactivate $w; sleep 0.2; "
                                    "[ \"$(xdotool getactivewindow)\" = \"$w\" ] || { xdotool windowraise $w; "
                                    "xdotool windowfocus $w; }";
        if (GetParam().reading == Reading::qtField) target_->send("show main");
        return testing::holdsSteadily([&] { return testing::activeWindowName().find(tag_) != std::string::npos; },
                                      [&] { outputOf({"sh", "-c", restore}); }, 60s);
    }

    static Json history()
    {
        const Json json = Json::parse(home_->history(), nullptr, false);
        return json.is_array() ? json : Json::array();
    }

    // What the target holds now, as `reading` reads it; nothing while it cannot tell yet.
    std::optional<std::string> arrived()
    {
        const Target& t = GetParam();
        switch (t.reading) {
        case Reading::terminal: {
            auto bytes = readWholeFile(folder_ / "received");
            if (!bytes || bytes->empty()) return std::nullopt;
            return bytes;
        }
        case Reading::editor: {
            auto text = readWholeFile(folder_ / (tag_ + ".txt"));
            if (!text || text->empty()) return std::nullopt;
            return text;
        }
        case Reading::zenity:
            for (const auto& line : target_->lines())
                return line;
            return std::nullopt;
        case Reading::qtField: {
            auto lines = target_->lines();
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                if (it->rfind("field:", 0) == 0) return it->substr(6);
            return std::nullopt;
        }
        case Reading::browser: {
            auto name = testing::activeWindowName();
            auto at = name.find("got:");
            if (at == std::string::npos) return std::nullopt;
            auto end = name.find(' ', at);
            return percentDecoded(name.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4));
        }
        }
        return std::nullopt;
    }

    // Has the target hand over what it holds: saves the file, confirms the entry.
    void collect()
    {
        const Target& t = GetParam();
        if (t.reading == Reading::editor) outputOf({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
        if (t.reading == Reading::zenity) outputOf({"xdotool", "key", "--clearmodifiers", "Return"});
    }

    static inline testing::PrivateHome* home_ = nullptr;
    static inline std::vector<std::int16_t>* speech_ = nullptr;
    static inline ChildProcess* app_ = nullptr;
    static inline bool appInFront_ = false;
    fs::path folder_;
    std::string tag_;
    std::unique_ptr<ChildProcess> target_;
};

TEST_P(AppTargetTable, TheTextArrivesExactly)
{
    const Target& t = GetParam();
    if (!start()) GTEST_SKIP() << t.program << " did not start in the private desktop";
    ASSERT_TRUE(bringForward()) << t.program << " did not come up in front; " << testing::windowsInFront();
    if (t.reading == Reading::browser)
        outputOf({"sh", "-c", "xdotool mousemove --window $(xdotool getactivewindow) 300 300 click 1"});

    std::set<std::string> before;
    for (const auto& record : history()) before.insert(record.value("id", ""));
    ASSERT_TRUE(testing::dictate(*speech_)) << "no overlay, or the microphone did not take the sentence";
    Json record;
    ASSERT_TRUE(eventually([&] {
        for (const auto& entry : history())
            if (!before.count(entry.value("id", ""))) record = entry;
        return !record.is_null();
    }, 30s)) << "no dictation was recorded";
    const std::string text = record.value("text", "");
    const std::string delivery = record.value("delivery", "");
    // What was heard is the recogniser's business; what arrived must be what it heard.
    ASSERT_FALSE(text.empty()) << record;

    // Every program of the table pastes on the chord it is sent; none is left with the copy alone.
    ASSERT_NE(delivery, "clipboardOnly") << t.program << " got nothing: " << record;
    // Terminals echo nothing in raw mode; the reader asked for bracketed paste, which the
    // terminal may or may not honour.
    const std::string bracketed = "\033[200~" + text + "\033[201~";
    collect();
    std::optional<std::string> got;
    const bool settled = eventually([&] {
        got = arrived();
        if (!got) return false;
        if (*got == text || *got == bracketed) return true;
        // An editor saves a final line break of its own.
        return t.reading == Reading::editor && *got == text + "\n";
    }, 15s);
    std::cout << "[ table    ] " << t.name << ": " << delivery << ", " << (settled ? "exact" : "WRONG") << "\n";
    EXPECT_TRUE(settled) << t.program << " reported " << delivery << " but received «" << got.value_or("(nothing)")
                         << "» instead of «" << text << "»";
}

INSTANTIATE_TEST_SUITE_P(Targets, AppTargetTable, ::testing::ValuesIn(targets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return info.param.name; });

} // namespace
} // namespace orvane
