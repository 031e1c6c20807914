/*
 * Exercises the desktop shell: quit decisions, the updater's hooks, the dictation panel and the
 * tray menu. Tests that show a window or panel call app() first, because Qt needs its application
 * object before any widget exists. The tray tests need no widgets, as they compare plain values: a
 * menu item against its response, and app state against the menu's inputs. Work deferred to a
 * queue or the event loop is run explicitly, so its order can be checked.
 */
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

// Creates the application on first use and shares it afterwards, since a process may hold only
// one. It is never deleted. The arguments are static because QApplication keeps referring to argc
// and argv for its whole life.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "AppShellTests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        // Must be set before the constructor, which picks the platform plugin; offscreen needs no
        // display.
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
    // Each reason is tried alone, which shows that one is enough, and the empty set shows that
    // none means staying open.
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
    // A visible panel beside the window lets the test tell closing the main window from closing
    // everything on screen.
    RecordingHUDPresenter hud(true);
    window.show();
    hud.update(DictationFeature::Phase::listening(""), std::nullopt, false);
    // Without this check the later expectation of no visible main window could pass for a window
    // that was never counted.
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
    // Gives the presence its reason before termination is requested; without one the request would
    // be an ordinary quit, which keeps the app running.
    presence.noteSystemQuit();
    // The zero timer fires once exec is running. Asking directly here would come too early, as
    // quitting has no effect before the loop starts.
    QTimer::singleShot(0, [&presence] { presence.requestTermination(); });
    bool timedOut = false;
    // Ends a stuck loop after five seconds with code 1, so a failure shows up as a failed
    // expectation and not as a hang.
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

    // Runs work only when told to, which lets the test look at the state between the callback and
    // the installation.
    ManualMainQueue queue;
    DockPresence presence;
    UpdaterRelaunchObserver observer(presence);
    bool installed = false;
    // True tells the updater that the handler was taken over; the handler itself waits in the
    // queue. The pending flag is already set by then, so a quit in between would be let through.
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
    // Kept to compare with the longer partial, whose text must make the panel wider.
    const int narrow = hud.panel().width();
    hud.update(Phase::listening("hello there, this is a longer partial"), std::nullopt, false);
    EXPECT_GT(hud.panel().width(), narrow); // measured again on each change
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Allows one pixel because a centre in whole pixels is rounded when a width is even.
    EXPECT_NEAR(hud.panel().geometry().center().x(), screen.center().x(), 1);
    // QRect::bottom() is the last row inside, one less than the true edge, hence the + 1 on both
    // sides. With an available area of rows 0 to 599 the edge is 600, and the panel must end at
    // 504.
    EXPECT_EQ(hud.panel().geometry().bottom() + 1, screen.bottom() + 1 - 96);
    // A notice alone keeps the panel up while idle. Clearing it below hides the panel although the
    // last argument stays true.
    hud.update(Phase::idle(), "Copied to the clipboard.", true);
    EXPECT_TRUE(hud.panel().isVisible());
    hud.update(Phase::idle(), std::nullopt, true);
    EXPECT_FALSE(hud.panel().isVisible());
}

