/*
 * Drives a desktop app from outside through its environment, a microphone pipe, X11 key events and
 * the windows on screen. A test first makes a private home, since child processes inherit the
 * variables it sets, and then starts the app. A dictation opens the pipe, holds the key until a
 * window shows, writes samples, waits until the pipe is empty and lets the key go. Text then
 * arrives in the history file or in a terminal that copies its input to a file. X11 helpers open a
 * display connection for each call, so what they share is the server's state.
 */
#include "AppDesktop.hpp"

#include "SynthesizedSpeech.hpp"

#include "Base/AtomicFile.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <sstream>
#include <thread>
#include <sys/ioctl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A JSON string literal of a dictionary word.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Samples per second. The lengths below derive from it: 8000 samples are half a second, 1600 a
// tenth.
constexpr std::size_t sampleRate = 16000;

} // namespace

// Checks only that the variables are set; it connects to nothing.
bool privateDesktopAvailable()
{
    return std::getenv("DISPLAY") && std::getenv("PULSE_SERVER") && std::getenv("ORVANE_PIPE_SOURCE_FIFO");
}

std::unique_ptr<PrivateHome> PrivateHome::make(const std::vector<std::string>& dictionary)
{
    const char* root = std::getenv("ORVANE_PRIVATE_DESKTOP");
    // mkdtemp replaces the X's in place, so afterwards the string holds the name of the folder it
    // made.
    std::string pattern = ((root ? fs::path(root) : fs::temp_directory_path()) / "app-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return nullptr;
    // From here on the destructor removes the folder, so the object is made before anything is put
    // in it.
    std::unique_ptr<PrivateHome> home(new PrivateHome(pattern));
    const fs::path data = home->path_ / ".local" / "share";
    fs::create_directories(home->product());
    fs::create_directories(data / "applications");
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before the caller can start the app.
    std::ofstream(home->product() / "settings.json") << R"({"hasOnboarded":true})";
    std::string words;
    // Two words a and b become "a","b"; with no words the list in the file is simply [].
    for (const auto& word : dictionary) words += (words.empty() ? "" : ",") + quoted(word);
    std::ofstream(home->product() / "agent-config.json") << R"({"version":1,"dictionary":[)" << words << R"(],"rules":[]})";
    std::ofstream(data / "applications" / "ai.zudavezovav.orvane.insertion-test.desktop")
        << "[Desktop Entry]\nType=Application\nName=Insertion Test App\nExec=false\n"
           "Categories=Development;\nStartupWMClass=insertion-test-app\n";
    home->set("HOME", home->path_);
    home->set("XDG_DATA_HOME", data);
    home->set("XDG_CONFIG_HOME", home->path_ / ".config");
    home->set("XDG_STATE_HOME", home->path_ / ".local" / "state");
    home->set("QT_QPA_PLATFORM", "xcb");
    return home;
}

void PrivateHome::set(const char* name, const std::string& value)
{
    const char* before = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // unset variable is kept as nullopt, apart from one set to an empty string, so that the
    // destructor can unset it again.
    previous_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
}

PrivateHome::~PrivateHome()
{
    for (const auto& [name, value] : previous_) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    // The overload with an error code is used so that a folder that cannot be removed does not
    // throw out of a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Empty while there is no history file yet, so callers can poll it.
std::string PrivateHome::history() const
{
    std::ifstream file(product() / "history.json");
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::optional<std::vector<std::int16_t>> spokenSentence(const std::string& text, std::size_t minimumSamples)
{
    auto samples = synthesizeSpeech(text);
    if (!samples) return std::nullopt;
    std::vector<std::int16_t> speech(sampleRate / 2, 0);
    speech.insert(speech.end(), samples->begin(), samples->end());
    // Only ever lengthens: 16000 samples of speech make 24000 with the lead-in, and a minimum of
    // 32000 adds 8000 zeros at the end. Longer speech is not cut.
    if (speech.size() < minimumSamples) speech.resize(minimumSamples, 0);
    return speech;
}

PipeMicrophone::PipeMicrophone()
{
    // Without the variable the descriptor stays -1, and play() then returns false.
    if (const char* fifo = std::getenv("ORVANE_PIPE_SOURCE_FIFO")) fd_ = ::open(fifo, O_WRONLY | O_CLOEXEC);
}

PipeMicrophone::~PipeMicrophone() { close(); }

void PipeMicrophone::close()
{
    if (fd_ >= 0) ::close(fd_);
    // Resetting the descriptor lets close() be called early and again by the destructor without
    // closing a number that may since belong to another file.
    fd_ = -1;
}

bool PipeMicrophone::write(const std::vector<std::int16_t>& samples)
{
    const char* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    // A pipe may take fewer bytes than it is offered, so the pointer and the count move on by what
    // was taken.
    while (left > 0) {
        const ssize_t n = ::write(fd_, bytes, left);
        if (n <= 0) return false;
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PipeMicrophone::drained()
{
    // FIONREAD gives the bytes written to the pipe but not yet read. A failing ioctl counts as not
    // drained.
    return eventually([this] {
        int unread = 0;
        return ::ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0;
    }, 20s);
}

bool PipeMicrophone::speak(const std::vector<std::int16_t>& samples) { return play(samples, /*paced*/ true); }

bool PipeMicrophone::pour(const std::vector<std::int16_t>& samples) { return play(samples, /*paced*/ false); }

bool PipeMicrophone::play(const std::vector<std::int16_t>& samples, bool paced)
{
    if (fd_ < 0) return false;
    // The audio server reads the pipe as fast as it is written, so a sentence written at once would
    // reach the recogniser faster than anyone speaks, and the key would go up before it caught up.
    // Paced, the samples go in at the pace of speech, a tenth of a second at a time, as a microphone's would.
    std::vector<std::int16_t> audio = samples;
    audio.insert(audio.end(), sampleRate, 0); // the pause before the key goes up
    constexpr std::size_t chunk = sampleRate / 10;
    // Each chunk is due at a fixed step from the start, not 100 ms after the last write, so time
    // spent writing does not add up to a drift. A sentence of 4000 samples becomes 20000 with the
    // pause: 13 chunks, the last of 800, over 1.3 s.
    auto due = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < audio.size(); at += chunk) {
        const auto end = audio.begin() + static_cast<std::ptrdiff_t>(std::min(audio.size(), at + chunk));
        if (!write({audio.begin() + static_cast<std::ptrdiff_t>(at), end})) return false;
        // Unpaced, the only brake is the pipe itself: a write to a full pipe blocks until the
        // reader has made room.
        if (!paced) continue;
        due += 100ms;
        std::this_thread::sleep_until(due);
    }
    return drained();
}

void pressRightAlt(bool down)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    // The server wants a keycode, which depends on the keyboard map in use, so the key symbol is
    // looked up at each call.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_R), down ? True : False, CurrentTime);
    // Waits until the server has processed the event, so the key has changed state by the time the
    // caller goes on.
    XSync(display, False);
    XCloseDisplay(display);
}

// On true the key is still down and the caller must release it with pressRightAlt(false); on false
// it is already up.
bool holdDictationKey(const std::function<bool()>& listening, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The deadline is checked only before a press, so a try begun just in time still runs its full
    // 5 s. With 30 s, tries start at about 0, 5.5, 11, 16.5, 22 and 27.5 s, and the last ends near
    // 33 s.
    while (std::chrono::steady_clock::now() < end) {
        pressRightAlt(true);
        if (eventually(listening, 5s)) return true;
        pressRightAlt(false);
        // Longer than the double-tap window, so two presses never read as a double tap.
        std::this_thread::sleep_for(500ms);
    }
    return false;
}

// Collects standard output only, and the exit status is not reported. The result is also empty
// when the program could not be started. The list needs at least the program's name, which is
// looked up in PATH.
std::string outputOf(const std::vector<std::string>& args)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    // posix_spawnp takes pointers to writable characters, so they point into copies, which must
    // stay unchanged until the call returns.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output loses the close-on-exec flag, while both original ends
    // close in the child.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    // The parent's write end has to be closed before the reading starts: read() reports the end
    // only when no writer is left, and the parent would otherwise wait for itself.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    // The short tools this runs end by themselves; the output ends when they do.
    while (started && (n = ::read(ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    // Without a started child pid is still 0, and waitpid(0) would reap some other child of this
    // process group.
    if (started) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return text;
}

bool microphoneInUse()
{
    // The short listing has one line per recording stream, so any output at all means a capture.
    // It is also empty when pactl cannot run.
    return !outputOf({"pactl", "list", "short", "source-outputs"}).empty();
}

namespace {

// Windows come and go while the tree is walked; a window gone meanwhile is just not there.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

std::string windowName(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length is in units of four bytes, so up to 4096 bytes of the name are read. The call
    // succeeds for a window without the property too and leaves data null, which leads to the
    // older WM_NAME below.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return name;
    }
    char* legacy = nullptr;
    if (XFetchName(display, window, &legacy) && legacy) {
        name = legacy;
        XFree(legacy);
    }
    return name;
}

bool viewableWindowNamed(Display* display, Window window, const std::string& name, int depth)
{
    XWindowAttributes attributes;
    // A window is viewable only if all its ancestors are mapped, so nothing below an unviewable
    // one needs a look.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    if (windowName(display, window) == name) return true;
    // The name is compared before the depth is checked: starting at the root with 3, windows three
    // levels below it are still compared, but their children are not.
    if (depth == 0) return false;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) found = viewableWindowNamed(display, children[i], name, depth - 1);
    if (children) XFree(children);
    return found;
}

} // namespace

bool windowShown(const std::string& name)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Xlib's default handler ends the process on an error such as a window that has just gone. The
    // handler belongs to the whole process, so the earlier one is put back afterwards.
    auto* previous = XSetErrorHandler(ignoreErrors);
    // Top-level windows sit inside the window manager's frames, a level or two down.
    const bool shown = viewableWindowNamed(display, DefaultRootWindow(display), name, 3);
    // Errors for requests already sent must arrive while the ignoring handler is still in place.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return shown;
}

std::string activeWindowName()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    auto* previous = XSetErrorHandler(ignoreErrors);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0,
                           1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands out 32-bit properties as an array of long, whatever the size of long, which
        // is why the data can be read as a Window.
        if (format == 32 && count == 1) active = *reinterpret_cast<Window*>(data);
        XFree(data);
    }
    const std::string name = active == None ? std::string() : windowName(display, active);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return name;
}

