#pragma once

// One cleanup stage raced against its budget on the clock it is given: the first answer decides,
// the loser is cancelled and awaited before the race returns, and a late answer is discarded.
// When the budget decides, onBudgetHit hears it at once, while the late work may still be running.
// When the caller is cancelled the budget yields, so the race waits for the work instead.

#include "Store/Cancellation.hpp"
#include "Store/Channel.hpp"
#include "Store/Clock.hpp"
#include "Store/WorkerPool.hpp"

#include <chrono>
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
StageRaceOutcome<T> raceStage(const std::shared_ptr<Clock>& clock, std::function<T()> work,
                                             std::chrono::milliseconds budget,
                                             const std::function<void(std::int64_t elapsedMs)>& onBudgetHit)
{
    struct Shared {
        std::mutex mutex;
        std::optional<StageRaceOutcome<T>> decided;
    };
    auto shared = std::make_shared<Shared>();
    const auto start = clock->now();
    const CancellationToken& caller = currentCancellation();
    const CancellationToken workToken = caller.child();
    const CancellationToken timerToken = caller.child();
    // Finishes when the work has ended; waiting on a channel counts as idle for a test clock.
    ChannelConsumer<bool> workEnd;

    auto elapsed = [clock, start] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - start).count());
    };

    {
        auto channel = Channel<bool>::make();
        workEnd = std::move(channel.consumer);
        dependency<WorkerPool>()->submit(
            [work = std::move(work), shared, timerToken, elapsed, workEnded = channel.producer] {
                T answer = work();
                {
                    std::lock_guard lock(shared->mutex);
                    if (!shared->decided)
                        shared->decided = StageRaceOutcome<T>{true, std::move(answer), elapsed()};
                }
                timerToken.cancel();
                workEnded.finish();
            },
            workToken);
    }

    if (clock->sleep(budget, timerToken)) {
        std::optional<std::int64_t> budgetHit;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->decided) {
                shared->decided = StageRaceOutcome<T>{false, std::nullopt, elapsed()};
                budgetHit = shared->decided->elapsedMs;
            }
        }
        if (budgetHit) {
            workToken.cancel();
            onBudgetHit(*budgetHit);
        }
    }

    // The work may ignore its cancellation; its late answer is still awaited, never used.
    while (workEnd.next(CancellationToken()))
        ;
    std::lock_guard lock(shared->mutex);
    return *shared->decided;
}

} // namespace orvane
