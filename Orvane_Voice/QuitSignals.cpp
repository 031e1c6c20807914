#include "QuitSignals.hpp"

#include "DockPresence.hpp"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace orvane {

namespace {

// The signal handler can reach nothing but process-wide state: the pipe to the event loop and the
// last resort's semaphore.
int wakeFds[2] = {-1, -1};
sem_t lastResort;
volatile sig_atomic_t firstSignal = 0;

void onSignal(int signal)
{
    // Only async-signal-safe work here: one byte to the loop, one post to the last resort.
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFds[1], &byte, 1);
    if (firstSignal == 0) {
        firstSignal = signal;
        sem_post(&lastResort);
    }
}

// The clean path flushes the saves and quits; if the main loop is stuck, the process still ends some
// seconds after the signal, by that signal. Saves are atomic, so nothing half-written is left.
void armLastResort()
{
    if (sem_init(&lastResort, 0, 0) != 0) return;
    std::thread([] {
        while (sem_wait(&lastResort) != 0) {
        }
        std::this_thread::sleep_for(QuitSignals::lastResortDelay);
        const int signal = firstSignal;
        static const char message[] = "orvane-dazav: the app did not end after the signal; ending it now\n";
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

// A test of the last resort holds the main thread once a signal arrives, as a stuck loop would.
bool holdsMainThreadOnSignal()
{
    const char* hold = std::getenv("ORVANE_TEST_HOLD_MAIN_THREAD_ON_SIGNAL");
    return hold && *hold == '1';
}

} // namespace

void QuitSignals::install(DockPresence& presence)
{
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    armLastResort();
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&presence, hold = holdsMainThreadOnSignal()] {
        while (hold) ::pause();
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
