#pragma once

// Workers for the matrix kernels. The calling thread takes part, and chunks go to whichever thread
// is free, so a worker the machine runs late never holds a loop up unless it has begun a chunk.
// Workers spin briefly between loops, since a decoded token runs a few hundred short loops.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace orvane::lm {

class ThreadPool {
public:
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The process's pool: ORVANE_LM_THREADS threads when that is set to a positive number, else
    // one per physical core this process may use (a second hardware thread of a core shares its
    // load ports and adds nothing to a memory-bound loop).
    static ThreadPool& shared();
    static int processorCount();
    static int physicalCoreCount();
    // The size shared() takes: the variable's value when it is a positive number, else the cores.
    static int sharedSize(const char* variable);

    int size() const { return static_cast<int>(workers_.size()) + 1; }

    // A borrowed callable; a loop's body lives on the caller's stack for the whole loop, so a
    // decoded token's hundreds of loops need no allocation.
    class Body {
    public:
        template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Body>>>
        Body(F&& f) // NOLINT: implicit on purpose, from a lambda at the call
            : object_(const_cast<void*>(static_cast<const void*>(&f))),
              call_([](void* o, std::int64_t b, std::int64_t e) { (*static_cast<std::remove_reference_t<F>*>(o))(b, e); })
        {
        }
        void operator()(std::int64_t begin, std::int64_t end) const { call_(object_, begin, end); }

    private:
        void* object_;
        void (*call_)(void*, std::int64_t, std::int64_t);
    };

    // Runs body over [0, count) in chunks of at least `grain`. One loop at a time.
    void parallelFor(std::int64_t count, std::int64_t grain, Body body);

private:
    struct Job {
        const Body* body = nullptr;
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
