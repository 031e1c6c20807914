// The app as a desktop session treats it, over and over: started many times in a row, told to end by the
// session's signals, dictated into a terminal a hundred times, and dictated into while every processor is
// busy. A fault that shows once in thirty launches fails here.

#include "AppDesktop.hpp"
#include "Base/Json.hpp"
#include "Base/Text.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::eventually;
using testing::windowShown;
using namespace std::chrono_literals;

constexpr const char* overlay = "Orvane Dazav Overlay";
constexpr const char* mainWindow = "Orvane Dazav";

// Generous limits that only end a failing test; the quit time itself is measured by the latency benchmark.
constexpr auto launchLimit = 60s;
constexpr auto quitLimit = 10s;

std::size_t fromEnvironment(const char* name, std::size_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? static_cast<std::size_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

std::string tail(const ChildProcess& app)
{
    std::string out;
    const auto lines = app.lines();
    for (std::size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}

std::string describeStatus(int status)
{
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    for (auto piece : text::splitOnWhitespace(text)) {
        std::string word;
        for (char c : piece)
            if (std::isalnum(static_cast<unsigned char>(c))) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!word.empty()) out.push_back(word);
    }
    return out;
}

bool contains(const std::vector<std::string>& heard, const std::string& word)
{
    return std::find(heard.begin(), heard.end(), word) != heard.end();
}

class AppReliability : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::privateDesktopAvailable()) GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        home_ = testing::PrivateHome::make();
        ASSERT_NE(home_, nullptr);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }

    // Starts the app and waits until its window is up and its log says it launched.
    std::unique_ptr<ChildProcess> launch()
    {
        auto app = ChildProcess::start({ORVANE_APP_BINARY}, /*withErrors*/ true);
        if (!app) return nullptr;
        const bool launched = app->waitForLine([](const std::string& line) { return line.find("info: launched") != std::string::npos; },
                                               0, launchLimit);
        if (!launched || !eventually([] { return windowShown(mainWindow); }, launchLimit)) {
            ADD_FAILURE() << "the app did not come up; it said:\n" << tail(*app);
            return nullptr;
        }
        return app;
    }

    // Holds the key until the overlay says the app listens, lets go, and waits until it has gone.
    static ::testing::AssertionResult hearsTheKey(const ChildProcess& app)
    {
        const bool listening = testing::holdDictationKey([] { return windowShown(overlay); }, 30s);
        testing::pressRightAlt(false);
        if (!listening) return ::testing::AssertionFailure() << "the key was not heard; the app said:\n" << tail(app);
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult endsOn(ChildProcess& app, int signal)
    {
        ::kill(app.pid(), signal);
        const auto status = app.waitForExit(quitLimit);
        if (!status) return ::testing::AssertionFailure() << strsignal(signal) << " did not end the app; it said:\n" << tail(app);
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return ::testing::AssertionFailure() << strsignal(signal) << " ended the app with " << describeStatus(*status)
                                                 << "; it said:\n" << tail(app);
        return ::testing::AssertionSuccess();
    }

    // The spoken text, synthesised once per test.
    static const std::vector<std::int16_t>& speech(const std::string& text)
    {
        static std::map<std::string, std::vector<std::int16_t>> made;
        auto found = made.find(text);
        if (found == made.end()) found = made.emplace(text, testing::spokenSentence(text).value_or(std::vector<std::int16_t>{})).first;
        return found->second;
    }

    // One dictation into the terminal: hold the key, speak at the pace of speech, let go, and wait for
    // what the terminal receives after what it already had.
    static std::optional<std::string> dictateInto(testing::TerminalTarget& terminal, const std::string& text)
    {
        const auto& samples = speech(text);
        if (samples.empty()) return std::nullopt;
        const std::size_t before = terminal.received().size();
        testing::PipeMicrophone microphone;
        const bool listening = testing::holdDictationKey([] { return windowShown(overlay); }, 30s);
        const bool spoke = listening && microphone.speak(samples);
        testing::pressRightAlt(false);
        if (!spoke) return std::nullopt;
        // Typed once the text stops growing for a moment after it began to arrive.
        std::size_t seen = before;
        auto steadySince = std::chrono::steady_clock::now();
        const bool arrived = eventually([&] {
            const std::size_t now = terminal.received().size();
            if (now != seen) {
                seen = now;
                steadySince = std::chrono::steady_clock::now();
            }
            return seen > before && std::chrono::steady_clock::now() - steadySince >= 300ms;
        }, 60s);
        // Longer than the double-tap window, so the next press never reads as a double tap.
        std::this_thread::sleep_for(400ms);
        if (!arrived) return std::string();
        return terminal.received().substr(before);
    }

    std::string history() const { return home_->history(); }

    std::unique_ptr<testing::PrivateHome> home_;
};

// Each launch types a sentence into the terminal and ends on one of the session's signals, while an
// accessible GTK app opens and closes around it, as windows come and go on a desktop.
TEST_F(AppReliability, EveryLaunchComesUpTypesAndEndsOnTheSessionsSignalWhileAccessibleAppsComeAndGo)
{
    const std::size_t launches = fromEnvironment("ORVANE_LAUNCH_COUNT", 200);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    auto terminal = testing::TerminalTarget::open(home_->path());
    ASSERT_NE(terminal, nullptr);
    for (std::size_t i = 0; i < launches; ++i) {
        SCOPED_TRACE("launch " + std::to_string(i + 1));
        // Up for a moment during the launch; every other one is closed by the test mid-launch.
        auto passing = ChildProcess::start({"zenity", "--info", "--timeout=2", "--title=Passing by", "--text=An app that comes and goes"});
        auto app = launch();
        if (passing && i % 2 == 1) passing.reset();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(terminal->bringForward()) << "xterm did not come up in front; " << testing::windowsInFront();
        const auto typed = dictateInto(*terminal, "the weather today is sunny");
        ASSERT_TRUE(typed) << "the dictation could not be made; the app said:\n" << tail(*app);
        EXPECT_TRUE(contains(words(*typed), "weather")) << "typed: '" << *typed << "'; the app said:\n" << tail(*app);
        ASSERT_TRUE(endsOn(*app, signals[i % 3]));
        ASSERT_TRUE(eventually([] { return !windowShown(mainWindow) && !windowShown(overlay); }))
            << "a window outlived the app";
    }
}

