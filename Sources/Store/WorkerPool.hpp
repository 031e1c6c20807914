#pragma once

// The pool that runs effects. It grows whenever every worker is busy, so effects
// that block (clock sleeps, channel reads, slow client calls) never starve the
// others; workers idle for a while exit, and all of them once the pool is gone.
// Each task runs with the dependency values that were in force when it was
// submitted and, optionally, a cancellation token that currentCancellation()
// answers inside it.
//
// The app builds one pool and installs it in its root's dependency values; a
// store runs its effects on the pool of its values, and effects reach it with
// dependency<WorkerPool>(). Every fresh root of values (each test store's) makes
// a pool of its own on first use.
//
// TaskTracker counts pool tasks that are doing work, as opposed to waiting
// without a deadline (a test-clock sleep, an empty channel). Test clocks and test
// stores wait for that count to reach zero, which makes them deterministic.

#include "Store/Cancellation.hpp"
#include "Store/Dependencies.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

class WorkerPool {
public:
    WorkerPool();
    // Tasks already submitted still run; idle workers leave at once and are joined.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> job);
    void submit(std::function<void()> job, CancellationToken token);

    // For the end of the process: cancels every task queued or running, so the timers that
    // engines and runners keep (their idle releases) wake at once, and waits up to timeout for
    // the pool to settle. Answers whether it did; tasks submitted later are left alone.
    bool endAll(std::chrono::milliseconds timeout);

private:
    struct Impl;
    // Shared with the workers, which may finish a task after the pool is gone.
    std::shared_ptr<Impl> impl_;
};

template <>
struct DependencyKey<WorkerPool> {
    using Value = std::shared_ptr<WorkerPool>;
    static Value liveValue() { return std::make_shared<WorkerPool>(); }
    static Value testValue() { return std::make_shared<WorkerPool>(); }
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
