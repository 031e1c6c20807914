// The dictate button and the hint on a real X server with a window manager: they never take the focus from
// the window in front, the button clicks and drags under real pointer events, and its place survives a
// relaunch through the settings file.

#include "Support/Eventually.hpp"
#include "Support/FakeDictateButtonRoot.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Clients/JsonFileStore.hpp"
#include "OrvaneCore/UI/DictateButton/DesktopDictateButton.hpp"
#include "OrvaneCore/UI/DictateButton/DictateButtonView.hpp"
#include "OrvaneCore/UI/Kit/FloatingPanel.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintView.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintWindow.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace orvane {
namespace {

using Phase = DictationFeature::Phase;

// Pumps Qt's events until the condition holds; a safety limit only, never a timing under test.
bool eventually(const std::function<bool()>& condition)
{
    // No event loop runs in these tests, so Qt sees exposures, moves and clicks only while this
    // callback pumps its queue between checks of the condition.
    return testing::eventually(condition, std::chrono::seconds(5),
                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

// For moments with no condition to wait on, such as proving that the focus did not move. Each
// round ends early once no events are pending, so the default costs at most about 100 ms.
void settle(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A second connection of our own, for the pointer and for reading what the window manager sees.
class X {
public:
    X() : display_(XOpenDisplay(nullptr)) {}
    ~X()
    {
        // The fixture builds this object before SetUp can skip, so the destructor also runs when
        // no display was opened, and XCloseDisplay must not be given null.
        if (display_)
            XCloseDisplay(display_);
    }
    Display* display() const { return display_; }

    void moveTo(QPoint p)
    {
        // Screen -1 means the screen the pointer is already on. XSync then waits until the server
        // has handled the request, and settle lets Qt read the resulting events from its own
        // connection.
        XTestFakeMotionEvent(display_, -1, p.x(), p.y(), CurrentTime);
        XSync(display_, False);
        settle(3);
    }
    void button(bool press)
    {
        XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
        XSync(display_, False);
        settle(3);
    }
    void click(QPoint p)
    {
        moveTo(p);
        button(true);
        button(false);
    }
    Window activeWindow() const
    {
        // The window manager keeps this property on the root window, so the answer is its view of
        // the focus and not Qt's. A missing property reads as None.
        const auto value = cardinal(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return value ? static_cast<Window>(*value) : None;
    }
    // Reads one 32-bit item of the given type, which need not be a cardinal. Xlib hands such items
    // back as longs, hence the cast below, and may return a buffer even with no items, so that
    // path frees it too.
    std::optional<unsigned long> cardinal(Window w, const char* name, Atom type = XA_CARDINAL) const
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 1, False, type, &actual, &format,
                               &count, &after, &data) != Success || !data || count == 0) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        const unsigned long value = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
        return value;
    }
    bool acceptsInput(Window w) const
    {
        XWMHints* hints = XGetWMHints(display_, w);
        // Only an explicit input hint of False counts as refusing the keyboard. A window with no
        // hints, or with the input flag unset, is taken to accept it.
        const bool input = !hints || !(hints->flags & InputHint) || hints->input;
        if (hints)
            XFree(hints);
        return input;
    }

private:
    Display* display_;
};

using FakeRoot = testing::FakeDictateButtonRoot;

class FloatingPanelsDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a display the xcb platform cannot start, so no application is made and SetUp
        // skips each test before it creates a widget.
        if (!std::getenv("DISPLAY"))
            return;
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        // The platform variable has to be set before the constructor, which picks the plugin.
        static int argc = 1;
        static char name[] = "FloatingPanelsDesktopTests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QApplication(argc, argv);
    }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !x.display())
            GTEST_SKIP() << "needs the private desktop";
        // The window the user is typing in.
        target = std::make_unique<QLineEdit>();
        target->setWindowTitle("Target");
        target->resize(400, 80);
        target->move(100, 100);
        target->show();
        target->activateWindow();
        // Later checks compare the active window with this one, so the window manager must have
        // granted it the focus before a panel appears.
        ASSERT_TRUE(eventually([&] { return x.activeWindow() == static_cast<Window>(target->winId()); }));
    }

    Window targetWindow() const { return static_cast<Window>(target->winId()); }

    X x;
    std::unique_ptr<QLineEdit> target;
};

