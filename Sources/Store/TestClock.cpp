#include "Store/TestClock.hpp"

#include "Store/WorkerPool.hpp"

#include <algorithm>

namespace orvane {

using detail::TaskTracker;

TestClock::TestClock(Duration start) : now_(start) {}

Clock::Duration TestClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool TestClock::sleepUntil(Duration deadline, const CancellationToken& token) {
    std::unique_lock lock(mutex_);
    if (token.isCancelled()) return false;
    if (deadline <= now_) return true;
    Sleeper sleeper{deadline, nextOrder_++, false, false, {}};
    sleepers_.push_back(&sleeper);
    lock.unlock();
    // Hooked up before the sleeper counts as settled, so a test that saw it settle can cancel it.
    auto registration = token.onCancel([this, &sleeper] {
        std::lock_guard cancelLock(mutex_);
        if (sleeper.done) return;
        sleeper.done = true;
        sleeper.cancelled = true;
        sleepers_.remove(&sleeper);
        sleeper.waiter.resume();
        changed_.notify_all();
    });
    lock.lock();
    if (!sleeper.done) {
        sleeper.waiter.begin();
        changed_.wait(lock, [&] { return sleeper.done; });
        sleeper.waiter.resume();
    }
    bool cancelled = sleeper.cancelled;
    lock.unlock();
    registration.reset();
    return !cancelled;
}

bool TestClock::wakeNext(Duration limit) {
    std::lock_guard lock(mutex_);
    auto next = std::min_element(sleepers_.begin(), sleepers_.end(), [](const Sleeper* a, const Sleeper* b) {
        return a->deadline != b->deadline ? a->deadline < b->deadline : a->order < b->order;
    });
    if (next == sleepers_.end() || (*next)->deadline > limit) {
        // Moved under the same lock that found nothing more to wake: a sleep that starts after this
        // sees its deadline passed, and one that started before was found.
        now_ = std::max(now_, limit);
        return false;
    }
    Sleeper* sleeper = *next;
    sleepers_.erase(next);
    now_ = std::max(now_, sleeper->deadline);
    sleeper->done = true;
    // Counted busy before it runs, so the settle wait below cannot miss it.
    sleeper->waiter.resume();
    changed_.notify_all();
    return true;
}

void TestClock::advanceTo(Duration deadline) {
    TaskTracker::waitUntilQuiescent(settleTimeout);
    while (wakeNext(deadline)) TaskTracker::waitUntilQuiescent(settleTimeout);
}

void TestClock::advance(Duration by) { advanceTo(now() + by); }

void TestClock::run() {
    TaskTracker::waitUntilQuiescent(settleTimeout);
    for (;;) {
        Duration last;
        {
            std::lock_guard lock(mutex_);
            if (sleepers_.empty()) return;
            last = (*std::max_element(sleepers_.begin(), sleepers_.end(), [](const Sleeper* a, const Sleeper* b) {
                       return a->deadline < b->deadline;
                   }))->deadline;
        }
        advanceTo(last);
    }
}

std::size_t TestClock::sleeperCount() const {
    std::lock_guard lock(mutex_);
    return sleepers_.size();
}

} // namespace orvane
