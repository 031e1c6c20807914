/*
 * Queues jobs from any thread under one mutex and runs them on whichever thread drives the loop.
 * Each public run method first adopts its caller as the main thread, then drains jobs through
 * runOne. The timed ones sleep on posted_ between drains, until a post or their deadline.
 */
#include "Store/MainQueue.hpp"

namespace orvane {

ManualMainQueue::ManualMainQueue() : mainThread_(std::this_thread::get_id()) {}

void ManualMainQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    posted_.notify_all();
}

bool ManualMainQueue::isMainThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
}

void ManualMainQueue::adoptCurrentThread() {
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool ManualMainQueue::runOne() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    // Runs with the mutex released, so the job can itself call post or isMainThread without
    // deadlocking.
    job();
    return true;
}

std::size_t ManualMainQueue::runUntilIdle() {
    adoptCurrentThread();
    std::size_t count = 0;
    while (runOne()) ++count;
    return count;
}

void ManualMainQueue::runFor(std::chrono::milliseconds duration) {
    adoptCurrentThread();
    auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        while (runOne()) {
        }
        std::unique_lock lock(mutex_);
        // False means the deadline passed with the queue still empty. The drain above never checks
        // the time, so jobs that keep posting can outlast the duration.
        if (!posted_.wait_until(lock, deadline, [this] { return !jobs_.empty(); })) return;
    }
}

bool ManualMainQueue::runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    adoptCurrentThread();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (runOne()) {
            if (predicate()) return true;
        }
        // Covers an empty queue, and precedes the deadline check so that even a zero timeout tests
        // the predicate once.
        if (predicate()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // The predicate may depend on other threads, so look again now and then.
        auto slice = std::min<std::chrono::steady_clock::time_point>(deadline, now + std::chrono::milliseconds(2));
        std::unique_lock lock(mutex_);
        posted_.wait_until(lock, slice, [this] { return !jobs_.empty(); });
    }
}

bool ManualMainQueue::isEmpty() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

} // namespace orvane
