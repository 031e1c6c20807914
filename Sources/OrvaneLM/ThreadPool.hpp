#pragma once

// Workers for the matrix kernels. The calling thread takes part, and chunks go to whichever thread
// is free, so a worker the machine runs late never holds a loop up unless it has begun a chunk.
// A decoded token runs over a hundred short loops, so handing one out takes no lock and no
// allocation, and workers spin briefly between loops before they sleep.

#include <atomic>
#include <condition_variable>
#include <cstdint>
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

    static int processorCount();
    static int physicalCoreCount();
    // The size the app's pool takes: the variable's (ORVANE_LM_THREADS) value when it is a positive
    // number, else one per physical core this process may use (a second hardware thread of a core
    // shares its load ports and adds nothing to a memory-bound loop).
    static int configuredSize(const char* variable);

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

    // Workers asleep now, having found no loop while they spun; for tests that wait for an idle pool.
    int sleepingWorkers() const { return sleepers_.load(std::memory_order_acquire); }

private:
    // The loop on offer, in one word so that a worker claims a chunk of exactly the loop it read:
    // the loop's number (high 32 bits), its chunk count (16 bits) and the next chunk (low 16 bits).
    // A worker that won a chunk reads the loop's fields after its claim; the caller rewrites them
    // only once every chunk is done.
    static constexpr std::uint64_t chunkBits = 16;
    static std::uint64_t loopOf(std::uint64_t claim) { return claim >> (2 * chunkBits); }
    static std::uint64_t chunksOf(std::uint64_t claim) { return (claim >> chunkBits) & ((1u << chunkBits) - 1); }
    static std::uint64_t nextOf(std::uint64_t claim) { return claim & ((1u << chunkBits) - 1); }

    void runChunks(std::uint64_t loop);
    // Spins a little, then sleeps, until a loop after `seen` is on offer; false when stopping.
    bool awaitLoop(std::uint64_t seen);
    void work();

    std::vector<std::thread> workers_;
    std::mutex loop_;  // one loop at a time
    const Body* body_ = nullptr;
    std::int64_t count_ = 0;
    std::int64_t chunk_ = 1;
    std::atomic<std::uint64_t> claim_{0};
    std::atomic<std::int64_t> done_{0};
    std::mutex sleep_;  // guards the sleep and the wake
    std::condition_variable wake_;
    std::atomic<int> sleepers_{0};
    std::atomic<bool> stopping_{false};
};

} // namespace orvane::lm
