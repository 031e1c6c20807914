// The app as a user runs it, in the private desktop with a private home, on where a dictation's text
// ends up: with no window in focus it waits on the clipboard with a notice and is recorded so, and a
// capitalised word on the target's screen does not capitalise the words said.

#include "AppDesktop.hpp"
#include "Base/AtomicFile.hpp"
#include "Base/Json.hpp"
#include "Base/Text.hpp"
#include "Platform/Pasteboard/X11Pasteboard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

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

Json readJson(const fs::path& path) { return Json::parse(readWholeFile(path).value_or(""), nullptr, false); }

class AppTextDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::privateDesktopAvailable()) GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        home = testing::PrivateHome::make();
        ASSERT_NE(home, nullptr);
        speech = testing::spokenSentence(spoken);
        ASSERT_TRUE(speech) << "flite and sox are needed";
        // The app is stopped by a signal: what it still holds then is no leak.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        app = ChildProcess::start({ORVANE_APP_BINARY});
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(eventually([] { return testing::activeWindowName() == mainWindow; }))
            << "the app's window never came up in front";
    }

    Json history() const { return readJson(home->product() / "history.json"); }
    Json usage() const { return readJson(home->product() / "usage-stats.json"); }

    static void screenshot(const std::string& name)
    {
        fs::create_directories(ORVANE_ARTEFACT_DIR);
        testing::outputOf({DESKTOP_SCREENSHOT, std::string(ORVANE_ARTEFACT_DIR) + "/" + name + ".png"});
    }

    std::unique_ptr<testing::PrivateHome> home;
    std::optional<std::vector<std::int16_t>> speech;
    std::unique_ptr<ChildProcess> app;
};

TEST_F(AppTextDelivery, WithNoWindowInFocusTheTextWaitsOnTheClipboardWithANotice)
{
    // The app's own window goes down and nothing else is up, so no window has the focus.
    ASSERT_TRUE(testing::holdsSteadily([] { return testing::activeWindowName().empty(); }, [] {
        testing::outputOf({"xdotool", "search", "--onlyvisible", "--name", "^Orvane Dazav$", "windowminimize"});
    })) << "a window kept the focus: " << testing::activeWindowName();

    ASSERT_TRUE(testing::dictate(*speech)) << "no overlay, or the microphone did not take the sentence";
    X11Pasteboard clipboard;
    ASSERT_TRUE(eventually([&] { return heardTheSentence(clipboard.text().value_or("")); }, 30s))
        << "the clipboard does not hold the sentence: " << clipboard.text().value_or("");
    ASSERT_TRUE(eventually([&] { return history().is_array() && !history().empty(); }, 10s)) << history();
    // The notice says where the text went, for a few seconds.
    EXPECT_TRUE(windowShown(overlay)) << "no notice";
    screenshot("no-focus-notice");
    EXPECT_TRUE(eventually([] { return !windowShown(overlay); }, 15s)) << "the notice stayed";

    const Json record = history().front();
    EXPECT_EQ(record.value("delivery", ""), "clipboardOnly") << record;
    EXPECT_FALSE(record.contains("appName")) << record;
    EXPECT_FALSE(record.contains("bundleID")) << record;
    EXPECT_TRUE(heardTheSentence(record.value("text", ""))) << record;

    // Counted as a dictation into no app.
    ASSERT_TRUE(eventually([&] { return usage().contains("days") && usage()["days"].size() == 1; }, 10s)) << usage();
    const Json day = usage()["days"][0];
    EXPECT_EQ(day.value("dictations", 0), 1) << day;
    EXPECT_GT(day.value("words", 0), 5) << day;
    EXPECT_TRUE(day.value("apps", Json::object()).empty()) << day;
}

TEST_F(AppTextDelivery, ACapitalisedWordOnScreenDoesNotCapitaliseTheWordsSaid)
{
    // The notes window's heading begins a sentence with "The", which its screen text hands to the
    // recogniser among the window's words.
    auto notes = ChildProcess::start({INSERTION_TEST_APP});
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(notes->waitForLine("ready"));
    notes->send("show notes");
    ASSERT_TRUE(testing::holdsSteadily([] { return testing::activeWindowName() == "Notes"; }, [] {
        testing::outputOf({"xdotool", "search", "--onlyvisible", "--name", "^Notes$", "windowactivate"});
    })) << "the notes window is not in front";

    const auto mark = notes->mark();
    ASSERT_TRUE(testing::dictate(*speech)) << "no overlay, or the microphone did not take the sentence";
    // Words from the sentence's start and end tell our dictation from any other text. Prose said into a
    // developer tool is heard with the domain model, which can take "a walk in" here for "login"; what
    // that costs is measured by the accuracy benchmark, not here.
    std::string note;
    ASSERT_TRUE(notes->waitForLine([&](const std::string& line) {
        if (line.rfind("note:", 0) != 0 || !testing::hasWords(line.substr(5), {"weather", "park"})) return false;
        note = line.substr(5);
        return true;
    }, mark, 30s)) << "nothing like the sentence reached the note";
    const auto words = text::splitOnWhitespace(note);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "the") << note;
    for (std::size_t i = 1; i < words.size(); ++i)
        EXPECT_NE(words[i], "The") << note;
}

} // namespace
} // namespace orvane
