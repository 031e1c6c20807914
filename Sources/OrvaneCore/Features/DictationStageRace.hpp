#pragma once

// One cleanup stage raced against its budget on the system's monotonic clock, never the injected
// one: the first answer decides, the loser is cancelled and awaited before the race returns, and a
// late answer is discarded. When the caller is cancelled the budget yields, so the race waits for
// the work instead.

#include "Store/Cancellation.hpp"
#include "Store/Clock.hpp"
#include "Store/WorkerPool.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvane {

template <class T>
struct StageRaceOutcome {
    bool finished = false;         // the work answered first
    std::optional<T> value;        // the work's answer when it did
    std::int64_t elapsedMs = 0;    // from the start to the deciding answer, truncated
};

template <class T>
StageRaceOutcome<T> raceStage(std::function<T()> work, std::chrono::milliseconds budget)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable workEnded;
        bool workDone = false;
        std::optional<StageRaceOutcome<T>> decided;
    };
    auto clock = std::make_shared<LiveClock>();
    auto shared = std::make_shared<Shared>();
    const auto start = clock->now();
    const CancellationToken& caller = currentCancellation();
    const CancellationToken workToken = caller.child();
    const CancellationToken timerToken = caller.child();

    auto elapsed = [clock, start] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - start).count());
    };

    WorkerPool::shared().submit(
        [work = std::move(work), shared, timerToken, elapsed] {
            T answer = work();
            {
                std::lock_guard lock(shared->mutex);
                if (!shared->decided)
                    shared->decided = StageRaceOutcome<T>{true, std::move(answer), elapsed()};
                shared->workDone = true;
                shared->workEnded.notify_all();
            }
            timerToken.cancel();
        },
        workToken);

    clock->sleep(budget, timerToken);
    if (!timerToken.isCancelled()) {
        bool timerWon = false;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->decided) {
                shared->decided = StageRaceOutcome<T>{false, std::nullopt, elapsed()};
                timerWon = true;
            }
        }
        if (timerWon)
            workToken.cancel();
    }

    std::unique_lock lock(shared->mutex);
    shared->workEnded.wait(lock, [&] { return shared->workDone; });
    return *shared->decided;
}

} // namespace orvane
