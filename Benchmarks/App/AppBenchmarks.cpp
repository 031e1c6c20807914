// The app as a user runs it, measured in the private desktop: from letting go of the key to the first
// and the last byte of the cleaned text in a focused terminal (rule-based cleanup, pasted by the
// terminal chord), on a quiet machine and on one whose processors are all busy; from the session's
// signal to the app's end; and the app's resident memory while idle with the recogniser loaded.

#include "AppDesktop.hpp"
#include "Base/Text.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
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

// Ten sentences of prose and of instructions to a coding agent, spoken in turn.
const std::vector<std::string>& sentences()
{
    static const std::vector<std::string> all = {
        "please deploy the kubernetes cluster to staging and ask orvane to run the tests",
        "the weather today is sunny and we will go for a walk in the park",
        "rerun the linter on the utils folder",
        "check out a new branch called fix login",
        "send the report to the team before lunch",
        "add a flag called dash dash force to the deploy script",
        "we should meet again next week to talk about the plan",
        "open the readme and fix the typo in the second paragraph",
        "thank you for the quick answer it helped a lot",
        "run the unit tests and show me the failures",
    };
    return all;
}

// What one dictation cost: from letting go of the key to the first and to the last byte in the terminal.
struct Arrival {
    double firstByte = 0;
    double lastByte = 0;
};

struct Session {
    std::unique_ptr<testing::PrivateHome> home;
    std::unique_ptr<ChildProcess> app;
    std::unique_ptr<testing::TerminalTarget> terminal;
    std::vector<std::vector<std::int16_t>> speech;
    std::size_t next = 0;

    bool start()
    {
        if (!testing::privateDesktopAvailable()) return false;
        home = testing::PrivateHome::make();
        if (!home) return false;
        for (const auto& sentence : sentences()) {
            auto samples = testing::spokenSentence(sentence);
            if (!samples) return false;
            speech.push_back(std::move(*samples));
        }
        app = ChildProcess::start({ORVANE_APP_BINARY});
        if (!app || !eventually([] { return testing::windowShown("Orvane Dazav"); })) return false;
        terminal = testing::TerminalTarget::open(home->path());
        return terminal && terminal->bringForward();
    }

    ~Session()
    {
        terminal.reset();
        app.reset();
    }

    // Holds the key over the next sentence and watches the terminal from the release on.
    std::optional<Arrival> dictate()
    {
        const auto& samples = speech[next++ % speech.size()];
        testing::PipeMicrophone microphone;
        const bool heard = testing::holdDictationKey([] { return testing::windowShown("Orvane Dazav Overlay"); }) &&
                           microphone.speak(samples);
        const auto before = terminal->received().size();
        testing::pressRightAlt(false);
        const auto released = std::chrono::steady_clock::now();
        if (!heard) return std::nullopt;
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> first, last;
        std::size_t seen = before;
        // The text is whole once nothing more arrived for half a second.
        const bool settled = eventually([&] {
            const auto now = Clock::now();
            const std::size_t size = terminal->received().size();
            if (size != seen) {
                seen = size;
                if (!first) first = now;
                last = now;
            }
            return last && now - *last >= 500ms;
        }, 60s);
        if (!settled) return std::nullopt;
        // Longer than the double-tap window, so the next press never reads as a double tap.
        std::this_thread::sleep_for(400ms);
        return Arrival{std::chrono::duration<double>(*first - released).count(),
                       std::chrono::duration<double>(*last - released).count()};
    }
};

// One session for the dictation benchmarks; the signal benchmark ends it first, since a second copy of
// the app only hands over to the first.
std::unique_ptr<Session>& sharedSession()
{
    static std::unique_ptr<Session> shared;
    return shared;
}

Session* session()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto made = std::make_unique<Session>();
        if (made->start()) sharedSession() = std::move(made);
    }
    return sharedSession().get();
}

double percentile90(const std::vector<double>& values)
{
    if (values.empty()) return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(rank, sorted.size() - 1)];
}

// One sentence a repetition, timed to the last byte; the first byte is a counter beside it. Under load,
// every processor is kept busy twice over while the sentence is spoken and typed.
void BM_KeyReleaseToTextInTerminal(benchmark::State& state)
{
    if (!session()) {
        state.SkipWithError("needs the private desktop (scripts/private-desktop), flite and sox");
        return;
    }
    std::optional<testing::BusyProcessors> load;
    if (state.range(0)) load.emplace();
    Arrival arrival;
    for (auto _ : state) {
        const auto measured = session()->dictate();
        if (!measured) {
            state.SkipWithError("the text never reached the terminal");
            return;
        }
        arrival = *measured;
        state.SetIterationTime(arrival.lastByte);
    }
    state.counters["first_byte_ms"] = arrival.firstByte * 1000;
    state.counters["last_byte_ms"] = arrival.lastByte * 1000;
}
BENCHMARK(BM_KeyReleaseToTextInTerminal)
    ->ArgName("loaded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(12)
    ->ComputeStatistics("p90", percentile90)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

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

// From the session's signal to the app having ended, with its saves written.
void BM_SignalToExit(benchmark::State& state)
{
    if (!testing::privateDesktopAvailable()) {
        state.SkipWithError("needs the private desktop (scripts/private-desktop)");
        return;
    }
    sharedSession().reset();
    std::optional<testing::BusyProcessors> load;
    if (state.range(0)) load.emplace();
    auto home = testing::PrivateHome::make();
    for (auto _ : state) {
        auto app = ChildProcess::start({ORVANE_APP_BINARY}, /*withErrors*/ true);
        if (!app || !app->waitForLine([](const std::string& line) { return line.find("info: launched") != std::string::npos; },
                                      0, 60s) ||
            !eventually([] { return testing::windowShown("Orvane Dazav"); }, 60s)) {
            state.SkipWithError("the app did not come up");
            return;
        }
        std::this_thread::sleep_for(1s);   // the launch's own work is done
        const auto sent = std::chrono::steady_clock::now();
        ::kill(app->pid(), SIGTERM);
        if (!app->waitForExit(30s)) {
            state.SkipWithError("SIGTERM did not end the app");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
    }
}
BENCHMARK(BM_SignalToExit)
    ->ArgName("loaded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("p90", percentile90)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);


} // namespace
} // namespace orvane
