#pragma once

// The store holds one feature's state on the main thread and drives it with
// actions. send(action) runs the feature's body (the binding step, then reduce),
// starts the returned effects, delivers immediate sends, and then tells the
// observers. Everything here runs on the main queue's thread; effects run on the
// worker pool of the store's dependency values and post their actions back.
//
// Observation is per field. After each reduce an observer of a field compares
// the field with the value it last reported: an equal value reports nothing. A
// reducer that edits a field in place and wants that reported even when the edit
// leaves the value equal calls markEdited(state.field). A scoped child store
// reports the fields of its own state the same way.
//
// Composition: reduceChild() runs a child feature on its state inside the
// parent's reduce, optionally lending it values the parent owns and the child
// only reads; ifLet() does so for an optional child state and cancels every
// effect the child started once its state goes away. runChild() runs a child on
// an action the parent chose itself, in the same step, instead of sending it. casePath<&Case::action>
// extracts a child's action from the parent's action variant and embeds it back.

#include "Store/BindingAction.hpp"
#include "Store/Cancellation.hpp"
#include "Store/Dependencies.hpp"
#include "Store/Effect.hpp"
#include "Store/IssueReporter.hpp"
#include "Store/MainQueue.hpp"
#include "Store/Overloaded.hpp"
#include "Store/WorkerPool.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

// ---- the feature body ------------------------------------------------------

namespace detail {
template <class T, class V>
struct VariantHolds : std::false_type {};
template <class T, class... Ts>
struct VariantHolds<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

inline thread_local std::vector<const void*>* currentEdits = nullptr;
} // namespace detail

// Reports an in-place edit of a field to its observers even when the value stays equal.
template <class T>
void markEdited(const T& field) {
    if (detail::currentEdits) detail::currentEdits->push_back(&field);
}

// What a child reads but does not own: nothing, unless the parent lends it records it keeps once
// (a struct of references, taken for the one action). A child that is lent them reduces with
// Child::reduce(State&, const Action&, const Reads&).
struct NoReads {};

// The body of a feature: the binding step, then the feature's own reduce.
template <class Feature, class Reads>
Effect<typename Feature::Action> reduceFeature(typename Feature::State& state, const typename Feature::Action& action,
                                               const Reads& reads) {
    using Binding = BindingAction<typename Feature::State>;
    if constexpr (detail::VariantHolds<Binding, typename Feature::Action>::value) {
        if (auto* binding = std::get_if<Binding>(&action)) binding->apply(state);
    }
    if constexpr (std::is_same_v<Reads, NoReads>)
        return Feature::reduce(state, action);
    else
        return Feature::reduce(state, action, reads);
}

// The body of a feature that is lent nothing: what a store runs.
template <class Feature>
Effect<typename Feature::Action> reduceFeature(typename Feature::State& state, const typename Feature::Action& action) {
    return reduceFeature<Feature>(state, action, NoReads{});
}

// The case of a parent action that wraps a child action: casePath<&Parent::Child::action>.
template <auto Member>
struct CasePath;

template <class Case, class Child, Child Case::*Member>
struct CasePath<Member> {
    using CaseType = Case;
    using ChildAction = Child;

    template <class ParentAction>
    static const Child* extract(const ParentAction& action) {
        auto* wrapped = std::get_if<Case>(&action);
        return wrapped ? &(wrapped->*Member) : nullptr;
    }
    static Case embed(Child action) { return Case{std::move(action)}; }
    Case operator()(Child action) const { return embed(std::move(action)); }
};

template <auto Member>
inline constexpr CasePath<Member> casePath{};

// Runs the child feature on an action the parent's own reduce chose for it, in the same step: the
// child's state changes before the parent's reduce returns, with no second action through the
// queue. Its effects are lifted into the parent's action through path.
template <class Child, class ParentAction, class Path, class Reads = NoReads>
Effect<ParentAction> runChild(typename Child::State& childState, const typename Child::Action& childAction, Path path,
                              const Reads& reads = {}) {
    return reduceFeature<Child>(childState, childAction, reads)
        .template map<ParentAction>([path](typename Child::Action a) { return ParentAction(path.embed(std::move(a))); });
}

