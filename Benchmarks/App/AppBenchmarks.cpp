// The app as a user runs it, measured in the private desktop: from letting go of the key to the
// cleaned text of a 5 s utterance arriving in a focused terminal (rule-based cleanup, pasted by the
// terminal chord), and the app's resident memory while idle with the recogniser loaded.

#include "AppDesktop.hpp"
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

struct Session {
    std::unique_ptr<testing::PrivateHome> home;
    std::unique_ptr<ChildProcess> app;
    std::unique_ptr<ChildProcess> target;
    std::vector<std::int16_t> speech;
    fs::path received;

    bool start()
    {
        if (!testing::privateDesktopAvailable()) return false;
        home = testing::PrivateHome::make();
        auto samples = testing::spokenSentence(utterance, 80000);
        if (!home || !samples) return false;
        speech = std::move(*samples);
        app = ChildProcess::start({ORVANE_APP_BINARY});
        if (!app || !eventually([] { return testing::windowShown("Orvane Dazav"); })) return false;
        received = home->path() / "received.txt";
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
        testing::PipeMicrophone microphone;
        const bool heard = testing::holdDictationKey([] { return testing::windowShown("Orvane Dazav Overlay"); }) &&
                           microphone.speak(speech);
        const auto before = receivedText().size();
        testing::pressRightAlt(false);
        const auto released = std::chrono::steady_clock::now();
        if (!heard) return std::nullopt;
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
