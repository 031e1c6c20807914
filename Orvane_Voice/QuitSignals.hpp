#pragma once

// The session ending reaches the app as a quit reason: SIGTERM (shut down, logind, a service
// manager), SIGINT and SIGHUP (its terminal closed), and the session manager asking to save before
// log out. Each marks the quit as the system's and asks to terminate, which then goes ahead.

namespace orvane {

class DockPresence;

struct QuitSignals {
    QuitSignals() = delete;

    // Once, on the GUI thread, after the application object exists; presence must outlive the
    // application's event loop. The signals are the process's, so there is one installation.
    static void install(DockPresence& presence);
};

} // namespace orvane