// Runs the child feature when the parent action carries one of its actions.
template <class Child, class ParentAction, class Path, class Reads = NoReads>
Effect<ParentAction> reduceChild(typename Child::State& childState, const ParentAction& action, Path path,
                                 const Reads& reads = {}) {
    auto* childAction = path.extract(action);
    if (!childAction) return Effect<ParentAction>::none();
    return runChild<Child, ParentAction>(childState, *childAction, path, reads);
}

namespace detail {
template <class Child>
struct IfLetTag {};

// What every effect of an optional child runs under, so that they end with its state.
template <class Child>
CancelKey ifLetLifetime(const std::optional<typename Child::State>& childState) {
    return CancelKey(typeid(IfLetTag<Child>), reinterpret_cast<std::uintptr_t>(&childState));
}
} // namespace detail

// runChild for an optional child state, which must be present: its effects end with the state,
// as those ifLet starts do.
template <class Child, class ParentAction, class Path, class Reads = NoReads>
Effect<ParentAction> runChild(std::optional<typename Child::State>& childState,
                              const typename Child::Action& childAction, Path path, const Reads& reads = {}) {
    if (!childState) {
        reportIssue("A child action was run while the child's optional state was absent.");
        return Effect<ParentAction>::none();
    }
    return runChild<Child, ParentAction>(*childState, childAction, path, reads)
        .cancellable(detail::ifLetLifetime<Child>(childState));
}

// The child runs first while its state is present, lent reads, then parentReduce(); when the
// child's state was present before this action and is absent after it, every effect the child
// started is cancelled.
template <class Child, class ParentAction, class Path, class Reads, class ParentReduce>
Effect<ParentAction> ifLet(std::optional<typename Child::State>& childState, const ParentAction& action, Path path,
                           const Reads& reads, ParentReduce&& parentReduce) {
    const CancelKey lifetime = detail::ifLetLifetime<Child>(childState);
    bool wasPresent = childState.has_value();
    Effect<ParentAction> effect;
    if (auto* childAction = path.extract(action)) {
        if (childState)
            effect = runChild<Child, ParentAction>(childState, *childAction, path, reads);
        else
            reportIssue("A child action arrived while the child's optional state was absent.");
    }
    effect = std::move(effect).merge(std::forward<ParentReduce>(parentReduce)());
    if (wasPresent && !childState) effect = std::move(effect).merge(Effect<ParentAction>::cancel(lifetime));
    return effect;
}

// The same for a child that is lent nothing.
template <class Child, class ParentAction, class Path, class ParentReduce>
Effect<ParentAction> ifLet(std::optional<typename Child::State>& childState, const ParentAction& action, Path path,
                           ParentReduce&& parentReduce) {
    return ifLet<Child>(childState, action, path, NoReads{}, std::forward<ParentReduce>(parentReduce));
}

// ---- subscriptions -----------------------------------------------------------

// Ends an observation when destroyed.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

namespace detail {

using Edits = std::vector<const void*>;

inline bool editedWithin(const Edits& edits, const void* begin, std::size_t size) {
    auto* first = static_cast<const char*>(begin);
    return std::any_of(edits.begin(), edits.end(), [&](const void* edit) {
        auto* address = static_cast<const char*>(edit);
        return address >= first && address < first + size;
    });
}

// Non-template part of a store's core: observers, and its running effects.
class StoreCoreBase {
public:
    using Check = std::function<void(const Edits&)>;

    Subscription addObserver(Check check, std::weak_ptr<StoreCoreBase> self) {
        auto id = ++nextObserver_;
        observers_.push_back(std::make_shared<Observer>(Observer{id, std::move(check), true}));
        return Subscription([self = std::move(self), id] {
            if (auto core = self.lock()) core->removeObserver(id);
        });
    }

