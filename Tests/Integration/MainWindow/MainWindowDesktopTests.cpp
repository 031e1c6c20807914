// The main window on a real X server: the tray menu opens it, real clicks move through every page, and a
// snippet typed into the composer lands in the text-rules file of a private data folder.

#include "AppDesktop.hpp"
#include "OrvaneCore/Presentation/MenuBarMenu.hpp"
#include "OrvaneCore/UI/Kit/KitButton.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Menu/TrayMenu.hpp"
#include "OrvaneCore/UI/Pages/MainWindowView.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Window/MainWindow.hpp"
#include "Store/MainQueue.hpp"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Section = MainWindowPages::Section;

// Real input through XTest, as a mouse and a keyboard would give it.
class Input {
public:
    Input();
    ~Input();
    bool ready() const { return display_ != nullptr; }
    void click(QPoint global);
    void type(const std::string& text);
    void key(const char* keysym);

private:
    // Held as void* because Xlib's headers come only after the tests; the definitions at the end
    // cast it back to Display*.
    void* display_ = nullptr;
};

// A file that doesn't exist yet reads as an empty string, so a wait can poll it before the first
// save.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

class MainWindowDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a display no QApplication is made, as its X11 platform could not start; SetUp()
        // then skips each test.
        if (!std::getenv("DISPLAY"))
            return;
        // A private home, before any store resolves its file.
        home_ = testing::PrivateHome::make().release();
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "MainWindowDesktopTests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        kit::installStyle();
    }

    static void TearDownTestSuite()
    {
        delete home_;
        home_ = nullptr;
    }

    void SetUp() override
    {
        // The fixture's members are built before SetUp() runs, so the input's connection has
        // already been tried here.
        if (!std::getenv("DISPLAY") || !input.ready())
            GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        ASSERT_NE(home_, nullptr);
    }

    // Runs the store's queue and Qt's events until the condition holds.
    bool until(const std::function<bool()>& condition)
    {
        // Each look first needs the queue and Qt's events to move on this same thread, so a click
        // or key shows its effect only inside such a wait.
        return testing::eventually(condition, 5s, [this] {
            queue->runUntilIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        });
    }

    // XTest moves the pointer in screen coordinates, so the centre is mapped at the moment of the
    // call, after the window has been placed.
    static QPoint centre(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    static inline testing::PrivateHome* home_ = nullptr;
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    Input input;
};

