#pragma once

#include "HotkeyKit/HotkeyIntent.hpp"
#include "Store/Channel.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace orvane {

// The next intent, or nothing when none arrives within a generous real-time safety limit; the limit
// only keeps a broken engine from hanging the test, nothing waits on it when the engine works.
inline std::optional<HotkeyIntent> nextIntent(ChannelConsumer<HotkeyIntent>& intents,
                                              std::chrono::seconds limit = std::chrono::seconds(10))
{
    CancellationToken token;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, limit, [&] { return finished; }))
            token.cancel();
    });
    auto intent = intents.next(token);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    watchdog.join();
    return intent;
}

} // namespace orvane
