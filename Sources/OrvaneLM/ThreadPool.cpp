#include "OrvaneLM/ThreadPool.hpp"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvane::lm {
namespace {

inline void pause()
{
#if defined(__x86_64__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

constexpr int spinRounds = 20000;

} // namespace

ThreadPool::ThreadPool(int threads)
{
    for (int i = 1; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(wakeMutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

ThreadPool& ThreadPool::shared()
{
    static ThreadPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return pool;
}

void ThreadPool::runChunks()
{
    for (;;) {
        std::int64_t begin = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (begin >= count_) return;
        (*body_)(begin, std::min(count_, begin + chunk_));
    }
}

void ThreadPool::work()
{
    std::uint64_t seen = 0;
    for (;;) {
        int spins = 0;
        while (generation_.load(std::memory_order_acquire) == seen && !stopping_.load(std::memory_order_relaxed)) {
            if (++spins < spinRounds) {
                pause();
                continue;
            }
            std::unique_lock lock(wakeMutex_);
            wake_.wait(lock, [&] { return generation_.load(std::memory_order_acquire) != seen || stopping_.load(); });
        }
        if (stopping_.load()) return;
        seen = generation_.load(std::memory_order_acquire);
        runChunks();
        active_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void ThreadPool::parallelFor(std::int64_t count, std::int64_t grain,
                             const std::function<void(std::int64_t, std::int64_t)>& body)
{
    if (count <= 0) return;
    std::int64_t threads = size();
    if (workers_.empty() || count <= grain) {
        body(0, count);
        return;
    }
    std::lock_guard loop(mutex_);
    body_ = &body;
    count_ = count;
    // A few chunks per thread even out threads that the machine runs late.
    chunk_ = std::max<std::int64_t>(grain, (count + threads * 4 - 1) / (threads * 4));
    next_.store(0, std::memory_order_relaxed);
    active_.store(static_cast<int>(workers_.size()), std::memory_order_release);
    {
        std::lock_guard lock(wakeMutex_);
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    wake_.notify_all();
    runChunks();
    while (active_.load(std::memory_order_acquire) != 0) pause();
    body_ = nullptr;
}

} // namespace orvane::lm
