#pragma once

// Waits for work done elsewhere (a worker, another process, the X server, the sound server): looks at a
// condition until it holds or a deadline passes. The deadline only ends a failing test; it never times
// what is tested.

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace orvane::testing {

// `between` runs between two looks, for a condition that needs a loop of the test thread run (Qt's
// events, a main queue). The test thread then pauses a millisecond, longer while the condition is slow
// to come, so a poll never spins on a loaded machine.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds deadline = std::chrono::seconds(15),
                       const std::function<void()>& between = {})
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        if (between) between();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
}

// The condition holds for `hold` without a break, before the deadline: a state that settles only after
// passing through once (a focus, a window in front). `broken` runs at each look that finds it not holding.
inline bool holdsFor(const std::function<bool()>& condition, std::chrono::milliseconds hold,
                     std::chrono::milliseconds deadline = std::chrono::seconds(15),
                     const std::function<void()>& broken = {})
{
    std::optional<std::chrono::steady_clock::time_point> since;
    return eventually([&] {
        if (condition()) {
            if (!since) since = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - *since >= hold;
        }
        since.reset();
        if (broken) broken();
        return false;
    }, deadline);
}

} // namespace orvane::testing
