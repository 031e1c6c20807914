// The app as a user runs it, in the private desktop with a private home: hold the key, speak, let go,
// and the cleaned text is in the app in front.

#include "ChildProcess.hpp"
#include "SynthesizedSpeech.hpp"
#include "Base/Json.hpp"
#include "Base/Text.hpp"
#include "Platform/Pasteboard/X11Pasteboard.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::eventually;
using namespace std::chrono_literals;

constexpr const char* spoken = "the weather today is sunny and we will go for a walk in the park";

bool desktopAvailable()
{
    return std::getenv("DISPLAY") && std::getenv("PULSE_SERVER") && std::getenv("ORVANE_PIPE_SOURCE_FIFO");
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The sentence's words, allowing for the recogniser losing its last word when the key goes up.
bool heardTheSentence(const std::string& text)
{
    int found = 0;
    for (const char* word : {"weather", "walk"}) {
        for (const auto& piece : text::splitOnWhitespace(text)) {
            if (text::equalsIgnoringCase(piece, word) ||
                text::equalsIgnoringCase(piece, std::string(word) + ".")) {
                ++found;
                break;
            }
        }
    }
    return found == 2;
}

// Output of a program run from an argument vector.
std::string output(const std::vector<std::string>& args)
{
    auto child = ChildProcess::start(args);
    if (!child) return {};
    testing::eventually([&] { return ::kill(child->pid(), 0) != 0 || !child->lines().empty(); }, 3s);
    std::string text;
    for (const auto& line : child->lines()) text += line + "\n";
    return text;
}

// The key, pressed and released through XTest as a keyboard would.
class Keyboard {
public:
    Keyboard();
    ~Keyboard();
    void rightAlt(bool down);

private:
    void* display_ = nullptr;
};

// Writes speech into the private desktop's microphone at its own pace.
void speak(const std::vector<std::int16_t>& samples)
{
    const int fd = ::open(std::getenv("ORVANE_PIPE_SOURCE_FIFO"), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n <= 0) break;
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

class AppEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!desktopAvailable() || !std::getenv("ORVANE_APP_E2E")) return;
        const char* root = std::getenv("ORVANE_PRIVATE_DESKTOP");
        std::string pattern = (root ? fs::path(root) : fs::temp_directory_path()) / "app-home-XXXXXX";
        home_ = new fs::path(::mkdtemp(pattern.data()));
        const fs::path data = *home_ / ".local" / "share";
        fs::create_directories(data / "Orvane");
        fs::create_directories(data / "applications");
        // Set up already: the first-run setup would otherwise wait for the user.
        std::ofstream(data / "Orvane" / "settings.json") << R"({"hasOnboarded":true})";
        std::ofstream(data / "applications" / "ai.zudavezovav.orvane.insertion-test.desktop")
            << "[Desktop Entry]\nType=Application\nName=Insertion Test App\nExec=false\n"
               "Categories=Development;\nStartupWMClass=insertion-test-app\n";
        setenv("HOME", home_->c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*home_ / ".config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        speech_ = new std::vector<std::int16_t>();
        if (auto samples = testing::synthesizeSpeech(spoken)) {
            speech_->assign(8000, 0); // half a second before the words
            speech_->insert(speech_->end(), samples->begin(), samples->end());
            // The microphone's pipe holds two seconds: with this much silence after the words, they
            // have all been heard by the time the last bytes are written.
            speech_->insert(speech_->end(), 40000, 0);
        }
        app_ = ChildProcess::start({ORVANE_APP_BINARY}).release();
        target_ = ChildProcess::start({INSERTION_TEST_APP}).release();
    }

    static void TearDownTestSuite()
    {
        delete target_;
        delete app_;
        delete speech_;
        if (home_) fs::remove_all(*home_);
        delete home_;
    }

    void SetUp() override
    {
        if (!desktopAvailable()) GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        // Not yet reliable: the pipe microphone can cut the sentence short, and a paste into the Qt
        // field is reported as done without arriving. Run by hand with ORVANE_APP_E2E=1.
        if (!std::getenv("ORVANE_APP_E2E")) GTEST_SKIP() << "set ORVANE_APP_E2E=1 to run";
        ASSERT_NE(app_, nullptr);
        ASSERT_NE(target_, nullptr);
        ASSERT_FALSE(speech_->empty()) << "flite and sox are needed";
        ASSERT_TRUE(target_->waitForLine("ready"));
        ASSERT_TRUE(eventually([] { return windowShown("^Orvane Dazav$"); })) << "the app's window never showed";
    }

    static bool windowShown(const std::string& name)
    {
        return !output({"xdotool", "search", "--onlyvisible", "--name", name}).empty();
    }

    // Shows a window of the test app and waits until it is in front.
    static void bringUp(const std::string& window)
    {
        const auto mark = target_->mark();
        target_->send("show " + window);
        ASSERT_TRUE(target_->waitForLine("active " + window, mark)) << window;
    }

    // Holds the dictation key while the sentence is spoken, then lets go.
    static void dictate()
    {
        Keyboard keyboard;
        keyboard.rightAlt(true);
        // Listening has begun once the overlay is up.
        ASSERT_TRUE(eventually([] { return windowShown("^Orvane Dazav Overlay$"); }, 10s)) << "no overlay";
        speak(*speech_);
        keyboard.rightAlt(false);
    }

    static std::string history()
    {
        return readFile(*home_ / ".local" / "share" / "Orvane" / "history.json");
    }

    static inline fs::path* home_ = nullptr;
    static inline std::vector<std::int16_t>* speech_ = nullptr;
    static inline ChildProcess* app_ = nullptr;
    static inline ChildProcess* target_ = nullptr;
};

