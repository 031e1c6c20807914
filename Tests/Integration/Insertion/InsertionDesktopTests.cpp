// Insertion against real apps in the private desktop: a Qt app of our own and xterm.
#include "ChildProcess.hpp"
#include "InsertionKit/InsertionEngine.hpp"
#include "InsertionKit/MenuPaste.hpp"
#include "InsertionKit/SecureInputProbe.hpp"
#include "Platform/Accessibility/AtspiAccessibility.hpp"
#include "Platform/Pasteboard/X11Pasteboard.hpp"
#include "Platform/Workspace/X11Workspace.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {

// Lets GoogleTest print a TargetApp in failure messages. It is found through the type's own
// namespace, so it has to stay outside the unnamed one below.
void PrintTo(const TargetApp& app, std::ostream* out)
{
    *out << "{" << app.bundleID.value_or("-") << ", " << app.localizedName.value_or("-") << ", " << app.processID
         << ", " << app.category.value_or("-") << "}";
}

namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::eventually;

// Serves both as the file name of the desktop entry written below and as the bundle ID expected
// for the test app.
constexpr const char* desktopID = "ai.zudavezovav.orvane.insertion-test";

// One folder per run, made on the first call and shared by the tests. It lies under the private
// desktop's folder when that variable is set, otherwise under the system's temporary folder.
fs::path scratchFolder()
{
    static const fs::path folder = [] {
        const char* root = std::getenv("ORVANE_PRIVATE_DESKTOP");
        std::string pattern = (root ? fs::path(root) : fs::temp_directory_path()) / "insertion-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer with a
        // terminating null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        return fs::path(mkdtemp(buffer.data()));
    }();
    return folder;
}

// A file that cannot be opened reads as an empty string, which lets callers poll it.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Both are needed: the X display for windows and input, the session bus for accessibility.
bool desktopAvailable()
{
    return std::getenv("DISPLAY") && std::getenv("DBUS_SESSION_BUS_ADDRESS");
}

// The desktop's layers, shared by every test of the program as the app shares them.
const InsertionEngine::Layers& liveLayers()
{
    static const InsertionEngine::Layers layers{
        std::make_shared<AtspiAccessibility>(), std::make_shared<X11Workspace>(),
        std::make_shared<X11SyntheticInput>(), std::make_shared<X11Pasteboard>(), std::make_shared<LiveClock>()};
    return layers;
}

// One test app for the whole suite: starting Qt with accessibility takes a while.
class QtAppTest : public ::testing::Test {
protected:
    // Without a desktop both pointers stay null and SetUp skips each test. Otherwise the
    // environment is filled in first, because the child inherits it when it is started at the end.
    static void SetUpTestSuite()
    {
        if (!desktopAvailable())
            return;
        // The app's desktop entry, where GIO looks first; set before anything reads it.
        auto data = scratchFolder() / "data";
        fs::create_directories(data / "applications");
        std::ofstream(data / "applications" / (std::string(desktopID) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Insertion Test App\nExec=false\n"
               "Categories=Utility;TextEditor;\nStartupWMClass=insertion-test-app\n";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("QT_ACCESSIBILITY", "1", 1);
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);

        engine_ = new InsertionEngine(liveLayers());
        // Ownership passes to the static pointer until TearDownTestSuite deletes it. A failed
        // start leaves null, which SetUp reports for each test.
        app_ = ChildProcess::start({INSERTION_TEST_APP}).release();
    }

    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
        delete engine_;
        engine_ = nullptr;
    }

    void SetUp() override
    {
        if (!desktopAvailable())
            GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        ASSERT_NE(app_, nullptr);
        // The line stays in the collected output, so after the first test this returns at once.
        ASSERT_TRUE(app_->waitForLine("ready"));
    }

