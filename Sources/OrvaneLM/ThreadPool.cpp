#include "OrvaneLM/ThreadPool.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include <sched.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvane::lm {
namespace {

inline void pause()
{
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// A quarter of a millisecond: long enough to bridge the gaps between a token's loops and between
// tokens, short enough that an idle pool sleeps at once. Spinning longer loses when the machine is
// busy: the spinners then take processors from the workers still holding chunks.
constexpr auto spinTime = std::chrono::microseconds(250);

} // namespace

ThreadPool::ThreadPool(int threads)
{
    for (int i = 1; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(sleep_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

int ThreadPool::processorCount()
{
    // The processors this process may run on, which a container or taskset may narrow.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int ThreadPool::physicalCoreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return processorCount();
    std::set<std::pair<std::string, std::string>> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set)) continue;
        const std::string topology = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        std::ifstream package(topology + "physical_package_id"), core(topology + "core_id");
        std::string packageId, coreId;
        if (!(package >> packageId) || !(core >> coreId)) return processorCount();
        cores.emplace(packageId, coreId);
    }
    return cores.empty() ? processorCount() : static_cast<int>(cores.size());
}

int ThreadPool::configuredSize(const char* variable)
{
    if (const char* text = std::getenv(variable)) {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0) return static_cast<int>(std::min(value, 1024L));
    }
    return physicalCoreCount();
}

void ThreadPool::runChunks(std::uint64_t loop)
{
    std::uint64_t claim = claim_.load(std::memory_order_acquire);
    for (;;) {
        if (loopOf(claim) != loop || nextOf(claim) >= chunksOf(claim)) return;
        if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        const auto begin = static_cast<std::int64_t>(nextOf(claim)) * chunk_;
        (*body_)(begin, std::min(count_, begin + chunk_));
        done_.fetch_add(1, std::memory_order_acq_rel);
        claim = claim_.load(std::memory_order_acquire);
    }
}

bool ThreadPool::awaitLoop(std::uint64_t seen)
{
    const auto until = std::chrono::steady_clock::now() + spinTime;
    for (int spins = 0;; ++spins) {
        if (loopOf(claim_.load(std::memory_order_acquire)) != seen) return true;
        if (stopping_.load(std::memory_order_relaxed)) return false;
        if (spins % 64 == 63 && std::chrono::steady_clock::now() > until) break;
        pause();
    }
    // The count and the offer are both sequentially consistent, so either parallelFor sees this
    // sleeper and wakes it, or this worker sees the new loop before it sleeps.
    std::unique_lock lock(sleep_);
    sleepers_.fetch_add(1);
    wake_.wait(lock, [&] { return stopping_.load() || loopOf(claim_.load()) != seen; });
    sleepers_.fetch_sub(1);
    return !stopping_.load();
}

void ThreadPool::work()
{
    std::uint64_t seen = 0;
    while (awaitLoop(seen)) {
        seen = loopOf(claim_.load(std::memory_order_acquire));
        runChunks(seen);
    }
}

void ThreadPool::parallelFor(std::int64_t count, std::int64_t grain, Body body)
{
    if (count <= 0) return;
    const std::int64_t threads = size();
    if (workers_.empty() || count <= grain) {
        body(0, count);
        return;
    }
    std::lock_guard loop(loop_);
    // A few chunks per thread even out threads that the machine runs late.
    constexpr std::int64_t mostChunks = (std::int64_t{1} << chunkBits) - 1;
    std::int64_t chunk = std::max<std::int64_t>(grain, (count + threads * 4 - 1) / (threads * 4));
    chunk = std::max(chunk, (count + mostChunks - 1) / mostChunks);
    const std::int64_t chunks = (count + chunk - 1) / chunk;
    body_ = &body;
    count_ = count;
    chunk_ = chunk;
    done_.store(0, std::memory_order_relaxed);
    const std::uint64_t number = loopOf(claim_.load(std::memory_order_relaxed)) + 1;
    claim_.store(number << (2 * chunkBits) | static_cast<std::uint64_t>(chunks) << chunkBits);
    if (sleepers_.load() > 0) {
        { std::lock_guard lock(sleep_); }
        wake_.notify_all();
    }
    runChunks(number);
    for (int spins = 0; done_.load(std::memory_order_acquire) != chunks; ++spins) {
        if (spins < 4096) pause();
        else sched_yield();
    }
}

} // namespace orvane::lm
