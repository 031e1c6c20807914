#pragma once

// Model installs of the settings screens take turns: a language pack and the Pro download both
// install the shared base model, and removing the models must wait until a cancelled install has
// really stopped writing. One holder at a time, for the whole process.

#include "Store/Cancellation.hpp"
#include "Store/WorkerPool.hpp"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace orvane {

class ModelInstallGate {
public:
    static ModelInstallGate& shared();

    // Waits for the turn; false, without the turn, when the token is cancelled while waiting.
    bool acquire(const CancellationToken& token);
    void release();

    // Holds the turn for a scope; check held() before working.
    class Turn {
    public:
        Turn(ModelInstallGate& gate, const CancellationToken& token) : gate_(gate), held_(gate.acquire(token)) {}
        ~Turn()
        {
            if (held_) gate_.release();
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        bool held() const { return held_; }

    private:
        ModelInstallGate& gate_;
        bool held_;
    };

private:
    void wakeAll();

    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int generation_ = 0;
    std::vector<detail::TaskTracker::Waiter*> waiters_;
};

} // namespace orvane
