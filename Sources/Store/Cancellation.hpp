#pragma once

// Cooperative cancellation shared by effects, clock sleeps and channels.
// A token is a cheap handle onto shared state; cancelling runs the registered
// wake-up callbacks once, outside the token's lock, so a sleeper or a blocked
// channel reader returns promptly. CancelKey names a group of effects by an
// enum value, keyed by the enum's type so two features' enums never clash.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <typeindex>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane {

class CancellationToken;

// Keeps a wake-up callback registered until destroyed.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    CancellationRegistration(CancellationRegistration&& other) noexcept { *this = std::move(other); }
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    ~CancellationRegistration() { reset(); }
    void reset();

private:
    friend class CancellationToken;
    CancellationRegistration(std::weak_ptr<void> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    std::weak_ptr<void> state_;
    std::uint64_t id_ = 0;
};

class CancellationToken {
public:
    CancellationToken() : state_(std::make_shared<State>()) {}

    bool isCancelled() const { return state_->cancelled.load(std::memory_order_acquire); }

    // Idempotent; the callbacks run on the cancelling thread.
    void cancel() const {
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->cancelled.exchange(true, std::memory_order_acq_rel)) return;
            for (auto& entry : state_->callbacks) callbacks.push_back(std::move(entry.second));
            state_->callbacks.clear();
            state_->running = true;
            state_->runner = std::this_thread::get_id();
        }
        for (auto& callback : callbacks) callback();
        std::lock_guard lock(state_->mutex);
        state_->running = false;
        state_->ran.notify_all();
    }

    // Runs callback when the token is cancelled, at once when it already is.
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->cancelled.load(std::memory_order_acquire)) {
                auto id = ++state_->nextId;
                state_->callbacks.emplace_back(id, std::move(callback));
                return CancellationRegistration(std::static_pointer_cast<void>(state_), id);
            }
        }
        callback();
        return {};
    }

    // A token cancelled together with this one, and on its own as well.
    CancellationToken child() const {
        CancellationToken result;
        auto weakChild = std::weak_ptr<State>(result.state_);
        result.state_->parentLink = std::make_shared<CancellationRegistration>(onCancel([weakChild] {
            if (auto child = weakChild.lock()) CancellationToken(child).cancel();
        }));
        return result;
    }

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

private:
    friend class CancellationRegistration;
    struct State {
        std::mutex mutex;
        std::atomic<bool> cancelled{false};
        std::uint64_t nextId = 0;
        std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
        bool running = false;
        std::thread::id runner;
        std::condition_variable ran;
        std::shared_ptr<CancellationRegistration> parentLink;
    };
    explicit CancellationToken(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static void unregister(const std::shared_ptr<void>& erased, std::uint64_t id) {
        auto state = std::static_pointer_cast<State>(erased);
        std::unique_lock lock(state->mutex);
        if (std::erase_if(state->callbacks, [id](const auto& entry) { return entry.first == id; }) > 0) return;
        // The callback may be running on the cancelling thread right now; what it
        // touches must outlive it, so wait unless this is that thread.
        if (state->runner != std::this_thread::get_id())
            state->ran.wait(lock, [&] { return !state->running; });
    }
    std::shared_ptr<State> state_;
};

inline CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        reset();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

inline void CancellationRegistration::reset() {
    if (auto state = state_.lock()) CancellationToken::unregister(state, id_);
    state_.reset();
    id_ = 0;
}

// The token of the effect running on this thread; a fresh, never-cancelled one elsewhere.
const CancellationToken& currentCancellation();

// Identifies effects for cancellation: an enum value, or an internal (type, value) pair.
struct CancelKey {
    std::type_index type;
    std::uint64_t value;

    template <class E>
        requires std::is_enum_v<E>
    CancelKey(E id)  // NOLINT: implicit so any enum value can name effects
        : type(typeid(E)), value(static_cast<std::uint64_t>(static_cast<std::underlying_type_t<E>>(id))) {}
    CancelKey(std::type_index type, std::uint64_t value) : type(type), value(value) {}

    friend bool operator==(const CancelKey&, const CancelKey&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::CancelKey> {
    std::size_t operator()(const orvane::CancelKey& key) const noexcept {
        return key.type.hash_code() * 31u ^ std::hash<std::uint64_t>{}(key.value);
    }
};