// A signal ends the app within a few seconds even when its main thread never comes back to the loop.
TEST_F(AppReliability, ASignalEndsTheAppWhoseMainThreadIsHeld)
{
    setenv("ORVANE_TEST_HOLD_MAIN_THREAD_ON_SIGNAL", "1", 1);
    auto app = launch();
    unsetenv("ORVANE_TEST_HOLD_MAIN_THREAD_ON_SIGNAL");
    ASSERT_NE(app, nullptr);
    ::kill(app->pid(), SIGTERM);
    const auto status = app->waitForExit(5s);
    ASSERT_TRUE(status) << "the held app was still running 5 s after SIGTERM; it said:\n" << tail(*app);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << describeStatus(*status);
}

// A dictation lands and the session ends at that moment: whatever the app has just learned of it (the
// history record) is on disk when it has gone.
TEST_F(AppReliability, EachOfTheSessionsSignalsEndsTheAppWithTheLastDictationSaved)
{
    const std::string spoken = "the weather today is sunny";
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        auto app = launch();
        ASSERT_NE(app, nullptr);
        auto terminal = testing::TerminalTarget::open(home_->path());
        ASSERT_NE(terminal, nullptr);
        ASSERT_TRUE(terminal->bringForward()) << "xterm (pid " << terminal->pid() << ") did not come up in front; " << testing::windowsInFront();
        testing::PipeMicrophone microphone;
        ASSERT_TRUE(testing::holdDictationKey([] { return windowShown(overlay); }, 30s)) << tail(*app);
        ASSERT_TRUE(microphone.speak(speech(spoken)));
        testing::pressRightAlt(false);
        ASSERT_TRUE(eventually([&] { return contains(words(terminal->received()), "weather"); }, 60s))
            << "nothing reached the terminal: '" << terminal->received() << "'\n" << tail(*app);
        ASSERT_TRUE(endsOn(*app, signal));
        EXPECT_TRUE(contains(words(history()), "weather")) << "history: " << history();
        std::error_code ignored;
        fs::remove(home_->product() / "history.json", ignored);
    }
}

TEST_F(AppReliability, AHundredDictationsInARowAreEachTypedIntoTheTerminal)
{
    const std::size_t dictations = fromEnvironment("ORVANE_DICTATION_COUNT", 100);
    const std::vector<std::pair<std::string, std::string>> sentences = {
        {"the weather today is sunny", "weather"},
        {"thank you for the quick answer", "answer"},
        {"please close the window", "window"},
        {"the meeting starts at noon", "meeting"},
        {"the park is very green", "park"},
    };
    auto app = launch();
    ASSERT_NE(app, nullptr);
    auto terminal = testing::TerminalTarget::open(home_->path());
    ASSERT_NE(terminal, nullptr);
    ASSERT_TRUE(terminal->bringForward()) << "xterm (pid " << terminal->pid() << ") did not come up in front; " << testing::windowsInFront();
    for (std::size_t i = 0; i < dictations; ++i) {
        const auto& [text, keyword] = sentences[i % sentences.size()];
        SCOPED_TRACE("dictation " + std::to_string(i + 1) + ": " + text);
        const auto typed = dictateInto(*terminal, text);
        ASSERT_TRUE(typed) << "the dictation could not be made; the app said:\n" << tail(*app);
        ASSERT_FALSE(typed->empty()) << "nothing was typed; the app said:\n" << tail(*app);
        EXPECT_TRUE(contains(words(*typed), keyword)) << "typed: '" << *typed << "'";
    }
    EXPECT_TRUE(endsOn(*app, SIGTERM));
}

// Developers dictate while their builds run: the recogniser falls behind the microphone, and the end of
// every sentence must still arrive.
TEST_F(AppReliability, SentencesSpokenWhileEveryProcessorIsBusyArriveWhole)
{
    const std::string spoken = "the weather today is sunny and we will go for a walk in the park";
    auto app = launch();
    ASSERT_NE(app, nullptr);
    auto terminal = testing::TerminalTarget::open(home_->path());
    ASSERT_NE(terminal, nullptr);
    ASSERT_TRUE(terminal->bringForward()) << "xterm (pid " << terminal->pid() << ") did not come up in front; " << testing::windowsInFront();
    ASSERT_FALSE(speech(spoken).empty()) << "flite and sox are needed";
    testing::BusyProcessors load;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("sentence " + std::to_string(i + 1));
        const auto typed = dictateInto(*terminal, spoken);
        ASSERT_TRUE(typed) << tail(*app);
        const auto heard = words(*typed);
        EXPECT_TRUE(contains(heard, "weather") && contains(heard, "walk") && contains(heard, "park"))
            << "typed: '" << *typed << "'\n" << tail(*app);
        EXPECT_GE(heard.size(), words(spoken).size() - 2) << "typed: '" << *typed << "'";
    }
}

} // namespace
} // namespace orvane