    // Shows one of the app's windows and waits until it is active and its focus is known.
    void show(const std::string& window, std::optional<AccessibleRole> focusRole)
    {
        // Taken before the command is sent, so a quick answer cannot fall in front of the mark.
        auto mark = app_->mark();
        app_->send("show " + window);
        bool active = eventually([&] {
            auto lines = app_->lines();
            bool reported = false;
            // A report after the mark counts, and so does an older one if that window was the last
            // to become active. With "active main" as the latest line, showing main again passes
            // without a new report; once "active login" has followed, the old line no longer
            // counts.
            for (std::size_t i = 0; i < lines.size(); ++i)
                reported = reported || (lines[i] == "active " + window && (i >= mark || lastActive() == window));
            return reported && liveLayers().workspace->frontmostProcessID() == app_->pid();
        });
        ASSERT_TRUE(active) << "window " << window << " did not become active";
        if (focusRole) {
            auto& ax = *liveLayers().accessibility;
            // Until it stays there: on a busy desktop the focus can pass through the field and leave it again
            // while the window settles.
            ASSERT_TRUE(testing::holdsFor([&] {
                // The process is checked as well as the role, since another program's text field
                // could hold the focus.
                auto focused = ax.focusedElement();
                return focused && ax.processID(focused) == app_->pid() && ax.role(focused) == focusRole;
            }, std::chrono::milliseconds(300))) << "the focus did not reach the field";
        }
    }

    std::string lastActive() const
    {
        std::string last;
        for (const auto& line : app_->lines())
            if (line.rfind("active ", 0) == 0)
                last = line.substr(7);
        return last;
    }

    // Asks the engine which app is in front, so a test calls show first. If there is none, the
    // expectation fails and an empty target is returned.
    TargetApp target() const
    {
        auto front = engine_->frontmostApp();
        EXPECT_TRUE(front);
        return front.value_or(TargetApp{});
    }

    static inline InsertionEngine* engine_ = nullptr;
    static inline ChildProcess* app_ = nullptr;
};

// The ID, name and category all trace back to the desktop entry written in SetUpTestSuite, whose
// Utility and TextEditor categories come out as the productivity category.
TEST_F(QtAppTest, FrontmostAppIsNamedByItsDesktopEntry)
{
    show("main", std::nullopt);
    EXPECT_EQ(target(), (TargetApp{desktopID, "Insertion Test App", app_->pid(), "public.app-category.productivity"}));
}

TEST_F(QtAppTest, TextGoesIntoTheFieldByAccessibility)
{
    show("main", AccessibleRole::text);
    auto mark = app_->mark();
    EXPECT_EQ(engine_->insert("typed by accessibility", target()),
              InsertionOutcome::inserted(InsertionRoute::axInsert).learning(true));
    // The outcome alone only says what the engine believes; the app's own "field:" report shows
    // that the text really arrived.
    EXPECT_TRUE(app_->waitForLine(
        [](const std::string& line) { return line.rfind("field:", 0) == 0 && line.find("typed by accessibility") != std::string::npos; },
        mark));
}

TEST_F(QtAppTest, AHungAppCannotStallAccessibilityCalls)
{
    show("main", AccessibleRole::text);
    auto& ax = static_cast<AtspiAccessibility&>(*liveLayers().accessibility);
    // Looked up while the app still answers, because the calls below need a valid element to ask
    // about.
    auto focused = ax.focusedElement();
    ASSERT_TRUE(focused);
    ax.setCallTimeout(std::chrono::milliseconds(300));
    // A stopped process keeps its connections open but answers nothing, so only the call timeout
    // can end the requests below.
    ASSERT_EQ(::kill(app_->pid(), SIGSTOP), 0);
    // Each call walks or asks the stopped app several times; bounded, each ends well within this.
    const auto bound = std::chrono::seconds(2);
    // From here until SIGCONT the checks are EXPECT, not ASSERT: an early return would leave the
    // app stopped for the tests that follow.
    const auto timed = [&](const std::function<void()>& call) {
        const auto started = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - started;
    };
    EXPECT_LT(timed([&] { EXPECT_EQ(ax.value(focused), std::nullopt); }), bound);
    EXPECT_LT(timed([&] { EXPECT_EQ(ax.focusedWindow(app_->pid()), nullptr); }), bound);
    EXPECT_LT(timed([&] { EXPECT_FALSE(ax.replaceSelection(focused, "never typed")); }), bound);
    ::kill(app_->pid(), SIGCONT);
    // The accessibility layer is shared by the whole program, so the short timeout must not stay
    // in force.
    ax.setCallTimeout(AtspiAccessibility::defaultCallTimeout);
    // The app answers again, and so does the layer.
    EXPECT_TRUE(eventually([&] { return ax.value(focused).has_value(); }));
}

