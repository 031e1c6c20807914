#pragma once

// Workers for the matrix kernels. The calling thread takes part, and chunks go to whichever thread
// is free, so a worker the machine runs late never holds a loop up unless it has begun a chunk.
// Workers spin briefly between loops, since a decoded token runs a few hundred short loops.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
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

    // The process's pool, one thread per processor it may use.
    static ThreadPool& shared();
    static int processorCount();

    int size() const { return static_cast<int>(workers_.size()) + 1; }
    // Runs body over [0, count) in chunks of at least `grain`. One loop at a time.
    void parallelFor(std::int64_t count, std::int64_t grain, const std::function<void(std::int64_t, std::int64_t)>& body);

private:
    struct Job {
        const std::function<void(std::int64_t, std::int64_t)>* body = nullptr;
        std::int64_t count = 0;
        std::int64_t chunk = 1;
        std::int64_t chunks = 0;
        std::atomic<std::int64_t> next{0};
        std::atomic<std::int64_t> done{0};
    };
    static void runChunks(Job& job);
    void work();

    std::vector<std::thread> workers_;
    std::mutex loop_;    // one loop at a time
    std::mutex mutex_;   // guards job_ and sleeping
    std::condition_variable wake_;
    std::shared_ptr<Job> job_;
    std::atomic<std::uint64_t> generation_{0};
    bool stopping_ = false;
};

} // namespace orvane::lm
