#include "Base/SpscRing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace orvane {
namespace {

TEST(SpscRing, DropsWhatDoesNotFitAndKeepsTheOldestAcrossTheWrap)
{
    SpscRing<int> ring(4);
    const int first[] = {1, 2, 3};
    EXPECT_EQ(ring.push(first, 3), 3u);
    int out[4] = {};
    EXPECT_EQ(ring.pop(out, 2), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);

    // 3 waits; three of the next four fit, and they wrap past the end of the slots.
    const int second[] = {4, 5, 6, 7};
    EXPECT_EQ(ring.push(second, 4), 3u);
    std::vector<int> drained{0};
    ring.drainInto(drained);
    EXPECT_EQ(drained, (std::vector<int>{0, 3, 4, 5, 6}));
    EXPECT_EQ(ring.pop(out, 4), 0u);

    EXPECT_EQ(ring.push(second, 2), 2u);
    ring.discard();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_EQ(ring.push(second, 4, [](int v) { return v * 10; }), 4u);
    drained.clear();
    ring.drainInto(drained);
    EXPECT_EQ(drained, (std::vector<int>{40, 50, 60, 70}));
}

// A producer and a consumer at full speed through a small ring that is often full and often
// empty: every value arrives once and in order. Under ThreadSanitizer a missing fence is a race.
TEST(SpscRing, HandsEveryValueOverOnceAndInOrderBetweenTwoThreads)
{
    constexpr std::uint32_t total = 200'000;
    SpscRing<std::uint32_t> ring(97);
    std::thread producer([&] {
        std::vector<std::uint32_t> chunk;
        std::uint32_t next = 0;
        while (next < total) {
            chunk.clear();
            const std::uint32_t size = 1 + next % 61;
            for (std::uint32_t v = next; v < next + size && v < total; ++v) chunk.push_back(v);
            std::size_t sent = 0;
            while (sent < chunk.size()) {
                sent += ring.push(chunk.data() + sent, chunk.size() - sent);
                if (sent < chunk.size()) std::this_thread::yield();
            }
            next += static_cast<std::uint32_t>(chunk.size());
        }
    });
    std::vector<std::uint32_t> received;
    received.reserve(total);
    std::uint32_t buffer[50];
    while (received.size() < total) {
        const std::size_t n = ring.pop(buffer, 1 + received.size() % 50);
        received.insert(received.end(), buffer, buffer + n);
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    std::size_t wrong = 0;
    for (std::uint32_t i = 0; i < total; ++i) wrong += received[i] != i;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(ring.size(), 0u);
}

} // namespace
} // namespace orvane
