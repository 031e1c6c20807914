#pragma once

// An exhaustive store for tests. send(action, mutation) sends an action and
// asserts the exact change it made: the expected state is the state before with
// mutation applied, compared with ==. receive(expected, mutation) takes the next
// action an effect sent back (immediate sends included), in order, and asserts it
// and its change the same way. finish(), or destruction, fails on any received
// action left unasserted and on any effect still running. It has its own
// ManualMainQueue and runs in a fresh test dependency context with the overrides
// given at construction.
//
// Waiting is deterministic: receive() runs the main queue until an action
// arrives or no pool task can send one any more (all finished or blocked on a
// test clock or channel); its timeout is only a safety net.
//
// Failures print states and actions with GoogleTest's printer, so give State and
// the actions an operator<< or PrintTo for readable messages.

#include "Store/Dependencies.hpp"
#include "Store/MainQueue.hpp"
#include "Store/Store.hpp"
#include "Store/TestContext.hpp"
#include "Store/WorkerPool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <utility>

namespace orvane {

enum class Exhaustivity { on, off };

template <class Feature>
class TestStore {
public:
    using State = typename Feature::State;
    using Action = typename Feature::Action;
    using Mutation = std::function<void(State&)>;
    using Matcher = std::function<bool(const Action&)>;

    static constexpr std::chrono::milliseconds defaultTimeout{2000};

    explicit TestStore(State initial)
        : TestStore(std::move(initial), [](DependencyValues&) {}) {}

    // override(DependencyValues&) sets the clients this test provides.
    template <class Override>
    TestStore(State initial, Override&& override)
        : queue_(std::make_shared<ManualMainQueue>()), expected_(initial) {
        auto values = DependencyValues::makeRoot(DependencyContext::test);
        std::forward<Override>(override)(*values);
        DependencyScope scope(values);
        store_.emplace(std::move(initial), queue_);
        store_->core()->setReduceHook([this](const Action& action, bool fromEffect) {
            if (fromEffect)
                received_.push_back(Received{action, store_->state()});
            else
                afterSend_ = store_->state();
        });
    }

    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    ~TestStore() {
        if (!finished_) finish(std::source_location::current());
        store_->core()->setReduceHook(nullptr);
        store_->core()->shutDown();
        detail::TaskTracker::waitUntilQuiescent(defaultTimeout);
        queue_->runUntilIdle();
    }

    void exhaustivity(Exhaustivity value) { exhaustivity_ = value; }

    void send(Action action, Mutation mutation = {}, std::source_location location = std::source_location::current()) {
        if (exhaustivity_ == Exhaustivity::on && !received_.empty())
            fail(location, "Must handle " + std::to_string(received_.size()) +
                               " received action(s) before sending an action:\n" + describeReceived());
        // Either way the leftovers are dropped so that this send is judged on its own.
        if (!received_.empty()) {
            received_.clear();
            expected_ = store_->state();
        }
        afterSend_.reset();
        store_->send(std::move(action));
        if (!afterSend_) afterSend_ = store_->state();
        expectChange(*afterSend_, mutation, location);
    }

    void receive(const Action& expected, Mutation mutation = {}, std::chrono::milliseconds timeout = defaultTimeout,
                 std::source_location location = std::source_location::current()) {
        receiveMatching([expected](const Action& action) { return action == expected; },
                        ::testing::PrintToString(expected), mutation, timeout, location);
    }

    void receive(Matcher matcher, Mutation mutation = {}, std::chrono::milliseconds timeout = defaultTimeout,
                 std::source_location location = std::source_location::current()) {
        receiveMatching(std::move(matcher), "an action matching the predicate", mutation, timeout, location);
    }

    // Matches any action of the alternative Case.
    template <class Case>
    void receive(Mutation mutation = {}, std::chrono::milliseconds timeout = defaultTimeout,
                 std::source_location location = std::source_location::current()) {
        receiveMatching([](const Action& action) { return std::holds_alternative<Case>(action); },
                        std::string("an action of type ") + ::testing::internal::GetTypeName<Case>(), mutation,
                        timeout, location);
    }