TEST_F(AppEndToEnd, HoldingTheKeyTypesTheSentenceIntoTheFocusedField)
{
    bringUp("main");
    const auto mark = target_->mark();
    dictate();
    ASSERT_TRUE(target_->waitForLine([](const std::string& line) {
        return line.rfind("field:", 0) == 0 && heardTheSentence(line.substr(6));
    }, mark, 30s)) << "nothing like the sentence reached the field";
    EXPECT_TRUE(eventually([] { return heardTheSentence(history()); }, 10s)) << history();
}

TEST_F(AppEndToEnd, TheTerminalGetsItByItsPasteChord)
{
    const fs::path received = *home_ / "xterm-received.txt";
    auto command = "stty raw -echo; exec cat > '" + received.string() + "'";
    auto xterm = ChildProcess::start({"xterm", "-xrm",
                                      "XTerm*VT100.translations: #override Ctrl Shift <Key>V: insert-selection(CLIPBOARD)",
                                      "-e", "sh", "-c", command});
    ASSERT_TRUE(xterm);
    ASSERT_TRUE(eventually([&] {
        return fs::exists(received) &&
               output({"xdotool", "getactivewindow", "getwindowpid"}) == std::to_string(xterm->pid()) + "\n";
    })) << "xterm did not come up in front";
    dictate();
    EXPECT_TRUE(eventually([&] { return heardTheSentence(readFile(received)); }, 30s)) << readFile(received);
    EXPECT_TRUE(eventually([&] {
        const auto json = Json::parse(history(), nullptr, false);
        return json.is_array() && json.size() >= 1;
    }, 10s)) << history();
}

TEST_F(AppEndToEnd, APasswordFieldGetsNothingAndTheTextWaitsOnTheClipboard)
{
    bringUp("login");
    const auto before = history();
    const auto mark = target_->mark();
    dictate();
    // The overlay's notice says where the text went.
    X11Pasteboard clipboard;
    ASSERT_TRUE(eventually([&] { return heardTheSentence(clipboard.text().value_or("")); }, 30s))
        << "the clipboard does not hold the sentence";
    EXPECT_TRUE(windowShown("^Orvane Dazav Overlay$"));
    for (std::size_t i = mark; i < target_->lines().size(); ++i) {
        EXPECT_EQ(target_->lines()[i].rfind("password-length:", 0), std::string::npos) << target_->lines()[i];
    }
    std::this_thread::sleep_for(500ms); // a history save would have landed by now
    EXPECT_EQ(history(), before);
}

TEST_F(AppEndToEnd, ASecondStartHandsOverAndEnds)
{
    // Hide the window first, so the hand-over visibly brings it back.
    output({"xdotool", "search", "--onlyvisible", "--name", "^Orvane Dazav$", "windowunmap"});
    ASSERT_TRUE(eventually([] { return !windowShown("^Orvane Dazav$"); }));
    auto second = ChildProcess::start({ORVANE_APP_BINARY});
    ASSERT_TRUE(second);
    int status = -1;
    ASSERT_TRUE(eventually([&] { return ::waitpid(second->pid(), &status, WNOHANG) == second->pid(); }, 20s));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(eventually([] { return windowShown("^Orvane Dazav$"); }));
}

} // namespace
} // namespace orvane

// Xlib's macros clash with GoogleTest's, so its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane {
namespace {

Keyboard::Keyboard() { display_ = XOpenDisplay(nullptr); }

Keyboard::~Keyboard()
{
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void Keyboard::rightAlt(bool down)
{
    auto* display = static_cast<Display*>(display_);
    if (!display) return;
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_R), down ? True : False, CurrentTime);
    XFlush(display);
}

} // namespace
} // namespace orvane
