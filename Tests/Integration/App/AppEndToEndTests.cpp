// The app as a user runs it, in the private desktop with a private home: hold the key, speak, let go,
// and the cleaned text is in the app in front.

#include "AppDesktop.hpp"
#include "ContextualTerms.hpp"
#include "Base/AtomicFile.hpp"
#include "Base/Json.hpp"
#include "Platform/Pasteboard/X11Pasteboard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/wait.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::eventually;
using testing::heardTheSentence;
using testing::windowShown;
using namespace std::chrono_literals;

constexpr const char* spoken = "the weather today is sunny and we will go for a walk in the park";
constexpr const char* overlay = "Orvane Dazav Overlay";
constexpr const char* mainWindow = "Orvane Dazav";

std::string readFile(const fs::path& path) { return readWholeFile(path).value_or(""); }

// The sentence's two words that the recogniser must not miss.
std::size_t historyCount(const std::string& history)
{
    const auto json = Json::parse(history, nullptr, false);
    return json.is_array() ? json.size() : 0;
}

// A user's dictionary of 30 words, which the recogniser takes as contextual words.
std::vector<std::string> userDictionary()
{
    auto terms = testing::everyKindOfContextualTerm();
    terms.resize(30);
    return terms;
}

class AppEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testing::privateDesktopAvailable()) return;
        home_ = testing::PrivateHome::make(userDictionary()).release();
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (auto samples = testing::spokenSentence(spoken)) speech_ = new std::vector<std::int16_t>(*samples);
        app_ = ChildProcess::start({ORVANE_APP_BINARY}).release();
        // The app's window comes up in front at launch; the test app's windows come after it, so a
        // late activation of the app's window cannot take the focus from them.
        appInFront_ = app_ && eventually([] { return activeWindow() == mainWindow; });
        target_ = ChildProcess::start({INSERTION_TEST_APP}).release();
    }

    static void TearDownTestSuite()
    {
        delete target_;
        delete app_;
        delete speech_;
        delete home_;
    }

    void SetUp() override
    {
        if (!testing::privateDesktopAvailable()) GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        ASSERT_NE(home_, nullptr);
        ASSERT_NE(app_, nullptr);
        ASSERT_NE(target_, nullptr);
        ASSERT_NE(speech_, nullptr) << "flite and sox are needed";
        ASSERT_TRUE(target_->waitForLine("ready"));
        ASSERT_TRUE(appInFront_) << "the app's window never came up in front";
        // Every dictation here runs with the user's dictionary as contextual words.
        ASSERT_TRUE(eventually([] { return storedDictionarySize() == userDictionary().size(); }))
            << "the app did not take the user dictionary; settings: " << readFile(home_->product() / "settings.json");
    }

    static std::size_t storedDictionarySize()
    {
        const auto settings = Json::parse(readFile(home_->product() / "settings.json"), nullptr, false);
        if (!settings.is_object() || !settings.contains("voice")) return 0;
        const auto& words = settings["voice"].value("customDictionary", Json::array());
        return words.is_array() ? words.size() : 0;
    }

    static std::string activeWindow() { return testing::activeWindowName(); }

    // Shows a window of the test app and brings it in front, as a click on it would.
    static void bringUp(const std::string& window, const std::string& title)
    {
        target_->send("show " + window);
        ASSERT_TRUE(testing::holdsSteadily([&] { return activeWindow() == title; }, [&] {
            testing::outputOf({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$", "windowactivate"});
        }, std::chrono::seconds(30))) << window << " is not in front";
    }

    // Holds the dictation key while the sentence is spoken, and lets go once all of it was heard.
    static void dictate()
    {
        ASSERT_TRUE(testing::dictate(*speech_)) << "no overlay, or the microphone did not take the sentence";
    }

    static inline testing::PrivateHome* home_ = nullptr;
    static inline std::vector<std::int16_t>* speech_ = nullptr;
    static inline ChildProcess* app_ = nullptr;
    static inline ChildProcess* target_ = nullptr;
    static inline bool appInFront_ = false;
};

TEST_F(AppEndToEnd, HoldingTheKeyPutsTheSentenceIntoTheFocusedField)
{
    ASSERT_NO_FATAL_FAILURE(bringUp("main", "Insertion Test"));
    const auto mark = target_->mark();
    ASSERT_NO_FATAL_FAILURE(dictate());
    EXPECT_TRUE(target_->waitForLine([](const std::string& line) {
        return line.rfind("field:", 0) == 0 && heardTheSentence(line.substr(6));
    }, mark, 30s)) << "nothing like the sentence reached the field";
    EXPECT_TRUE(eventually([] { return heardTheSentence(home_->history()); }, 10s)) << home_->history();
}

TEST_F(AppEndToEnd, TheTerminalGetsItByItsPasteChord)
{
    auto terminal = testing::TerminalTarget::open(home_->path());
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(terminal->bringForward()) << "xterm (pid " << terminal->pid() << ") did not come up in front; " << testing::windowsInFront();
    ASSERT_NO_FATAL_FAILURE(dictate());
    EXPECT_TRUE(eventually([&] { return heardTheSentence(terminal->received()); }, 30s)) << terminal->received();
    EXPECT_TRUE(eventually([] { return heardTheSentence(home_->history()); }, 10s)) << home_->history();
}

TEST_F(AppEndToEnd, APasswordFieldGetsNothingAndTheTextWaitsOnTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(bringUp("login", "Sign In"));
    const auto before = home_->history();
    const auto mark = target_->mark();
    ASSERT_NO_FATAL_FAILURE(dictate());
    X11Pasteboard clipboard;
    ASSERT_TRUE(eventually([&] { return heardTheSentence(clipboard.text().value_or("")); }, 30s))
        << "the clipboard does not hold the sentence";
    // The notice says where the text went; by the time it goes, a record would have been saved.
    EXPECT_TRUE(windowShown(overlay)) << "no notice";
    EXPECT_TRUE(eventually([] { return !windowShown(overlay); }, 15s)) << "the notice stayed";
    for (std::size_t i = mark; i < target_->lines().size(); ++i)
        EXPECT_EQ(target_->lines()[i].rfind("password-length:", 0), std::string::npos) << target_->lines()[i];
    EXPECT_EQ(historyCount(home_->history()), historyCount(before)) << home_->history();
}

TEST_F(AppEndToEnd, ASecondStartHandsOverAndEnds)
{
    // Minimise the window first, so the hand-over visibly brings it back.
    ASSERT_TRUE(eventually([] {
        testing::outputOf({"xdotool", "search", "--onlyvisible", "--name", "^Orvane Dazav$", "windowminimize"});
        return !windowShown(mainWindow);
    })) << "the window did not minimise";
    auto second = ChildProcess::start({ORVANE_APP_BINARY});
    ASSERT_TRUE(second);
    int status = -1;
    ASSERT_TRUE(eventually([&] { return ::waitpid(second->pid(), &status, WNOHANG) == second->pid(); }, 20s));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(eventually([] { return windowShown(mainWindow); })) << "the first copy did not show its window";
}

} // namespace
} // namespace orvane
