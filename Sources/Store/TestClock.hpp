#pragma once

// A clock for tests that moves only when the test says so. advance(by) walks
// time forward one deadline at a time, earliest first (ties in the order the
// sleeps began): it sets the time to the deadline, wakes that sleeper and waits
// until every pool task has settled again (finished, or blocked on this clock or
// another waiting primitive) before looking at the next deadline. Work started
// just before advance() is first allowed to reach its sleep, so a test reads as
// "send, advance, receive" without races. Cancelling a sleeper's token wakes it
// at once with false.

#include "Store/Clock.hpp"
#include "Store/WorkerPool.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

namespace orvane {

class TestClock final : public Clock {
public:
    explicit TestClock(Duration start = Duration::zero());

    Duration now() const override;
    bool sleepUntil(Duration deadline, const CancellationToken& token) override;

    void advance(Duration by);
    void advanceTo(Duration deadline);
    // Advances until no sleeper is left.
    void run();
    std::size_t sleeperCount() const;

    // How long advance() waits for woken work to settle before moving on anyway.
    static constexpr std::chrono::milliseconds settleTimeout{2000};

private:
    struct Sleeper {
        Duration deadline;
        std::uint64_t order;
        bool done = false;
        bool cancelled = false;
        detail::TaskTracker::Waiter waiter;
    };

    bool wakeNext(Duration limit);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Duration now_;
    std::uint64_t nextOrder_ = 0;
    std::list<Sleeper*> sleepers_;
};

} // namespace orvane
