#include "DesktopSession.hpp"
#include "DockPresence.hpp"
#include "RecordingHUDPresenter.hpp"
#include "TrayPresenter.hpp"
#include "SoftwareUpdate.hpp"
#include "OrvaneCore/UI/Window/MainWindow.hpp"
#include "Store/MainQueue.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "AppShellTests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

TEST(DockPresence, OnlyAnExplicitSystemOrUpdateQuitEndsTheApp)
{
    struct Case {
        QuitReasons reasons;
        TerminationReply reply;
    };
    const Case cases[] = {
        {{}, TerminationReply::cancel},
        {{.quitRequested = true}, TerminationReply::terminateNow},
        {{.systemQuit = true}, TerminationReply::terminateNow},
        {{.updateRelaunchPending = true}, TerminationReply::terminateNow},
        {{.updateSessionInProgress = true}, TerminationReply::terminateNow},
    };
    for (const auto& c : cases) EXPECT_EQ(DockPresence::terminationReply(c.reasons), c.reply);
}

TEST(DockPresence, AnOrdinaryQuitClosesTheMainWindowAndKeepsRunning)
{
    app();
    MainWindow window;
    RecordingHUDPresenter hud(true);
    window.show();
    hud.update(DictationFeature::Phase::listening(""), std::nullopt, false);
    ASSERT_TRUE(DockPresence::hasVisibleMainWindow());

    DockPresence presence;
    presence.requestTermination(); // Ctrl+Q with no reason to quit
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(DockPresence::hasVisibleMainWindow());
    EXPECT_TRUE(hud.panel().isVisible()); // panels are not main windows
}

// The session ends while the window only minimises on close (no tray): the loop still ends.
TEST(DockPresence, TheSessionsQuitEndsTheLoopEvenWhenTheWindowOnlyMinimisesOnClose)
{
    app();
    MainWindow window;
    window.setMinimisesOnClose(true);
    window.show();
    DockPresence presence;
    presence.noteSystemQuit();
    QTimer::singleShot(0, [&presence] { presence.requestTermination(); });
    bool timedOut = false;
    QTimer::singleShot(5000, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

TEST(SoftwareUpdate, TheDistributionsUpdaterIsInertButItsHooksLetTheQuitThrough)
{
    const auto updater = Updater::inert();
    EXPECT_FALSE(UpdaterViewModel(updater).canCheckForUpdates);
    EXPECT_FALSE(updater.sessionInProgress());

    ManualMainQueue queue;
    DockPresence presence;
    UpdaterRelaunchObserver observer(presence);
    bool installed = false;
    EXPECT_TRUE(observer.willInstallUpdateOnQuit([&] { installed = true; }, queue));
    EXPECT_FALSE(installed); // never inside the callback
    EXPECT_TRUE(presence.isUpdateRelaunchPending());
    queue.runUntilIdle();
    EXPECT_TRUE(installed);
}

TEST(RecordingHUDPresenter, ShowsWhileDictatingOrANoticeIsUp)
{
    app();
    RecordingHUDPresenter hud(true);
    using Phase = DictationFeature::Phase;
    hud.update(Phase::idle(), std::nullopt, false);
    EXPECT_FALSE(hud.panel().isVisible());
    hud.update(Phase::listening("hello"), std::nullopt, false);
    EXPECT_TRUE(hud.panel().isVisible());
    const int narrow = hud.panel().width();
    hud.update(Phase::listening("hello there, this is a longer partial"), std::nullopt, false);
    EXPECT_GT(hud.panel().width(), narrow); // measured again on each change
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(hud.panel().geometry().center().x(), screen.center().x(), 1);
    EXPECT_EQ(hud.panel().geometry().bottom() + 1, screen.bottom() + 1 - 96);
    hud.update(Phase::idle(), "Copied to the clipboard.", true);
    EXPECT_TRUE(hud.panel().isVisible());
    hud.update(Phase::idle(), std::nullopt, true);
    EXPECT_FALSE(hud.panel().isVisible());
}

TEST(DesktopSession, OnlyALoneAltKeyHeldForDictationIsMaskedFromTheMenuBar)
{
    struct Case {
        const char* name;
        HotkeyBinding binding;
        bool masked;
    };
    const Case cases[] = {
        {"right Alt held", HotkeyBinding::rightOptionHold, true},
        {"left Alt held", {58, HotkeyModifiers::none, HotkeyActivation::hold}, true},
        {"right Alt toggled", {61, HotkeyModifiers::none, HotkeyActivation::toggle}, false},
        {"Alt+Space", HotkeyBinding::optionSpaceToggle, false},
        {"Fn held", HotkeyBinding::fnHold, false},
        {"Ctrl with right Alt", {61, HotkeyModifiers::control, HotkeyActivation::hold}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopSession::masksMenuKey(c.binding), c.masked) << c.name;
}

} // namespace
} // namespace orvane