// What the desktop shows around a point, saved beside the other screenshots.
void saveScreen(const QString& name, const QRect& area)
{
    settle();
    const QString folder = QStringLiteral(ORVANE_ARTEFACT_DIR);
    std::filesystem::create_directories(folder.toStdString());
    // Window 0 grabs the screen itself, so the picture also holds whatever lies around and behind
    // the panel.
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(folder + "/" + name);
}

QPoint discCentre(const DictateButtonView* view)
{
    return view->mapToGlobal(view->discRect().center().toPoint());
}

TEST_F(FloatingPanelsDesktop, ButtonClicksWithoutTakingTheFocusAndIsOnEveryDesktop)
{
    // Declared before the button, so it is destroyed after it and outlasts any call the button
    // makes.
    FakeRoot fake;
    DesktopDictateButton button(fake.root());
    DictateButtonView* view = button.window()->view();
    ASSERT_TRUE(eventually([&] { return view->isVisible() && view->windowHandle()->isExposed(); }));
    const Window id = static_cast<Window>(view->winId());
    EXPECT_FALSE(x.acceptsInput(id));
    // All desktops: 0xFFFFFFFF on the wire, which Xlib hands back in a long.
    EXPECT_EQ(x.cardinal(id, "_NET_WM_DESKTOP").value_or(0) & 0xFFFFFFFFul, 0xFFFFFFFFul);

    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(eventually([&] {
        // QRect::right() is the last pixel inside, hence the + 1. On a 1920x1080 area with nothing
        // reserved, the centre is expected at 1919 + 1 - 24 - 28 = 1868 and 1079 + 1 - 52 = 1028.
        return discCentre(view) == QPoint(visible.right() + 1 - 24 - 28, visible.bottom() + 1 - 24 - 28);
    })) << discCentre(view).x() << "," << discCentre(view).y();

    x.click(discCentre(view));
    ASSERT_TRUE(eventually([&] { return fake.sent.size() == 1; }));
    EXPECT_EQ(fake.sent[0], "start");
    // The test plays the app's part here: it sets the listening phase itself and refreshes the
    // button, so the same click now has to send a stop.
    fake.phase = Phase::listening("");
    button.refresh();
    x.click(discCentre(view));
    ASSERT_TRUE(eventually([&] { return fake.sent.size() == 2; }));
    EXPECT_EQ(fake.sent[1], "stop");
    settle();
    // The app that was in front stays in front, so the dictation goes there.
    EXPECT_EQ(x.activeWindow(), targetWindow());
    // The area reaches 50 px right of the centre and 30 px below it, which stays on the screen
    // because the centre is 52 px from both edges.
    saveScreen("desktop-dictate-button.png", QRect(discCentre(view) - QPoint(150, 100), QSize(200, 130)));
}