bool holdsSteadily(const std::function<bool()>& condition, const std::function<void()>& restore,
                   std::chrono::milliseconds deadline)
{
    return holdsFor(condition, 500ms, deadline, restore);
}

bool dictate(const std::vector<std::int16_t>& samples, const std::string& overlay)
{
    PipeMicrophone microphone;
    const bool listening = holdDictationKey([&] { return windowShown(overlay); });
    const bool spokeAll = listening && microphone.speak(samples);
    // The key goes up whether or not the speech went through, so a failed dictation does not leave
    // it held for the next one.
    pressRightAlt(false);
    return spokeAll;
}

bool heardTheSentence(const std::string& text) { return hasWords(text, {"weather", "walk"}); }

// The words must be given in lower case, since only the text is lowered. "Walk." matches "walk",
// but "walk," does not, because a full stop is the only punctuation removed, and only one.
bool hasWords(const std::string& text, const std::vector<std::string>& words)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    for (std::string piece; stream >> piece;) {
        if (piece.back() == '.') piece.pop_back();
        for (auto& c : piece) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        pieces.push_back(piece);
    }
    return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
        return std::find(pieces.begin(), pieces.end(), word) != pieces.end();
    });
}

std::unique_ptr<TerminalTarget> TerminalTarget::open(const fs::path& folder)
{
    std::unique_ptr<TerminalTarget> target(new TerminalTarget);
    // The process id and the clock keep the names apart when several terminals use the same
    // folder.
    target->file_ = folder / ("xterm-received-" + std::to_string(::getpid()) + "-" +
                              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt");
    // In raw mode input reaches cat at once, without waiting for Enter. The path stands in single
    // quotes, so the folder's name must not contain one.
    const std::string command = "stty raw -echo; exec cat > '" + target->file_.string() + "'";
    target->xterm_ = ChildProcess::start({"xterm", "-e", "sh", "-c", command});
    // The shell creates the file only after stty has finished, so once the file exists the
    // terminal is already in raw mode.
    if (!target->xterm_ || !eventually([&] { return fs::exists(target->file_); }, 20s)) return nullptr;
    return target;
}

std::string windowsInFront()
{
    // The parts are gathered by separate programs one after another, so the windows may change
    // between them.
    std::string text = "in front: " + outputOf({"xdotool", "getactivewindow", "getwindowname", "getwindowpid"});
    text += "visible:\n" + outputOf({"sh", "-c",
                                      "for w in $(xdotool search --onlyvisible --name '.*'); do "
                                      "echo \"  $w $(xdotool getwindowpid $w 2>/dev/null) $(xdotool getwindowname $w)\"; done"});
    text += outputOf({"sh", "-c",
                      "a=$(xdotool getactivewindow); echo active $a; xprop -id $a _NET_WM_STATE WM_STATE "
                      "_NET_WM_USER_TIME _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR WM_HINTS; "
                      "echo focus $(xdotool getwindowfocus); "
                      "for w in $(xdotool search --onlyvisible --class xterm); do echo xterm $w; "
                      "xprop -id $w _NET_WM_STATE WM_STATE _NET_WM_USER_TIME WM_HINTS; done; "
                      "tail -5 \"$ORVANE_PRIVATE_DESKTOP/openbox.log\""});
    return text;
}

bool TerminalTarget::bringForward()
{
    const std::string pid = std::to_string(xterm_->pid());
    // The window manager refuses an activation that carries no timestamp while it counts the
    // user as working in the app's window; then the terminal takes the focus itself, as a click
    // on it would give it.
    const std::string restore = "w=$(xdotool search --onlyvisible --pid " + pid +
                                " | head -n 1); [ -n \"$w\" ] || exit 0; xdotool windowactivate $w; sleep 0.2; "
                                "[ \"$(xdotool getactivewindow)\" = \"$w\" ] || { xdotool windowraise $w; "
                                "xdotool windowfocus $w; }";
    // xdotool ends its line with a newline, so pid 4321 is compared as "4321\n". A restore that
    // finds no window yet does nothing, and the next one looks again.
    return holdsSteadily([&] { return outputOf({"xdotool", "getactivewindow", "getwindowpid"}) == pid + "\n"; },
                         [&] { outputOf({"sh", "-c", restore}); }, 30s);
}

// Returns everything since the terminal opened; to get a single dictation, a caller notes the size
// beforehand and takes what follows.
std::string TerminalTarget::received() const { return readWholeFile(file_).value_or(""); }

BusyProcessors::BusyProcessors()
{
    // hardware_concurrency() may return 0 when the number is unknown; that counts as one processor
    // and gives two threads. Eight processors give sixteen.
    const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
        threads_.emplace_back([this] {
            // volatile keeps the compiler from dropping additions whose result nobody uses.
            volatile std::uint64_t sink = 0;
            // The flag is read once per 100000 additions, so the thread spends its time computing.
            // Relaxed order is enough because the flag guards no other data.
            while (!stop_.load(std::memory_order_relaxed))
                for (int k = 0; k < 100000; ++k) sink = sink + static_cast<std::uint64_t>(k);
        });
    }
}

BusyProcessors::~BusyProcessors()
{
    // The flag must be set before the joins, which would otherwise wait forever. Joining also
    // ensures that no thread still reads the flag once the object is gone.
    stop_ = true;
    for (auto& thread : threads_) thread.join();
}

} // namespace orvane::testing