    void cancel(const CancelKey& key) {
        std::vector<CancellationToken> tokens;
        {
            std::lock_guard lock(effectsMutex_);
            for (auto& [id, running] : running_)
                if (std::find(running.ids.begin(), running.ids.end(), key) != running.ids.end())
                    tokens.push_back(running.token);
        }
        for (auto& token : tokens) token.cancel();
    }

    void cancelAll() {
        std::vector<CancellationToken> tokens;
        {
            std::lock_guard lock(effectsMutex_);
            for (auto& [id, running] : running_) tokens.push_back(running.token);
        }
        for (auto& token : tokens) token.cancel();
    }

    std::size_t runningEffectCount() const {
        std::lock_guard lock(effectsMutex_);
        return running_.size();
    }

protected:
    struct Observer {
        std::uint64_t id;
        Check check;
        bool active;
    };
    struct Running {
        CancellationToken token;
        std::vector<CancelKey> ids;
    };

    std::uint64_t registerEffect(CancellationToken token, std::vector<CancelKey> ids) {
        std::lock_guard lock(effectsMutex_);
        auto id = ++nextEffect_;
        running_.emplace(id, Running{std::move(token), std::move(ids)});
        return id;
    }

    void effectFinished(std::uint64_t id) {
        std::lock_guard lock(effectsMutex_);
        running_.erase(id);
    }

    void notifyObservers(const Edits& edits) {
        if (observers_.empty()) return;
        ++notifying_;
        for (std::size_t i = 0; i < observers_.size(); ++i) {
            auto observer = observers_[i];
            if (observer->active) observer->check(edits);
        }
        if (--notifying_ == 0 && needsCompaction_) {
            std::erase_if(observers_, [](const auto& observer) { return !observer->active; });
            needsCompaction_ = false;
        }
    }

private:
    void removeObserver(std::uint64_t id) {
        for (auto& observer : observers_)
            if (observer->id == id) observer->active = false;
        if (notifying_ > 0)
            needsCompaction_ = true;
        else
            std::erase_if(observers_, [](const auto& observer) { return !observer->active; });
    }

    std::vector<std::shared_ptr<Observer>> observers_;
    std::uint64_t nextObserver_ = 0;
    int notifying_ = 0;
    bool needsCompaction_ = false;

    mutable std::mutex effectsMutex_;
    std::unordered_map<std::uint64_t, Running> running_;
    std::uint64_t nextEffect_ = 0;
};

template <class State, class Action>
class StoreCore final : public StoreCoreBase, public std::enable_shared_from_this<StoreCore<State, Action>> {
public:
    using Reducer = Effect<Action> (*)(State&, const Action&);
    // Called after each reduce, with whether an effect sent the action (test stores record these).
    using ReduceHook = std::function<void(const Action&, bool fromEffect)>;

    StoreCore(State initial, std::shared_ptr<MainQueue> queue, Reducer reducer,
              std::shared_ptr<const DependencyValues> dependencies)
        : state_(std::move(initial)), queue_(std::move(queue)), reducer_(reducer),
          dependencies_(std::move(dependencies)), workers_(dependencies_->get<WorkerPool>()) {}

    const State& state() const { return state_; }
    const std::shared_ptr<MainQueue>& queue() const { return queue_; }
    void setReduceHook(ReduceHook hook) { hook_ = std::move(hook); }

    void send(Action action, bool fromEffect = false) {
        if (!queue_->isMainThread()) {
            reportIssue("Store.send was called off the main thread; the action was posted to the main queue.");
            queue_->post([weak = this->weak_from_this(), action = std::move(action), fromEffect]() mutable {
                if (auto core = weak.lock()) core->send(std::move(action), fromEffect);
            });
            return;
        }
        if (shutDown_) return;
        pending_.emplace_back(std::move(action), fromEffect);
        if (sending_) return;  // re-entrant send from an observer: handled by the loop below
        sending_ = true;
        DependencyScope scope(dependencies_);
        while (!pending_.empty()) {
            auto [next, nextFromEffect] = std::move(pending_.front());
            pending_.pop_front();
            edits_.clear();
            detail::currentEdits = &edits_;
            Effect<Action> effect = reducer_(state_, next);
            detail::currentEdits = nullptr;
            if (hook_) hook_(next, nextFromEffect);
            execute(effect);
            notifyObservers(edits_);
        }
        sending_ = false;
    }

