#pragma once

// The shared pool that runs effects. It grows whenever every worker is busy, so
// effects that block (clock sleeps, channel reads, slow client calls) never
// starve the others; workers idle for a while exit. Each task runs with the
// dependency values that were in force when it was submitted and, optionally, a
// cancellation token that currentCancellation() answers inside it.
//
// TaskTracker counts pool tasks that are doing work, as opposed to waiting
// without a deadline (a test-clock sleep, an empty channel). Test clocks and test
// stores wait for that count to reach zero, which makes them deterministic.

#include "Store/Cancellation.hpp"

#include <chrono>
#include <functional>

namespace orvane {

class WorkerPool {
public:
    static WorkerPool& shared();

    void submit(std::function<void()> job);
    void submit(std::function<void()> job, CancellationToken token);

    // For the end of the process: cancels every task queued or running, so the timers that
    // engines and runners keep (their idle releases) wake at once, and waits up to timeout for
    // the pool to settle. Answers whether it did; tasks submitted later are left alone.
    bool endAll(std::chrono::milliseconds timeout);

private:
    WorkerPool() = default;
    struct Impl;
    Impl& impl();
};

namespace detail {

class TaskTracker {
public:
    // A waiter inside a blocking primitive. begin() before blocking; whoever
    // wakes it calls resume() under the primitive's lock before notifying, and
    // the waiter calls resume() itself once it leaves the wait.
    struct Waiter {
        bool tracked = false;
        bool resumed = true;
        void begin();
        void resume();
    };

    // Whether this thread is running a pool task.
    static bool onTrackedTask();
    static bool isQuiescent();
    // Real time only as a safety net; answers whether quiescence was reached.
    static bool waitUntilQuiescent(std::chrono::milliseconds timeout);

    static void taskSubmitted();
    static void taskFinished();
    static void enterTask();
    static void leaveTask();
};

} // namespace detail
} // namespace orvane
