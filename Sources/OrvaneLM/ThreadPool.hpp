#pragma once

// Workers for the matrix kernels. One parallel loop at a time; the calling thread takes part, and
// workers spin briefly between loops, since a decoded token runs a few hundred short loops.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::lm {

class ThreadPool {
public:
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The process's pool, one thread per processor.
    static ThreadPool& shared();

    int size() const { return static_cast<int>(workers_.size()) + 1; }
    // Runs body over [0, count) in chunks of at least `grain`, taken by whichever thread is free.
    void parallelFor(std::int64_t count, std::int64_t grain, const std::function<void(std::int64_t, std::int64_t)>& body);

private:
    void work();
    void runChunks();

    std::vector<std::thread> workers_;
    std::mutex mutex_;       // serialises loops and guards sleeping
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int> active_{0};
    // The loop in flight.
    const std::function<void(std::int64_t, std::int64_t)>* body_ = nullptr;
    std::int64_t count_ = 0;
    std::int64_t chunk_ = 1;
    std::atomic<std::int64_t> next_{0};
};

} // namespace orvane::lm