    void shutDown() {
        shutDown_ = true;
        cancelAll();
    }

private:
    void execute(Effect<Action>& effect) {
        for (auto& operation : effect.operations()) {
            std::visit(overloaded{
                           [&](typename Effect<Action>::SendOperation& send) {
                               pending_.emplace_back(std::move(send.action), true);
                           },
                           [&](typename Effect<Action>::CancelOperation& cancelling) { cancel(cancelling.id); },
                           [&](typename Effect<Action>::RunOperation& run) { start(run); },
                       },
                       operation);
        }
    }

    void start(typename Effect<Action>::RunOperation& operation) {
        CancellationToken token;
        auto id = registerEffect(token, operation.ids);
        auto weak = this->weak_from_this();
        Send<Action> send(
            [weak, token, queue = queue_](Action action) {
                queue->post([weak, token, action = std::move(action)]() mutable {
                    if (token.isCancelled()) return;
                    if (auto core = weak.lock()) core->send(std::move(action), true);
                });
            },
            token);
        DependencyScope scope(operation.dependencies);  // the pool captures the effect's own values
        workers_->submit(
            [weak, id, queue = queue_, work = std::move(operation.work), send = std::move(send), token]() mutable {
                work(send, token);
                work = nullptr;
                // Finished only once its sends have been delivered, so a cancel on
                // the main thread still drops a send already posted.
                queue->post([weak, id] {
                    if (auto core = weak.lock()) core->effectFinished(id);
                });
            },
            token);
    }

    State state_;
    std::shared_ptr<MainQueue> queue_;
    Reducer reducer_;
    std::shared_ptr<const DependencyValues> dependencies_;
    std::shared_ptr<WorkerPool> workers_;
    ReduceHook hook_;
    std::deque<std::pair<Action, bool>> pending_;
    Edits edits_;
    bool sending_ = false;
    bool shutDown_ = false;
};

} // namespace detail

// ---- store views ---------------------------------------------------------------

template <class State, class Action, class Reads>
class LendingStoreOf;

// A handle onto a store or onto a part of one: read the state, send actions, observe.
template <class State, class Action>
class StoreOf {
public:
    const State& state() const { return get_(); }
    void send(Action action) const { send_(std::move(action)); }

    // callback(newValue) after each reduce that changed the field or marked it edited.
    template <class V, class Callback>
    Subscription observe(V State::*field, Callback callback) const {
        auto get = get_;
        return addObserver_([get, field, last = get().*field,
                             callback = std::move(callback)](const detail::Edits& edits) mutable {
            const V& now = get().*field;
            bool edited = detail::editedWithin(edits, &now, sizeof(V));
            if (!edited && now == last) return;
            last = now;
            callback(now);
        });
    }

    // callback(state) after each reduce that changed the state or marked part of it edited.
    template <class Callback>
    Subscription observeState(Callback callback) const {
        auto get = get_;
        return addObserver_(
            [get, last = get(), callback = std::move(callback)](const detail::Edits& edits) mutable {
                const State& now = get();
                bool edited = detail::editedWithin(edits, &now, sizeof(State));
                if (!edited && now == last) return;
                last = now;
                callback(now);
            });
    }

    // A view of the child state at accessor (a member pointer or a function
    // returning a reference into this state) whose sends go through embed.
    template <class Child, class Accessor, class Embed>
    StoreOf<typename Child::State, typename Child::Action> scope(Accessor accessor, Embed embed) const {
        using ChildState = typename Child::State;
        using ChildAction = typename Child::Action;
        auto get = get_;
        auto send = send_;
        return StoreOf<ChildState, ChildAction>(
            keepAlive_,
            [get, accessor]() -> const ChildState& { return std::invoke(accessor, get()); },
            [send, embed](ChildAction action) { send(Action(embed(std::move(action)))); }, addObserver_);
    }

