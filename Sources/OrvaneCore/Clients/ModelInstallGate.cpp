#include "OrvaneCore/Clients/ModelInstallGate.hpp"

namespace orvane {

bool ModelInstallGate::acquire(const CancellationToken& token)
{
    auto wake = token.onCancel([this] {
        std::lock_guard lock(mutex_);
        wakeAll();
    });
    std::unique_lock lock(mutex_);
    while (held_) {
        if (token.isCancelled())
            return false;
        // Waiting on another install is not work: test clocks and stores may settle meanwhile.
        detail::TaskTracker::Waiter waiter;
        waiter.begin();
        waiters_.push_back(&waiter);
        const int seen = generation_;
        released_.wait(lock, [&] { return generation_ != seen; });
        std::erase(waiters_, &waiter);
        waiter.resume();
    }
    if (token.isCancelled())
        return false;
    held_ = true;
    return true;
}

void ModelInstallGate::release()
{
    std::lock_guard lock(mutex_);
    held_ = false;
    wakeAll();
}

// Under the lock: a woken waiter counts as working again before the waker's own task can end.
void ModelInstallGate::wakeAll()
{
    for (auto* waiter : waiters_)
        waiter->resume();
    ++generation_;
    released_.notify_all();
}

} // namespace orvane