TEST(TrayPresenter, EachCommandOpensTheWindowSendsAsksTheUpdaterOrQuits)
{
    using C = MenuBarMenu::Command;
    const Uuid record = Uuid::random();
    // Sets just the kind and command, so the pane and record stay unset unless a test fills them
    // in.
    const auto item = [](C command) {
        MenuBarMenu::Item item;
        item.kind = MenuBarMenu::Item::Kind::button;
        item.command = command;
        return item;
    };
    // Two commands need a value with them. The table has each both with and without it, and
    // without it the expected response is empty.
    auto pane = item(C::openSettingsPane);
    pane.pane = MenuBarMenu::SettingsPane::microphone;
    auto copy = item(C::copyRecord);
    copy.record = record;
    struct Case {
        const char* name;
        MenuBarMenu::Item item;
        TrayResponse response;
    };
    const Case cases[] = {
        {"nothing", item(C::none), {}},
        {"start", item(C::startListening), {.action = AppFeature::StartListeningTapped{}}},
        {"stop", item(C::stopListening), {.action = AppFeature::StopListeningTapped{}}},
        {"request capture", item(C::requestCapture), {.action = AppFeature::RequestCaptureTapped{}}},
        {"settings pane", pane, {.action = AppFeature::OpenSettingsPaneTapped{MenuBarMenu::SettingsPane::microphone}}},
        {"settings pane without a pane", item(C::openSettingsPane), {}},
        {"copy", copy, {.action = AppFeature::History{HistoryFeature::CopyTapped{record}}}},
        {"copy without a record", item(C::copyRecord), {}},
        {"open the window", item(C::openMainWindow), {.opensMainWindow = true}},
        {"setup again", item(C::replayOnboarding), {.opensMainWindow = true, .action = AppFeature::ReplayOnboardingTapped{}}},
        {"set up permissions", item(C::setUpPermissions), {.action = AppFeature::SetUpPermissionsTapped{}}},
        {"updates", item(C::checkForUpdates), {.checksForUpdates = true}},
        {"feedback", item(C::sendFeedback),
         {.opensMainWindow = true, .action = AppFeature::Feedback{FeedbackFeature::SetShowing{true}}}},
        {"quit", item(C::quit), {.quits = true}},
    };
    // Compares whole responses, so an extra effect fails as surely as a missing one; the name
    // tells which row it was.
    for (const auto& c : cases) EXPECT_EQ(TrayPresenter::respond(c.item), c.response) << c.name;
}

TEST(TrayPresenter, TheMenuFollowsTheRootsStatusPermissionsAndNewestDictations)
{
    AppFeature::State state = AppFeature::initialState();
    // Capture is fully granted, so the missing accessibility permission alone must make the status
    // degraded.
    state.permissions.capture = {CaptureAuthorization::Status::granted, CaptureAuthorization::Status::granted};
    state.permissions.accessibilityTrusted = false;
    // Seven records are more than the menu lists. They are appended as 0 to 6, and the menu takes
    // them from the front: five entries, ending with "dictation 4".
    for (int i = 0; i < 7; ++i) {
        DictationRecord record;
        record.id = Uuid::random();
        record.text = "dictation " + std::to_string(i);
        state.history.records.append(record);
    }

    auto inputs = TrayPresenter::inputs(state, true);
    EXPECT_EQ(inputs.status, MenuBarMenu::Status::degraded);
    EXPECT_FALSE(inputs.dictationActive);
    EXPECT_TRUE(inputs.captureGranted);
    EXPECT_FALSE(inputs.accessibilityTrusted);
    EXPECT_EQ(inputs.permissionRows, MenuBarMenu::permissionRows(state.permissions.capture, false));
    EXPECT_TRUE(inputs.canCheckForUpdates);
    ASSERT_EQ(inputs.records.size(), MenuBarMenu::recentLimit);
    EXPECT_EQ(inputs.records.front().id, state.history.records[0].id);
    EXPECT_EQ(inputs.records.back().text, "dictation 4");

    // With the last permission in place the status returns to idle and no permission rows remain.
    state.permissions.accessibilityTrusted = true;
    inputs = TrayPresenter::inputs(state, false);
    EXPECT_EQ(inputs.status, MenuBarMenu::Status::idle);
    EXPECT_TRUE(inputs.permissionRows.empty());
    EXPECT_FALSE(inputs.canCheckForUpdates);

    // Only the phase changes here, so both new values must come from it.
    state.dictation.phase = DictationFeature::Phase::listening("");
    inputs = TrayPresenter::inputs(state, false);
    EXPECT_EQ(inputs.status, MenuBarMenu::Status::listening);
    EXPECT_TRUE(inputs.dictationActive);
}

} // namespace
} // namespace orvane
