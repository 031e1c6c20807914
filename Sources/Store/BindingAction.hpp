#pragma once

// A binding action sets one field of a feature's state from a view control. It
// names the field and carries the value; two binding actions are equal when they
// name the same field with equal values, so a test can expect one exactly. A
// feature accepts them by listing BindingAction<State> among its actions; the
// store's binding step applies the value before the feature's reduce sees it.

#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace orvane {

namespace detail {

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) { out << value; };

template <class State>
struct BindingBox {
    virtual ~BindingBox() = default;
    virtual void apply(State& state) const = 0;
    virtual bool equals(const BindingBox& other) const = 0;
    virtual void print(std::ostream& out) const = 0;
};

template <class State, class V>
struct TypedBindingBox final : BindingBox<State> {
    TypedBindingBox(V State::*member, V value) : member(member), value(std::move(value)) {}
    void apply(State& state) const override { state.*member = value; }
    bool equals(const BindingBox<State>& other) const override {
        auto* typed = dynamic_cast<const TypedBindingBox*>(&other);
        return typed && typed->member == member && typed->value == value;
    }
    void print(std::ostream& out) const override {
        if constexpr (Streamable<V>)
            out << value;
        else
            out << "…";
    }
    V State::*member;
    V value;
};

} // namespace detail

template <class State>
class BindingAction {
public:
    template <class V, class U>
        requires std::is_convertible_v<U, V>
    static BindingAction set(V State::*member, U&& value, std::string name) {
        return BindingAction(std::move(name),
                             std::make_shared<detail::TypedBindingBox<State, V>>(member, V(std::forward<U>(value))));
    }

    const std::string& name() const { return name_; }
    void apply(State& state) const { box_->apply(state); }

    friend bool operator==(const BindingAction& a, const BindingAction& b) {
        return a.name_ == b.name_ && a.box_->equals(*b.box_);
    }
    friend std::ostream& operator<<(std::ostream& out, const BindingAction& action) {
        out << "binding(" << action.name_ << " = ";
        action.box_->print(out);
        return out << ")";
    }

private:
    BindingAction(std::string name, std::shared_ptr<const detail::BindingBox<State>> box)
        : name_(std::move(name)), box_(std::move(box)) {}
    std::string name_;
    std::shared_ptr<const detail::BindingBox<State>> box_;
};

} // namespace orvane
