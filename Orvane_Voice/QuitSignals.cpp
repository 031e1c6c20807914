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

int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    // Only async-signal-safe work here: one byte to the loop.
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFds[1], &byte, 1);
}

} // namespace

void QuitSignals::install()
{
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[16];
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        DockPresence::noteSystemQuit();
        DockPresence::requestTermination();
    });
    struct sigaction action{};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);

    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager&) {
        DockPresence::noteSystemQuit();
    });
}

} // namespace orvane