    // The same view of the child, lent what lend(state) reads of this state.
    template <class Child, class Accessor, class Lend, class Embed>
    auto scope(Accessor accessor, Lend lend, Embed embed) const {
        using Reads = std::invoke_result_t<Lend, const State&>;
        auto get = get_;
        return LendingStoreOf<typename Child::State, typename Child::Action, Reads>(
            scope<Child>(accessor, embed), [get, lend]() { return lend(get()); });
    }

    StoreOf(std::shared_ptr<void> keepAlive, std::function<const State&()> get, std::function<void(Action)> send,
            std::function<Subscription(detail::StoreCoreBase::Check)> addObserver)
        : keepAlive_(std::move(keepAlive)), get_(std::move(get)), send_(std::move(send)),
          addObserver_(std::move(addObserver)) {}

protected:
    std::shared_ptr<void> keepAlive_;
    std::function<const State&()> get_;
    std::function<void(Action)> send_;
    std::function<Subscription(detail::StoreCoreBase::Check)> addObserver_;
};

// A child's store together with the records its parent lends it: state() is the child's own state,
// reads() what it reads and does not own (a struct of references into the parent's state, taken
// when asked), so a view of the child holds no copy of a record that could fall behind.
template <class State, class Action, class Reads>
class LendingStoreOf : public StoreOf<State, Action> {
public:
    LendingStoreOf(StoreOf<State, Action> child, std::function<Reads()> reads)
        : StoreOf<State, Action>(std::move(child)), reads_(std::move(reads)) {}

    Reads reads() const { return reads_(); }

    // callback(value) after each reduce that changed project(reads()), a value compared by ==.
    template <class Project, class Callback>
    Subscription observeReads(Project project, Callback callback) const {
        return this->addObserver_([reads = reads_, project, last = project(reads_()),
                                   callback = std::move(callback)](const detail::Edits&) mutable {
            auto now = project(reads());
            if (now == last) return;
            last = now;
            callback(last);
        });
    }

private:
    std::function<Reads()> reads_;
};

// The store that owns a feature's state. It keeps the dependency values in force
// when it was created and installs them around every reduce and effect.
template <class Feature>
class Store : public StoreOf<typename Feature::State, typename Feature::Action> {
public:
    using State = typename Feature::State;
    using Action = typename Feature::Action;
    using Core = detail::StoreCore<State, Action>;

    Store(State initial, std::shared_ptr<MainQueue> queue)
        : Store(std::make_shared<Core>(std::move(initial), std::move(queue),
                                       static_cast<typename Core::Reducer>(&reduceFeature<Feature>),
                                       DependencyValues::current())) {}

    Store(Store&&) = default;
    // Replacing a live store would leave its effects running: destroy it instead.
    Store& operator=(Store&&) = delete;

    // Cancels every effect still running; their sends are dropped.
    ~Store() {
        if (core_) core_->shutDown();
    }

    // Direct, faster than through the view's function objects.
    void send(Action action) const { core_->send(std::move(action)); }
    const State& state() const { return core_->state(); }
    std::size_t runningEffectCount() const { return core_->runningEffectCount(); }
    const std::shared_ptr<Core>& core() const { return core_; }

private:
    explicit Store(std::shared_ptr<Core> core)
        : StoreOf<State, Action>(
              core, [raw = core.get()]() -> const State& { return raw->state(); },
              [raw = core.get()](Action action) { raw->send(std::move(action)); },
              [weak = std::weak_ptr<Core>(core)](detail::StoreCoreBase::Check check) {
                  auto core = weak.lock();
                  if (!core) return Subscription();
                  return core->addObserver(std::move(check), std::weak_ptr<detail::StoreCoreBase>(core));
              }),
          core_(std::move(core)) {}

    std::shared_ptr<Core> core_;
};

} // namespace orvane