TEST_F(FloatingPanelsDesktop, ButtonSurvivesADragAndComesBackThereAfterARelaunch)
{
    const std::filesystem::path folder = std::filesystem::path(std::getenv("ORVANE_PRIVATE_DESKTOP")
                                                                   ? std::getenv("ORVANE_PRIVATE_DESKTOP")
                                                                   : "/tmp") /
                                         "floating-panels";
    std::filesystem::create_directories(folder);
    const auto file = folder / "settings.json";
    // A file left by an earlier run could hold an old place, and the final check must read only
    // what this run saved.
    std::filesystem::remove(file);
    JsonFileStore store(file);

    FakeRoot fake;
    fake.save = [&](const OrvaneSettings& s) { store.save(toJson(s)); };
    // Kept outside the block, whose end destroys the first button, so only the relaunched one
    // exists when the places are compared.
    QPoint dropped;
    {
        DesktopDictateButton button(fake.root());
        DictateButtonView* view = button.window()->view();
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint start(visible.right() + 1 - 24 - 28, visible.bottom() + 1 - 24 - 28);
        ASSERT_TRUE(eventually([&] { return view->windowHandle()->isExposed() && discCentre(view) == start; }));
        settle();
        // Drag it up and far off the left edge of the screen: it follows, then snaps back inside.
        x.moveTo(start + QPoint(1, 1));
        // Going one pixel off and back gives a real motion even when the pointer already rests on
        // this spot.
        x.moveTo(start);
        x.button(true);
        ASSERT_TRUE(eventually([&] { return view->isDown(); })) << "the press reaches the button";
        // Twelve steps ask for 1800 px left and 300 px up in all. On a screen 1280 wide that runs
        // from x = 1228 to -572, and the server holds the pointer at the edge.
        for (int step = 1; step <= 12; ++step)
            x.moveTo(start - QPoint(step * 150, step * 25));
        // Measured with the button still held, to show that the window follows during the drag.
        // The 500 px bound is loose because the window may trail the pointer.
        const QPoint mid = discCentre(view);
        EXPECT_LT(mid.x(), start.x() - 500) << "dragged " << view->dragged() << " sent " << fake.sent.size();
        x.button(false);
        ASSERT_TRUE(eventually([&] { return !fake.sent.empty(); }));
        settle();
        // The whole list is compared, so a release that also counted as a click would fail here
        // with an extra action.
        EXPECT_EQ(fake.sent, std::vector<std::string>{"moved"});
        ASSERT_TRUE(eventually([&] { return discCentre(view).x() == visible.left() + 28; }))
            << discCentre(view).x();
        dropped = discCentre(view);
        // The saved origin is the left edge and not the disc's centre: with the area starting at
        // 0, the origin is 0 while the centre is at 28.
        EXPECT_EQ(fake.settings.dictateButtonPlacement.origin->x, visible.left());
        EXPECT_EQ(x.activeWindow(), targetWindow());
    }
    // The second store below reads the same file, so the write has to be complete first.
    store.waitUntilWritten();

    // A relaunch reads the settings file and shows the button where it was dropped.
    JsonFileStore reread(file);
    const auto saved = reread.load<OrvaneSettings>();
    ASSERT_TRUE(saved);
    FakeRoot relaunched;
    // Set before the button is made, so that it starts from the saved place as it would at launch.
    relaunched.settings = *saved;
    DesktopDictateButton again(relaunched.root());
    DictateButtonView* view = again.window()->view();
    ASSERT_TRUE(eventually([&] { return view->windowHandle()->isExposed(); }));
    EXPECT_TRUE(eventually([&] { return discCentre(view) == dropped; }))
        << discCentre(view).x() << "," << discCentre(view).y() << " vs " << dropped.x() << "," << dropped.y();
}

TEST_F(FloatingPanelsDesktop, HintShowsWithoutFocusAndGotItCloses)
{
    // The first callback reports this flag and the second clears it, so the hint's state hangs on
    // what the test holds and each dismissal is counted.
    bool flag = true;
    int dismissals = 0;
    auto hint = makeDesktopMenuBarHint({[&] { return flag; },
                                        [&] {
                                            ++dismissals;
                                            flag = false;
                                        }},
                                       {});
    ASSERT_TRUE(hint->isShown());
    MenuBarHintWindow* window = nullptr;
    // The hint is held through an object that is not the window itself, so the window is found
    // among Qt's top-level widgets by type and visibility.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* candidate = dynamic_cast<MenuBarHintWindow*>(w); candidate && candidate->isVisible())
            window = candidate;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return window->windowHandle()->isExposed(); }));
    EXPECT_FALSE(x.acceptsInput(static_cast<Window>(window->winId())));
    settle();
    EXPECT_EQ(x.activeWindow(), targetWindow());
    saveScreen("desktop-menu-bar-hint.png", window->geometry().adjusted(-40, -20, 40, 40));

    QAbstractButton* gotIt = window->bubble()->gotIt();
    x.click(gotIt->mapToGlobal(gotIt->rect().center()));
    ASSERT_TRUE(eventually([&] { return dismissals == 1; }));
    // The dismissal callback only clears the flag; this call makes the hint act on the new value
    // before the check.
    hint->update();
    EXPECT_FALSE(hint->isShown());
    EXPECT_EQ(x.activeWindow(), targetWindow());
}

} // namespace
} // namespace orvane
