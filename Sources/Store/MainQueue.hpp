#pragma once

// The main queue: the one thread where stores reduce and observers run. Effects
// post their sends here from any thread. The app backs it with its event loop;
// tests and command-line programs use ManualMainQueue, a run loop driven by the
// caller. Its timeouts are safety nets only: nothing waits on them to pass time.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane {

class MainQueue {
public:
    virtual ~MainQueue() = default;
    // Thread-safe; jobs run on the main thread in the order they were posted.
    virtual void post(std::function<void()> job) = 0;
    virtual bool isMainThread() const = 0;
};

class ManualMainQueue final : public MainQueue {
public:
    // The constructing thread is the main thread until another thread runs the queue.
    ManualMainQueue();

    void post(std::function<void()> job) override;
    bool isMainThread() const override;

    // Runs jobs, including those they post, until none is queued; answers how many ran.
    std::size_t runUntilIdle();
    // Runs jobs as they arrive for the given time.
    void runFor(std::chrono::milliseconds duration);
    // Runs jobs until predicate holds (checked after each job and every few milliseconds);
    // answers false when the timeout passed first.
    bool runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);

    bool isEmpty() const;

private:
    bool runOne();
    void adoptCurrentThread();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
    std::thread::id mainThread_;
};

} // namespace orvane
