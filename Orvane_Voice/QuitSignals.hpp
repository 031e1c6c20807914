#pragma once

// The session ending reaches the app as a quit reason: SIGTERM (shut down, logind, a service
// manager), SIGINT and SIGHUP (its terminal closed), and the session manager asking to save before
// log out. Each marks the quit as the system's and asks to terminate, which then goes ahead. If the
// app has not ended `lastResortDelay` after the first signal, whatever holds its main thread, the
// signal ends the process.

#include <chrono>

namespace orvane {

class DockPresence;

struct QuitSignals {
    QuitSignals() = delete;

    static constexpr std::chrono::seconds lastResortDelay{4};

    // Once, on the GUI thread, after the application object exists; presence must outlive the
    // application's event loop. The signals are the process's, so there is one installation.
    static void install(DockPresence& presence);
};

} // namespace orvane
