#pragma once

// An unbounded channel between threads: producers yield values and finish, one
// consumer takes them in order with next(), blocking until a value arrives, the
// channel finishes, or the consumer's token is cancelled. The termination
// callback runs exactly once, outside the lock: with `finished` when a producer
// finishes (or the last producer handle goes away), with `cancelled` when the
// consumer stops, is cancelled while waiting, or is destroyed. Values buffered at
// finish are still delivered; values yielded after termination are dropped.

#include "Store/Cancellation.hpp"
#include "Store/WorkerPool.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane {

enum class ChannelTermination { finished, cancelled };

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable available;
    std::deque<T> buffer;
    bool finished = false;
    bool terminated = false;
    std::function<void(ChannelTermination)> onTermination;
    TaskTracker::Waiter* waiter = nullptr;

    // Call with the lock held.
    void wakeConsumer() {
        if (waiter) waiter->resume();
        available.notify_all();
    }

    void terminate(ChannelTermination reason) {
        std::function<void(ChannelTermination)> callback;
        {
            std::lock_guard lock(mutex);
            if (terminated) return;
            terminated = true;
            finished = reason == ChannelTermination::finished;
            if (!finished) buffer.clear();
            callback = std::move(onTermination);
            onTermination = nullptr;
            wakeConsumer();
        }
        if (callback) callback(reason);
    }
};

// Finishes the channel when the last producer handle is gone.
template <class T>
struct ChannelProducerLife {
    std::shared_ptr<ChannelState<T>> state;
    ~ChannelProducerLife() { state->terminate(ChannelTermination::finished); }
};

} // namespace detail

template <class T>
class ChannelProducer {
public:
    // Answers false when the value was dropped because the channel has terminated.
    bool yield(T value) const {
        auto& state = *life_->state;
        std::lock_guard lock(state.mutex);
        if (state.terminated) return false;
        state.buffer.push_back(std::move(value));
        state.wakeConsumer();
        return true;
    }

    void finish() const { life_->state->terminate(ChannelTermination::finished); }

    // Runs at once when the channel has already terminated.
    void onTermination(std::function<void(ChannelTermination)> callback) const {
        auto& state = *life_->state;
        std::optional<ChannelTermination> already;
        {
            std::lock_guard lock(state.mutex);
            if (!state.terminated) {
                state.onTermination = std::move(callback);
                return;
            }
            already = state.finished ? ChannelTermination::finished : ChannelTermination::cancelled;
        }
        callback(*already);
    }

    bool isTerminated() const {
        std::lock_guard lock(life_->state->mutex);
        return life_->state->terminated;
    }

private:
    template <class>
    friend struct Channel;
    explicit ChannelProducer(std::shared_ptr<detail::ChannelState<T>> state)
        // Built in place: a temporary life would finish the channel when it is destroyed.
        : life_(new detail::ChannelProducerLife<T>{std::move(state)}) {}
    std::shared_ptr<detail::ChannelProducerLife<T>> life_;
};

template <class T>
class ChannelConsumer {
public:
    // An already finished, empty channel: the neutral value of a stream.
    ChannelConsumer() : state_(std::make_shared<detail::ChannelState<T>>()) {
        state_->finished = true;
        state_->terminated = true;
    }
    ChannelConsumer(const ChannelConsumer&) = delete;
    ChannelConsumer& operator=(const ChannelConsumer&) = delete;
    ChannelConsumer(ChannelConsumer&&) noexcept = default;
    ChannelConsumer& operator=(ChannelConsumer&& other) noexcept {
        if (this != &other) {
            stop();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~ChannelConsumer() { stop(); }

    // Whether the producer has finished (or the channel was stopped), without waiting for a value.
    bool isTerminated() const {
        std::lock_guard lock(state_->mutex);
        return state_->terminated;
    }

    // The next value; nothing once the channel has finished and drained, or was stopped or cancelled.
    std::optional<T> next(const CancellationToken& token = currentCancellation()) {
        auto& state = *state_;
        CancellationRegistration registration;
        bool registered = false;
        std::unique_lock lock(state.mutex);
        for (;;) {
            if (!state.buffer.empty()) {
                std::optional<T> value(std::move(state.buffer.front()));
                state.buffer.pop_front();
                return value;
            }
            if (state.terminated) return std::nullopt;
            if (token.isCancelled()) {
                lock.unlock();
                stop();
                return std::nullopt;
            }
            if (!registered) {
                lock.unlock();
                registration = token.onCancel([raw = state_.get()] {
                    std::lock_guard wakeLock(raw->mutex);
                    raw->wakeConsumer();
                });
                registered = true;
                lock.lock();
                continue;
            }
            detail::TaskTracker::Waiter waiter;
            waiter.begin();
            state.waiter = &waiter;
            state.available.wait(lock, [&] { return !state.buffer.empty() || state.terminated || token.isCancelled(); });
            state.waiter = nullptr;
            waiter.resume();
        }
    }

    // Ends consumption: the producer sees the channel terminated as cancelled.
    void stop() {
        if (state_) state_->terminate(ChannelTermination::cancelled);
    }

    class Iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(ChannelConsumer* consumer) : consumer_(consumer) { ++*this; }
        T& operator*() { return *current_; }
        Iterator& operator++() {
            current_ = consumer_->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !current_; }

    private:
        ChannelConsumer* consumer_ = nullptr;
        std::optional<T> current_;
    };

    // Iterates with the current effect's token.
    Iterator begin() { return Iterator(this); }
    std::default_sentinel_t end() { return {}; }

private:
    template <class>
    friend struct Channel;
    explicit ChannelConsumer(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
struct Channel {
    ChannelProducer<T> producer;
    ChannelConsumer<T> consumer;

    static Channel make() {
        auto state = std::make_shared<detail::ChannelState<T>>();
        return Channel{ChannelProducer<T>(state), ChannelConsumer<T>(state)};
    }
};

} // namespace orvane
