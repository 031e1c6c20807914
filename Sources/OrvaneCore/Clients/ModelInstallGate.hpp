#pragma once

// Model installs and the removal of the settings screens take turns, one holder at a time. The
// settings feature reads the gate from the dependency registry, so every effect of one store
// shares it; the app builds one for its root store. The installer's per-folder locks keep two installs into one folder apart, but a
// removal needs more: a language pack writes two folders one after the other (the shared base,
// then its adapter), and the removal locks the adapters' parent folder, not each adapter's own,
// so without a turn it could delete the base under a pack that found it current, or an adapter's
// staging folder under a running install. The removal waits until a cancelled install has really
// stopped writing.

#include "Store/Cancellation.hpp"
#include "Store/Dependencies.hpp"
#include "Store/WorkerPool.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

class ModelInstallGate {
public:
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

template <>
struct DependencyKey<ModelInstallGate> {
    using Value = std::shared_ptr<ModelInstallGate>;
    static Value liveValue() { return std::make_shared<ModelInstallGate>(); }
    static Value testValue() { return std::make_shared<ModelInstallGate>(); }
};

} // namespace orvane
