/*
 * Holds ThreadPool to three promises: a loop covers its range exactly once, idle workers fall
 * asleep and all wake for the next loop, and the configured size falls back to the physical core
 * count. Loop bodies run on several threads at once, so they report through atomics, which the
 * test reads after parallelFor returns.
 */
#include "OrvaneLM/ThreadPool.hpp"

#include "Support/Eventually.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace orvane::lm {
namespace {

TEST(ThreadPool, RunsEveryIndexOnceWhateverTheSplit)
{
    struct Case {
        int threads;
        std::int64_t count, grain;
    };
    // Among these are a range shorter than its grain (7 under 16), one index for two threads, a
    // count the grain does not divide (1000 = 62 × 16 + 8) and an empty range.
    const Case cases[] = {
        {1, 100, 1}, {3, 100, 1}, {3, 7, 16}, {4, 1000, 16}, {8, 12, 1}, {5, 151936, 64}, {2, 1, 1}, {4, 0, 1},
    };
    for (const auto& c : cases) {
        ThreadPool pool(c.threads);
        EXPECT_EQ(pool.size(), c.threads);
        std::vector<std::atomic<int>> hits(static_cast<std::size_t>(c.count));
        // Many loops in a row: a worker that wakes late must not run an old loop's chunks again.
        for (int round = 0; round < 50; ++round)
            pool.parallelFor(c.count, c.grain, [&](std::int64_t begin, std::int64_t end) {
                EXPECT_LE(0, begin);
                EXPECT_LE(end, c.count);
                for (auto i = begin; i < end; ++i) hits[static_cast<std::size_t>(i)].fetch_add(1);
            });
        // Fifty rounds must leave 50 on each index; a skipped chunk leaves less, a repeated one
        // more.
        for (std::int64_t i = 0; i < c.count; ++i)
            ASSERT_EQ(hits[static_cast<std::size_t>(i)].load(), 50) << c.threads << " threads, " << c.count << " at " << i;
    }
}

TEST(ThreadPool, WorkersSleepWhenIdleAndEveryOneWakesForTheNextLoop)
{
    using orvane::testing::eventually;
    constexpr int threads = 4;
    ThreadPool pool(threads);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(eventually([&] { return pool.sleepingWorkers() == threads - 1; })) << "round " << round;
        // Each chunk holds its thread until all of them are inside one, which only every worker
        // awake and taking part can bring about.
        std::atomic<int> inside{0};
        // Three sleepers plus the calling thread make up the four that must meet. A thread that
        // waits in vain clears this flag and returns, so a failure doesn't hang the loop.
        std::atomic<bool> allMet{true};
        pool.parallelFor(threads, 1, [&](std::int64_t, std::int64_t) {
            inside.fetch_add(1);
            if (!eventually([&] { return inside.load() >= threads; })) allMet = false;
        });
        EXPECT_TRUE(allMet.load()) << "round " << round;
    }
}

TEST(ThreadPool, TakesItsSizeFromTheVariableOnlyWhenItIsAPositiveNumber)
{
    const int cores = ThreadPool::physicalCoreCount();
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, ThreadPool::processorCount());
    struct Case {
        const char* value;  // nullptr: unset
        int expected;
    };
    // A leading digit is not enough: "2x" falls back like "four".
    const Case cases[] = {{nullptr, cores}, {"3", 3}, {"1", 1}, {"0", cores}, {"-2", cores}, {"four", cores}, {"2x", cores}, {"", cores}};
    const char* name = "ORVANE_LM_THREADS_TEST";
    for (const auto& c : cases) {
        if (c.value) setenv(name, c.value, 1);
        else unsetenv(name);
        EXPECT_EQ(ThreadPool::configuredSize(name), c.expected) << (c.value ? c.value : "unset");
    }
    unsetenv(name);
}

} // namespace
} // namespace orvane::lm