TEST_F(QtAppTest, EditMenuPasteTakesTheClipboard)
{
    show("main", AccessibleRole::text);
    auto mark = app_->mark();
    liveLayers().pasteboard->setText("pasted from the menu");
    // Presses the app's own menu item through accessibility, with no key chord involved.
    EXPECT_TRUE(MenuPaste::press(*liveLayers().accessibility, app_->pid()));
    EXPECT_TRUE(app_->waitForLine(
        [](const std::string& line) { return line.rfind("field:", 0) == 0 && line.find("pasted from the menu") != std::string::npos; },
        mark));
}

TEST_F(QtAppTest, KeystrokesTypeCharactersTheLayoutLacks)
{
    show("main", AccessibleRole::text);
    auto mark = app_->mark();
    // The whole string is looked for in one report, so a dropped, doubled or reordered character
    // fails the test.
    EXPECT_EQ(engine_->typeKeystrokes("Typed ünï €→"), AttemptOutcome::succeeded);
    EXPECT_TRUE(app_->waitForLine(
        [](const std::string& line) { return line.rfind("field:", 0) == 0 && line.find("Typed ünï €→") != std::string::npos; },
        mark))
        << app_->lines().back();
}

TEST_F(QtAppTest, PasswordFieldIsRefusedAsSecureInput)
{
    show("login", AccessibleRole::passwordText);
    auto& ax = *liveLayers().accessibility;
    EXPECT_TRUE(SecureInputProbe::isActive(ax));
    EXPECT_EQ(SecureInputProbe::secureInputOwnerName(ax, *liveLayers().workspace), "Insertion Test App");

    auto mark = app_->mark();
    // The refusal covers only the field: the text is still left on the clipboard for the user to
    // paste.
    EXPECT_EQ(engine_->insert("not for passwords", target()), InsertionOutcome::blockedBySecureInput());
    // A second pasteboard object reads the text back, instead of the one the engine wrote through.
    X11Pasteboard reader;
    EXPECT_EQ(reader.text(), "not for passwords") << "left on the clipboard";
    for (std::size_t i = mark; i < app_->lines().size(); ++i)
        EXPECT_NE(app_->lines()[i].rfind("password-length:", 0), 0u) << "the password field changed";
}

TEST_F(QtAppTest, WindowTextLeavesOutThePasswordField)
{
    show("login", AccessibleRole::passwordText);
    auto text = engine_->focusedWindowText(app_->pid());
    ASSERT_TRUE(text);
    // The label and the user name must be present, which shows that the window was really read;
    // otherwise the missing password would prove nothing.
    EXPECT_NE(text->find("Sign in to continue"), std::string::npos) << *text;
    EXPECT_NE(text->find("alice"), std::string::npos) << *text;
    EXPECT_EQ(text->find("s3cret-value"), std::string::npos) << *text;
}

// The window has 450 labels, row-000 to row-449, against a limit of 400 elements. The strict upper
// bound leaves room for visited elements that are not rows, and the lower one shows that the walk
// got well past the first few.
TEST_F(QtAppTest, WindowTextStopsAtFourHundredElements)
{
    show("long", std::nullopt);
    auto text = engine_->focusedWindowText(app_->pid());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("row-000"), std::string::npos);
    EXPECT_EQ(text->find("row-449"), std::string::npos) << "450 labels cannot all be visited";
    std::size_t rows = 0;
    for (auto at = text->find("row-"); at != std::string::npos; at = text->find("row-", at + 1))
        ++rows;
    EXPECT_GT(rows, 300u);
    EXPECT_LT(rows, 400u);
}

