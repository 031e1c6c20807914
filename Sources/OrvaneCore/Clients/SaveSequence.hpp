#pragma once

// Orders the saves of one record that effects make from snapshots. Effects run concurrently on
// the worker pool, so the effect holding an older snapshot may reach its save last; a ticket
// taken when the snapshot is taken (on the main thread) lets the later snapshot win.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace orvane {

class SaveSequence {
public:
    using Ticket = std::uint64_t;

    // Take on the main thread, with the snapshot.
    Ticket next() { return issued_.fetch_add(1) + 1; }

    // Runs save unless a save with a later ticket has run; saves run one at a time.
    template <class Save>
    void run(Ticket ticket, Save&& save)
    {
        std::lock_guard lock(mutex_);
        if (ticket < lastRun_)
            return;
        lastRun_ = ticket;
        std::forward<Save>(save)();
    }

private:
    std::atomic<Ticket> issued_{0};
    std::mutex mutex_;
    Ticket lastRun_ = 0;
};

} // namespace orvane
