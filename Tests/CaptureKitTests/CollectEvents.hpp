#pragma once

// Reads a capture stream to its end. A watchdog ends a stream that never finishes, so a test
// fails instead of hanging; it is a safety net, not a timer the test depends on.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Support/Eventually.hpp"
#include "CaptureKit/CaptureEvent.hpp"
#include "Store/Channel.hpp"

namespace orvane::testing {

// `seen` hears each event as it comes, for a test that waits on one while the stream runs.
inline std::vector<CaptureEvent> collectEvents(ChannelConsumer<CaptureEvent>& stream,
                                               std::chrono::seconds limit = std::chrono::seconds(30),
                                               const std::function<void(const CaptureEvent&)>& seen = {})
{
    CancellationToken watchdog;
    std::atomic<bool> done{false};
    std::thread timer([&] {
        eventually([&] { return done.load(); }, limit);
        watchdog.cancel();
    });
    std::vector<CaptureEvent> events;
    while (auto event = stream.next(watchdog)) {
        if (seen) seen(*event);
        events.push_back(*event);
    }
    done = true;
    timer.join();
    return events;
}

} // namespace orvane::testing
