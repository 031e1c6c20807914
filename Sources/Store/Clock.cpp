/*
 * Implements a real clock, one that jumps to each deadline, and one that reports each use before
 * passing it to an inner jumping clock. The real clock picks its time source once, at
 * construction, so its readings and timers share an epoch. Its sleep returns early where it can,
 * then arms the timer, registers for cancellation and polls, in that order.
 */
#include "Store/Clock.hpp"

#include "Store/IssueReporter.hpp"

#include "Base/FileDescriptor.hpp"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvane {
namespace {

int pickClock() {
    timespec probe{};
    return ::clock_gettime(CLOCK_BOOTTIME, &probe) == 0 ? CLOCK_BOOTTIME : CLOCK_MONOTONIC;
}

} // namespace

LiveClock::LiveClock() : clockId_(pickClock()) {}

Clock::Duration LiveClock::now() const {
    timespec time{};
    ::clock_gettime(clockId_, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// A timer descriptor on the clock and an event descriptor that cancellation
// writes, polled together: the sleep ends at the deadline or at once on cancel.
bool LiveClock::sleepUntil(Duration deadline, const CancellationToken& token) {
    if (token.isCancelled()) return false;
    // Also keeps a zero deadline away from the timer, where a zero value would disarm it and poll
    // would never see it fire.
    if (deadline <= now()) return true;
    FileDescriptor timer(::timerfd_create(clockId_, TFD_CLOEXEC));
    FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (timer.get() < 0 || wake.get() < 0) {
        // Out of descriptors: poll the deadline coarsely rather than fail the sleep.
        while (now() < deadline) {
            if (token.isCancelled()) return false;
            timespec pause{0, 1'000'000};
            ::nanosleep(&pause, nullptr);
        }
        return !token.isCancelled();
    }
    // A deadline of 2.5 s becomes tv_sec 2 and tv_nsec 500000000.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(seconds.count());
    spec.it_value.tv_nsec = static_cast<long>((deadline - seconds).count());
    ::timerfd_settime(timer.get(), TFD_TIMER_ABSTIME, &spec, nullptr);
    int wakeFd = wake.get();
    auto registration = token.onCancel([wakeFd] {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
    });
    pollfd fds[2] = {{timer.get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // Testing the token after registering catches a cancel that came since the first check, before
    // poll blocks without a timeout.
    while (!token.isCancelled()) {
        int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (fds[0].revents & POLLIN)) break;
        if (fds[1].revents & POLLIN) break;
    }
    // The callback holds only the descriptor's number, so it is unregistered while wake still owns
    // that number.
    registration.reset();
    return !token.isCancelled();
}

Clock::Duration ImmediateClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool ImmediateClock::sleepUntil(Duration deadline, const CancellationToken& token) {
    if (token.isCancelled()) return false;
    std::lock_guard lock(mutex_);
    // Time never runs back: at 5 s, a deadline of 3 s leaves 5 s.
    if (deadline > now_) now_ = deadline;
    return true;
}

Clock::Duration UnimplementedClock::now() const {
    reportIssue("Unimplemented: 'Clock.now'");
    return inner_.now();
}

bool UnimplementedClock::sleep(Duration duration, const CancellationToken& token) {
    reportIssue("Unimplemented: 'Clock.sleep'");
    // Reads the inner clock, since this class's own now() would report a second issue.
    return inner_.sleepUntil(inner_.now() + duration, token);
}

bool UnimplementedClock::sleepUntil(Duration deadline, const CancellationToken& token) {
    reportIssue("Unimplemented: 'Clock.sleep'");
    return inner_.sleepUntil(deadline, token);
}

} // namespace orvane