TEST_F(MainWindowDesktop, OpensFromTheTrayMenuVisitsEveryPageAndSavesASnippet)
{
    // Declared before the window, so it is destroyed after the window and the pages in it.
    Store<AppFeature> store(AppFeature::initialState(), queue);
    MainWindow window;
    auto* view = new MainWindowView(store);
    window.setPages(view);
    window.resize(1120, 760);

    TrayMenu menu;
    MenuBarMenu::Inputs inputs;
    menu.setItems(MenuBarMenu::items(inputs));
    // Nothing else in the test shows the window, so its becoming visible proves that the click on
    // the menu item came through.
    menu.onChosen([&](const MenuBarMenu::Item& item) {
        if (item.command == MenuBarMenu::Command::openMainWindow)
            window.bringForward();
    });
    QAction* open = nullptr;
    for (QAction* action : menu.actions())
        if (action->text().startsWith("Open Orvane Dazav"))
            open = action;
    ASSERT_NE(open, nullptr);
    // popup() returns at once, where exec() would block in its own event loop and the click below
    // would never be sent.
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(until([&] { return menu.isVisible(); }));
    input.click(menu.mapToGlobal(menu.actionGeometry(open).center()));
    ASSERT_TRUE(until([&] { return window.isVisible() && view->isVisible(); })) << "the menu never opened the window";
    // The window manager has placed the window once it hands it the focus; clicks land where it stands.
    ASSERT_TRUE(until([&] { return window.windowHandle() && window.windowHandle()->isExposed() && window.isActiveWindow(); }));

    for (const auto& entry : MainWindowPages::sections()) {
        input.click(centre(view->sidebarButton(entry.section)));
        ASSERT_TRUE(until([&] { return view->section() == entry.section; })) << entry.rawValue;
        // Checked on every page, so the flag must be set on the scratchpad and be cleared again
        // when the next page opens.
        EXPECT_EQ(store.state().scratchpad.isFocused, entry.section == Section::scratchpad) << entry.rawValue;
    }
    input.click(centre(view->sidebarButton(Section::snippets)));
    ASSERT_TRUE(until([&] { return view->section() == Section::snippets; }));

    // Filled in by the condition below, which searches the page anew at each look, as the button
    // may appear only after the section changes.
    KitButton* first = nullptr;
    ASSERT_TRUE(until([&] {
        for (auto* button : view->page()->findChildren<KitButton*>())
            if (button->text() == "Add your first" && button->isVisible())
                first = button;
        return first != nullptr;
    }));
    input.click(centre(first));
    QWidget* composer = nullptr;
    ASSERT_TRUE(until([&] {
        composer = window.findChild<QWidget*>("ruleComposer");
        return composer && composer->isVisible() && composer->findChild<QLineEdit*>()->hasFocus();
    })) << "the composer never took the keyboard";
    // The three inputs go out without a wait between them: the X server keeps their order, and the
    // line edit already has the focus. Tab then moves on to the multi-line field.
    input.type("sig");
    input.key("Tab");
    input.type("Best regards");
    ASSERT_TRUE(until([&] { return composer->findChild<QPlainTextEdit*>()->toPlainText() == "Best regards"; }));
    input.key("Return");

    const fs::path file = home_->product() / "text-rules.json";
    ASSERT_TRUE(until([&] { return readFile(file).find("Best regards") != std::string::npos; }))
        << "text-rules.json: " << readFile(file);
    // The quotes are part of the search, so only the complete string matches: "signature" would
    // not pass for "sig".
    EXPECT_NE(readFile(file).find("\"sig\""), std::string::npos);
    ASSERT_TRUE(until([&] { return view->page()->findChildren<KitButton*>().size() >= 1; }));
    view->refreshNow();
    // Saving an image doesn't create missing folders, so the folder is made first.
    QDir().mkpath(ORVANE_ARTEFACT_DIR);
    window.grab().toImage().save(QString(ORVANE_ARTEFACT_DIR) + "/main-window-desktop-snippets.png");
    EXPECT_EQ(store.state().textRules.rulesOfKind(TextRule::Kind::snippet).size(), 1u);
}

} // namespace
} // namespace orvane

// Xlib's macros clash with GoogleTest's, so its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane {
namespace {

Input::Input() { display_ = XOpenDisplay(nullptr); }

Input::~Input()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

void Input::click(QPoint global)
{
    auto* display = static_cast<Display*>(display_);
    // Screen -1 means the one the pointer is on. The move comes first because the button events
    // carry no position of their own.
    XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Sends the requests without waiting for the server to handle them; the caller waits for the
    // visible effect instead.
    XFlush(display);
}

void Input::key(const char* keysym)
{
    auto* display = static_cast<Display*>(display_);
    // Takes X's own key names, such as "Tab" or "Return", in their exact case. The key code names
    // a physical key, so Shift has to be sent separately.
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void Input::type(const std::string& text)
{
    // Handles letters, digits and spaces, whose key names are the character itself or "space".
    // Punctuation has names of its own, such as "period", and would need a mapping here.
    for (const char c : text) {
        const std::string name = c == ' ' ? "space" : std::string(1, c);
        const bool upper = c >= 'A' && c <= 'Z';
        auto* display = static_cast<Display*>(display_);
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        if (upper)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        // A capital is typed as its small letter with Shift held: 'B' gives Shift down, "b" down
        // and up, Shift up. The temporary string lives until key() returns.
        key(upper ? std::string(1, static_cast<char>(c - 'A' + 'a')).c_str() : name.c_str());
        if (upper)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XFlush(display);
    }
}

} // namespace
} // namespace orvane
