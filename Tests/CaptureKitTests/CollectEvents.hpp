#pragma once

// Reads a capture stream to its end. A watchdog ends a stream that never finishes, so a test
// fails instead of hanging; it is a safety net, not a timer the test depends on.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "CaptureKit/CaptureEvent.hpp"
#include "Store/Channel.hpp"

namespace orvane::testing {

inline std::vector<CaptureEvent> collectEvents(ChannelConsumer<CaptureEvent>& stream,
                                               std::chrono::seconds limit = std::chrono::seconds(30))
{
    CancellationToken watchdog;
    std::atomic<bool> done{false};
    std::thread timer([&] {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        watchdog.cancel();
    });
    std::vector<CaptureEvent> events;
    while (auto event = stream.next(watchdog)) events.push_back(*event);
    done = true;
    timer.join();
    return events;
}

} // namespace orvane::testing