    // Fails on received actions not asserted and on effects still running.
    void finish(std::source_location location = std::source_location::current()) {
        finished_ = true;
        settle();
        if (exhaustivity_ == Exhaustivity::off) return;
        if (!received_.empty())
            fail(location, "The store received " + std::to_string(received_.size()) +
                               " unexpected action(s) after this one:\n" + describeReceived());
        if (auto running = store_->runningEffectCount(); running > 0)
            fail(location, std::to_string(running) +
                               " effect(s) are still running. Cancel them, let them finish (advance the clock), "
                               "or call skipInFlightEffects().");
    }

    void skipReceivedActions() {
        settle();
        received_.clear();
        expected_ = store_->state();
    }

    void skipInFlightEffects() {
        store_->core()->cancelAll();
        settle();
    }

    const State& state() const { return store_->state(); }
    StoreOf<State, Action> store() const { return *store_; }
    ManualMainQueue& queue() { return *queue_; }

private:
    struct Received {
        Action action;
        State state;
    };

    void fail(const std::source_location& location, const std::string& message) {
        ADD_FAILURE_AT(location.file_name(), static_cast<int>(location.line())) << message;
    }

    // Runs the main queue until no pool task is working and nothing is queued;
    // gives up when some task stays busy (blocked outside the store's primitives).
    void settle() {
        auto deadline = std::chrono::steady_clock::now() + defaultTimeout;
        for (;;) {
            bool quiet = detail::TaskTracker::waitUntilQuiescent(defaultTimeout);
            bool ran = queue_->runUntilIdle() > 0;
            if (!ran && (!quiet || (detail::TaskTracker::isQuiescent() && queue_->isEmpty()))) return;
            if (std::chrono::steady_clock::now() >= deadline) return;
        }
    }

    bool waitForReceived(std::chrono::milliseconds timeout) {
        queue_->runUntil(
            [&] { return !received_.empty() || (detail::TaskTracker::isQuiescent() && queue_->isEmpty()); }, timeout);
        return !received_.empty();
    }

    void receiveMatching(const Matcher& matcher, const std::string& description, const Mutation& mutation,
                         std::chrono::milliseconds timeout, const std::source_location& location) {
        if (exhaustivity_ == Exhaustivity::on) {
            if (received_.empty() && !waitForReceived(timeout)) {
                fail(location, "Expected to receive " + description + ", but received none.");
                return;
            }
            Received next = std::move(received_.front());
            received_.pop_front();
            if (!matcher(next.action)) {
                fail(location, "Received an unexpected action.\n  Expected: " + description +
                                   "\n  Received: " + ::testing::PrintToString(next.action));
                expected_ = next.state;
                return;
            }
            expectChange(next.state, mutation, location);
            return;
        }
        for (;;) {
            while (!received_.empty()) {
                Received next = std::move(received_.front());
                received_.pop_front();
                if (matcher(next.action)) {
                    expectChange(next.state, mutation, location);
                    return;
                }
            }
            if (!waitForReceived(timeout)) {
                fail(location, "Expected to receive " + description + ", but received none.");
                expected_ = store_->state();
                return;
            }
        }
    }

    void expectChange(const State& actual, const Mutation& mutation, const std::source_location& location) {
        State expected = exhaustivity_ == Exhaustivity::on ? expected_ : actual;
        if (mutation) mutation(expected);
        if (!(expected == actual))
            fail(location, "State change does not match expectation.\n  Expected: " +
                               ::testing::PrintToString(expected) + "\n  Actual:   " +
                               ::testing::PrintToString(actual));
        expected_ = actual;
    }

    std::string describeReceived() const {
        std::ostringstream out;
        for (const auto& received : received_) out << "  " << ::testing::PrintToString(received.action) << "\n";
        return out.str();
    }

    std::shared_ptr<ManualMainQueue> queue_;
    std::optional<Store<Feature>> store_;
    State expected_;
    std::optional<State> afterSend_;
    std::deque<Received> received_;
    Exhaustivity exhaustivity_ = Exhaustivity::on;
    bool finished_ = false;
};

} // namespace orvane
