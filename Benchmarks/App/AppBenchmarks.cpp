// The app as a user runs it, measured in the private desktop: from letting go of the key to the
// cleaned text of a 5 s utterance arriving in a focused terminal (rule-based cleanup, pasted by the
// terminal chord), and the app's resident memory while idle with the recogniser loaded.

#include "ChildProcess.hpp"
#include "SynthesizedSpeech.hpp"
#include "Base/Text.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::eventually;
using namespace std::chrono_literals;

// About 4.9 s of speech, padded to 5 s.
constexpr const char* utterance = "please deploy the kubernetes cluster to staging and ask orvane to run the tests";

void pressRightAlt(bool down);

bool visible(const std::string& name)
{
    auto child = ChildProcess::start({"xdotool", "search", "--onlyvisible", "--name", name});
    if (!child) return false;
    eventually([&] { return ::kill(child->pid(), 0) != 0 || !child->lines().empty(); }, 2s);
    return !child->lines().empty();
}

struct Session {
    fs::path home;
    std::unique_ptr<ChildProcess> app;
    std::unique_ptr<ChildProcess> target;
    std::vector<std::int16_t> speech;
    fs::path received;

    bool start()
    {
        if (!std::getenv("DISPLAY") || !std::getenv("ORVANE_PIPE_SOURCE_FIFO")) return false;
        std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
        home = ::mkdtemp(pattern.data());
        const fs::path data = home / ".local" / "share";
        fs::create_directories(data / "Orvane");
        fs::create_directories(data / "applications");
        std::ofstream(data / "Orvane" / "settings.json") << R"({"hasOnboarded":true})";
        std::ofstream(data / "applications" / "ai.zudavezovav.orvane.insertion-test.desktop")
            << "[Desktop Entry]\nType=Application\nName=Insertion Test App\nExec=false\n"
               "Categories=Development;\nStartupWMClass=insertion-test-app\n";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        auto samples = testing::synthesizeSpeech(utterance);
        if (!samples) return false;
        speech.assign(1600, 0);
        speech.insert(speech.end(), samples->begin(), samples->end());
        if (speech.size() < 80000) speech.resize(80000, 0);
        // The microphone's pipe holds two seconds: silence after the words gets them all heard
        // before the last bytes are written and the key is let go.
        speech.insert(speech.end(), 40000, 0);
        app = ChildProcess::start({ORVANE_APP_BINARY});
        if (!app || !eventually([] { return visible("^Orvane Dazav$"); })) return false;
        received = home / "received.txt";
        const std::string command = "stty raw -echo; exec cat > '" + received.string() + "'";
        target = ChildProcess::start({"xterm", "-xrm",
                                      "XTerm*VT100.translations: #override Ctrl Shift <Key>V: insert-selection(CLIPBOARD)",
                                      "-e", "sh", "-c", command});
        return target && eventually([&] { return fs::exists(received); });
    }

    ~Session()
    {
        target.reset();
        app.reset();
        if (!home.empty()) fs::remove_all(home);
    }

    std::string receivedText() const
    {
        std::ifstream file(received);
        std::stringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }

    // Holds the key over the utterance; answers the time from the release to the text in the field.
    std::optional<std::chrono::duration<double>> dictate()
    {
        pressRightAlt(true);
        if (!eventually([] { return visible("^Orvane Dazav Overlay$"); }, 10s)) return std::nullopt;
        const int fd = ::open(std::getenv("ORVANE_PIPE_SOURCE_FIFO"), O_WRONLY);
        if (fd < 0) return std::nullopt;
        const char* bytes = reinterpret_cast<const char*>(speech.data());
        std::size_t left = speech.size() * sizeof(std::int16_t);
        while (left > 0) {
            const ssize_t n = ::write(fd, bytes, left);
            if (n <= 0) break;
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(fd);
        pressRightAlt(false);
        const auto released = std::chrono::steady_clock::now();
        const auto before = receivedText().size();
        const bool arrived = eventually([&] { return receivedText().size() > before + 20; }, 30s);
        if (!arrived) return std::nullopt;
        return std::chrono::steady_clock::now() - released;
    }

};

Session* session()
{
    static Session* shared = [] {
        auto* s = new Session();
        if (!s->start()) {
            delete s;
            return static_cast<Session*>(nullptr);
        }
        return s;
    }();
    return shared;
}

void BM_KeyReleaseToTextInTarget(benchmark::State& state)
{
    if (!session()) {
        state.SkipWithError("needs the private desktop (scripts/private-desktop), flite and sox");
        return;
    }
    auto& s = *session();
    for (auto _ : state) {
        const auto elapsed = s.dictate();
        if (!elapsed) {
            state.SkipWithError("the text never reached the target");
            return;
        }
        state.SetIterationTime(elapsed->count());
    }
}
BENCHMARK(BM_KeyReleaseToTextInTarget)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

std::optional<double> residentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return std::nullopt;
}

void BM_IdleResidentMemory(benchmark::State& state)
{
    if (!session()) {
        state.SkipWithError("needs the private desktop (scripts/private-desktop), flite and sox");
        return;
    }
    // After the dictations above the recogniser is loaded; the app is idle again.
    auto& s = *session();
    double megabytes = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(500ms);
        megabytes = residentMegabytes(s.app->pid()).value_or(0);
    }
    state.counters["resident_MB"] = megabytes;
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
} // namespace orvane

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane {
namespace {

void pressRightAlt(bool down)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_R), down ? True : False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

} // namespace
} // namespace orvane
