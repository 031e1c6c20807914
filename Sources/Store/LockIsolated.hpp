#pragma once

// A value guarded by its own lock, for state shared between an effect and the
// code that observes it (fakes recording calls, engines' small flags). Keep the
// functions given to withValue short: they run with the lock held.

#include <mutex>
#include <utility>

namespace orvane {

template <class T>
class LockIsolated {
public:
    LockIsolated() = default;
    explicit LockIsolated(T value) : value_(std::move(value)) {}
    LockIsolated(const LockIsolated&) = delete;
    LockIsolated& operator=(const LockIsolated&) = delete;

    template <class F>
    decltype(auto) withValue(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }

    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void setValue(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

} // namespace orvane