TEST_F(QtAppTest, TextStaysOnTheClipboardWhenNoRouteWorks)
{
    // A target that has quit: nothing can be brought forward, so nothing is typed or pasted.
    pid_t gone = fork();
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (gone == 0)
        _exit(0);
    // Reaping removes the process entry, so the ID no longer names even a zombie.
    waitpid(gone, nullptr, 0);
    show("main", AccessibleRole::text);
    auto mark = app_->mark();
    EXPECT_EQ(engine_->insert("only on the clipboard", TargetApp{"gone.app", "Gone", gone, std::nullopt}),
              InsertionOutcome::copiedOnly());
    X11Pasteboard reader;
    EXPECT_EQ(reader.text(), "only on the clipboard");
    // This wait is expected to run out, so its timeout is kept to 300 ms instead of the default 15
    // seconds.
    EXPECT_FALSE(app_->waitForLine([](const std::string& line) { return line.find("only on the clipboard") != std::string::npos; },
                                   mark, std::chrono::milliseconds(300)))
        << "the app in front must not receive it";
}

TEST(Clipboard, LargeTextsCrossInPieces)
{
    if (!desktopAvailable())
        GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
    std::string large;
    // Builds at least 307200 bytes. The line numbers make a lost, repeated or swapped piece
    // visible, and the multi-byte characters may fall across the border between two pieces.
    for (int i = 0; large.size() < 300 * 1024; ++i)
        large += "line " + std::to_string(i) + " — ünïcödé\n";
    // An X selection is served by its owner on request, so this object must stay alive while the
    // reader fetches the text.
    X11Pasteboard owner;
    owner.setText(large);
    X11Pasteboard reader;
    auto read = reader.text();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), large.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both texts in full.
    EXPECT_TRUE(*read == large);
}

TEST(Terminal, PastesWithTheTerminalChord)
{
    if (!desktopAvailable())
        GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
    auto received = scratchFolder() / "xterm-received.txt";
    // The test waits for this file to appear, so one left from an earlier run would end that wait
    // too soon.
    fs::remove(received);
    // Raw mode so cat sees the paste without a line end; xterm as it comes, without translations.
    auto command = "stty raw -echo; exec cat > '" + received.string() + "'";
    auto xterm = ChildProcess::start({"xterm", "-e", "sh", "-c", command});
    ASSERT_TRUE(xterm);
    // The shell creates the file only after stty has finished, so its existence means that the
    // terminal is already in raw mode.
    ASSERT_TRUE(eventually([&] { return fs::exists(received) && liveLayers().workspace->frontmostProcessID() == xterm->pid(); }))
        << "xterm did not come up in front";

    InsertionEngine engine(liveLayers());
    auto front = engine.frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleID, "debian-xterm");
    EXPECT_EQ(engine.insert("echo terminal-ok", front), InsertionOutcome::inserted(InsertionRoute::pasteSwap));
    // The match is exact, so an added line end or any stray character around the paste fails the
    // test.
    EXPECT_TRUE(eventually([&] { return readFile(received) == "echo terminal-ok"; })) << readFile(received);
}

} // namespace
} // namespace orvane

// Xlib's macros clash with GoogleTest's, so its headers come last and this test stays at the end.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvane {
namespace {

// Gives a bare window this process's ID and a class hint that names some other program. The
// workspace must still report the app's own ID and name, so the hint must not decide the result.
TEST(Workspace, RecognisesItsOwnWindowAsThisApp)
{
    if (!desktopAvailable())
        GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XClassHint hint{const_cast<char*>("whatever"), const_cast<char*>("Whatever")};
    XSetClassHint(display, window, &hint);
    // Xlib takes properties of format 32 as an array of long, even where long has 64 bits, so a
    // pid_t must not be passed here.
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    // Nothing else on this connection would send the buffered requests, and the window would never
    // appear to the workspace.
    XFlush(display);

    auto& workspace = *liveLayers().workspace;
    // The window manager handles mapping and activation in its own time, so each step is polled
    // before the next one relies on it.
    ASSERT_TRUE(eventually([&] { return workspace.hasWindow(getpid()); }));
    workspace.activate(getpid());
    ASSERT_TRUE(eventually([&] { return workspace.frontmostProcessID() == getpid(); }));
    auto front = workspace.frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->desktopID, "ai.zudavezovav.orvane");
    EXPECT_EQ(front->name, "Orvane Dazav");

    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

} // namespace
} // namespace orvane
