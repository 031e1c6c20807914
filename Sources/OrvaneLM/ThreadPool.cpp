#include "OrvaneLM/ThreadPool.hpp"

#include <algorithm>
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

// About a tenth of a millisecond: long enough to bridge the gap between a token's loops, short
// enough not to take processors from other work for long. Spinning longer loses when the machine
// is busy: the spinners then take processors from the workers still holding chunks.
constexpr int spinRounds = 2000;

} // namespace

ThreadPool::ThreadPool(int threads)
{
    for (int i = 1; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        generation_.fetch_add(1, std::memory_order_release);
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

int ThreadPool::sharedSize(const char* variable)
{
    if (const char* text = std::getenv(variable)) {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0) return static_cast<int>(std::min(value, 1024L));
    }
    return physicalCoreCount();
}

ThreadPool& ThreadPool::shared()
{
    static ThreadPool pool(sharedSize("ORVANE_LM_THREADS"));
    return pool;
}

void ThreadPool::runChunks(Job& job)
{
    for (;;) {
        std::int64_t index = job.next.fetch_add(1, std::memory_order_relaxed);
        if (index >= job.chunks) return;
        std::int64_t begin = index * job.chunk;
        (*job.body)(begin, std::min(job.count, begin + job.chunk));
        job.done.fetch_add(1, std::memory_order_acq_rel);
    }
}

void ThreadPool::work()
{
    std::uint64_t seen = 0;
    for (;;) {
        for (int spins = 0; generation_.load(std::memory_order_acquire) == seen && spins < spinRounds; ++spins) pause();
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return generation_.load(std::memory_order_acquire) != seen; });
            if (stopping_) return;
            seen = generation_.load(std::memory_order_acquire);
            job = job_;
        }
        // A job taken late may already be finished; its counter then hands out nothing.
        if (job) runChunks(*job);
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
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->count = count;
    // A few chunks per thread even out threads that the machine runs late.
    job->chunk = std::max<std::int64_t>(grain, (count + threads * 4 - 1) / (threads * 4));
    job->chunks = (count + job->chunk - 1) / job->chunk;
    {
        std::lock_guard lock(mutex_);
        job_ = job;
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    runChunks(*job);
    for (int spins = 0; job->done.load(std::memory_order_acquire) != job->chunks; ++spins) {
        if (spins < spinRounds) pause();
        else sched_yield();
    }
    std::lock_guard lock(mutex_);
    job_.reset();
}

} // namespace orvane::lm
