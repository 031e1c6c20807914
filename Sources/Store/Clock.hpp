#pragma once

// The injected clock: time as a duration since the clock's own epoch, and sleeps
// that a cancellation token interrupts at once. Features read it with
// dependency<Clock>() (a shared_ptr<Clock>). LiveClock counts on CLOCK_BOOTTIME,
// which keeps running while the machine is suspended (CLOCK_MONOTONIC where the
// kernel lacks it); TestClock (TestClock.hpp) moves only when a test advances it;
// ImmediateClock never waits.

#include "Store/Cancellation.hpp"
#include "Store/Dependencies.hpp"

#include <chrono>
#include <memory>
#include <mutex>

namespace orvane {

class Clock {
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;
    virtual Duration now() const = 0;
    // Answers false when the token was cancelled before the deadline; a passed deadline returns at once.
    virtual bool sleepUntil(Duration deadline, const CancellationToken& token) = 0;
    virtual bool sleep(Duration duration, const CancellationToken& token) { return sleepUntil(now() + duration, token); }
    bool sleep(Duration duration) { return sleep(duration, currentCancellation()); }
};

class LiveClock final : public Clock {
public:
    LiveClock();
    Duration now() const override;
    bool sleepUntil(Duration deadline, const CancellationToken& token) override;

private:
    int clockId_;
};

// Time jumps to each deadline; sleeping only checks the token.
class ImmediateClock final : public Clock {
public:
    explicit ImmediateClock(Duration start = Duration::zero()) : now_(start) {}
    Duration now() const override;
    bool sleepUntil(Duration deadline, const CancellationToken& token) override;

private:
    mutable std::mutex mutex_;
    Duration now_;
};

// Reports "Unimplemented: 'Clock.now'" / "'Clock.sleep'" and then behaves like ImmediateClock.
class UnimplementedClock final : public Clock {
public:
    using Clock::sleep;
    Duration now() const override;
    bool sleepUntil(Duration deadline, const CancellationToken& token) override;
    bool sleep(Duration duration, const CancellationToken& token) override;

private:
    ImmediateClock inner_;
};

template <>
struct DependencyKey<Clock> {
    using Value = std::shared_ptr<Clock>;
    static Value liveValue() { return std::make_shared<LiveClock>(); }
    static Value testValue() { return std::make_shared<UnimplementedClock>(); }
};

} // namespace orvane
