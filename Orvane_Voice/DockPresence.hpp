#pragma once

// Whether the app shows in the taskbar, and when a request to quit is obeyed. X11 has no Dock:
// "regular" means the main window shows in the taskbar, "accessory" means nothing does. Closing
// windows never quits; only the tray's quit item, the single-instance exit, the session ending
// (log out, shut down, SIGTERM) or the software-update machinery does. The app makes one and hands
// it to whatever may ask to quit. Main thread only.

#include <functional>

class QWidget;

namespace orvane {

enum class TerminationReply { terminateNow, cancel };

struct QuitReasons {
    bool quitRequested = false;
    bool systemQuit = false;
    bool updateRelaunchPending = false;
    bool updateSessionInProgress = false;
};

class DockPresence {
public:
    // updateSessionInProgress answers whether a software-update session runs (the updater's).
    explicit DockPresence(std::function<bool()> updateSessionInProgress = {});

    // The tested order: an explicit quit, the session ending, an update relaunch, an update session.
    static TerminationReply terminationReply(const QuitReasons& reasons);

    // Shows the main window in the taskbar and brings it forward.
    static void showInDock(QWidget* mainWindow);
    // With no main window visible nothing shows in the taskbar any more; panels never count.
    static void hideFromDockIfIdle();
    static bool hasVisibleMainWindow();

    // The tray's quit item and the second copy's exit.
    void quit();
    // The session manager or a signal says the session ends (log out, restart, shut down).
    void noteSystemQuit();
    // The updater is about to relaunch or install: the next quit is the update's.
    void noteUpdateRelaunch();
    bool isUpdateRelaunchPending() const;

    // A request to quit from anywhere (Ctrl+Q, a signal, the session): quits when the reasons
    // allow it, else closes every visible main window and keeps running in the tray.
    void requestTermination();

private:
    std::function<bool()> updateSessionInProgress_;
    bool quitRequested_ = false;
    bool systemQuit_ = false;
    bool updateRelaunchPending_ = false;
};

} // namespace orvane
