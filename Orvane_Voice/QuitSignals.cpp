#include "QuitSignals.hpp"

#include "DockPresence.hpp"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orvane {

namespace {

// The signal handler can reach nothing but process-wide state: the pipe to the event loop.
int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    // Only async-signal-safe work here: one byte to the loop.
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFds[1], &byte, 1);
}

} // namespace

void QuitSignals::install(DockPresence& presence)
{
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&presence] {
        char buffer[16];
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        presence.noteSystemQuit();
        presence.requestTermination();
    });
    struct sigaction action{};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);

    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qApp, [&presence](QSessionManager&) {
        presence.noteSystemQuit();
    });
}

} // namespace orvane
