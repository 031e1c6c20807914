#pragma once

// Effects are values a reducer returns; the store runs them after the reduce.
//   none()            nothing
//   send(action)      delivered right after the reduce returns, in order, before anything queued
//   run(work)         work(send, token) on the worker pool; its sends land on the main queue
//   merge(...)        several effects, started in order
//   cancellable(id)   tags every run in the effect; cancelInFlight first cancels what runs under id
//   cancel(id)        cancels every effect running under id
//   map(f)            lifts a child's effect into the parent's action type
// A run captures the dependency values in force when it is created. Its Send
// drops an action once the token is cancelled, both when called and again on the
// main thread just before delivery, so nothing from a cancelled effect reaches state.

#include "Store/Cancellation.hpp"
#include "Store/Dependencies.hpp"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

template <class Action>
class Send {
public:
    using Sink = std::function<void(Action)>;

    Send(Sink sink, CancellationToken token)
        : sink_(std::make_shared<const Sink>(std::move(sink))), token_(std::move(token)) {}

    void operator()(Action action) const {
        if (token_.isCancelled()) return;
        (*sink_)(std::move(action));
    }

    bool isCancelled() const { return token_.isCancelled(); }
    const CancellationToken& token() const { return token_; }

private:
    std::shared_ptr<const Sink> sink_;
    CancellationToken token_;
};

template <class Action>
class Effect {
public:
    using Work = std::function<void(Send<Action>, const CancellationToken&)>;

    struct SendOperation {
        Action action;
    };
    struct RunOperation {
        Work work;
        std::shared_ptr<const DependencyValues> dependencies;
        std::vector<CancelKey> ids;
    };
    struct CancelOperation {
        CancelKey id;
    };
    using Operation = std::variant<SendOperation, RunOperation, CancelOperation>;

    Effect() = default;

    static Effect none() { return {}; }

    static Effect send(Action action) {
        Effect effect;
        effect.operations_.push_back(SendOperation{std::move(action)});
        return effect;
    }

    // work is void(Send<Action>, const CancellationToken&), or void(Send<Action>).
    template <class W>
    static Effect run(W work) {
        Effect effect;
        Work wrapped;
        if constexpr (std::is_invocable_v<W&, Send<Action>, const CancellationToken&>)
            wrapped = std::move(work);
        else
            wrapped = [work = std::move(work)](Send<Action> send, const CancellationToken&) { work(std::move(send)); };
        effect.operations_.push_back(RunOperation{std::move(wrapped), DependencyValues::current(), {}});
        return effect;
    }

    static Effect cancel(CancelKey id) {
        Effect effect;
        effect.operations_.push_back(CancelOperation{id});
        return effect;
    }

    static Effect merge(std::initializer_list<Effect> effects) {
        Effect result;
        for (const auto& effect : effects)
            result.operations_.insert(result.operations_.end(), effect.operations_.begin(), effect.operations_.end());
        return result;
    }

    static Effect merge(std::vector<Effect> effects) {
        Effect result;
        for (auto& effect : effects)
            for (auto& operation : effect.operations_) result.operations_.push_back(std::move(operation));
        return result;
    }

    Effect merge(Effect other) && {
        for (auto& operation : other.operations_) operations_.push_back(std::move(operation));
        return std::move(*this);
    }
    Effect merge(Effect other) const& { return Effect(*this).merge(std::move(other)); }

    Effect cancellable(CancelKey id, bool cancelInFlight = false) && {
        for (auto& operation : operations_)
            if (auto* run = std::get_if<RunOperation>(&operation)) run->ids.push_back(id);
        if (cancelInFlight) operations_.insert(operations_.begin(), CancelOperation{id});
        return std::move(*this);
    }
    Effect cancellable(CancelKey id, bool cancelInFlight = false) const& {
        return Effect(*this).cancellable(id, cancelInFlight);
    }

    // f maps this effect's actions to the target type (by default, what f returns).
    template <class Target = void, class F>
    auto map(F f) const {
        using Result = std::conditional_t<std::is_void_v<Target>, std::invoke_result_t<F&, Action>, Target>;
        using Mapped = Effect<Result>;
        Mapped result;
        auto shared = std::make_shared<const F>(std::move(f));
        for (const auto& operation : operations_) {
            if (const auto* send = std::get_if<SendOperation>(&operation)) {
                result.operations_.push_back(typename Mapped::SendOperation{Result((*shared)(send->action))});
            } else if (const auto* run = std::get_if<RunOperation>(&operation)) {
                result.operations_.push_back(typename Mapped::RunOperation{
                    [work = run->work, shared](Send<Result> send, const CancellationToken& token) {
                        work(Send<Action>([send, shared](Action action) { send(Result((*shared)(std::move(action)))); },
                                          token),
                             token);
                    },
                    run->dependencies, run->ids});
            } else {
                result.operations_.push_back(typename Mapped::CancelOperation{std::get<CancelOperation>(operation).id});
            }
        }
        return result;
    }

    const std::vector<Operation>& operations() const { return operations_; }
    std::vector<Operation>& operations() { return operations_; }

private:
    template <class>
    friend class Effect;
    std::vector<Operation> operations_;
};

} // namespace orvane
