/*
 * Small features written as pure state changes plus effects, together with stream operators that
 * let failed comparisons print readable states. An action goes into a static reduce, which edits
 * the state in place and returns an effect; what a worker effect later sends comes back into the
 * same reduce as another action. TimerFeature numbers its starts so that a tick can be traced to
 * the start that caused it. HostFeature and FormFeature embed a child's state and wrap the child's
 * actions in one of their own, so child effects return through the parent.
 */
#pragma once

// Small features that exercise one store behaviour each.

#include "Store/Clock.hpp"
#include "Store/Store.hpp"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace orvane::fixtures {

using namespace std::chrono_literals;

// Starts a one-second timer whose effect sends even when its sleep was cancelled,
// so only the store's send check can keep the tick out.
struct TimerFeature {
    struct State {
        int generation = 0;
        int ticks = 0;
        int lastTick = 0;
        bool operator==(const State&) const = default;
    };
    struct Start {
        bool replaceRunning = false;
        bool operator==(const Start&) const = default;
    };
    struct StartInstant {
        bool operator==(const StartInstant&) const = default;
    };
    struct Stop {
        bool operator==(const Stop&) const = default;
    };
    struct Ticked {
        int generation;
        bool operator==(const Ticked&) const = default;
    };
    using Action = std::variant<Start, StartInstant, Stop, Ticked>;

    static Effect<Action> reduce(State& state, const Action& action) {
        return std::visit(
            overloaded{
                [&](const Start& start) {
                    // The lambda copies the number, because the effect runs after reduce has
                    // returned and must not touch the state. With two starts in a row the first
                    // effect holds 1 and the second 2, whatever state.generation has become by
                    // then.
                    int generation = ++state.generation;
                    return Effect<Action>::run([generation](Send<Action> send, const CancellationToken& token) {
                               dependency<Clock>()->sleep(1s, token);
                               send(Ticked{generation});
                           })
                        .cancellable(CancelID::timer, start.replaceRunning);
                },
                [&](const StartInstant&) {
                    int generation = ++state.generation;
                    // There is no sleep, so the worker can finish and hand over its send before a
                    // Stop is reduced. It shares its cancel id with Start, so one Stop covers both
                    // kinds of timer.
                    return Effect<Action>::run([generation](Send<Action> send) { send(Ticked{generation}); })
                        .cancellable(CancelID::timer);
                },
                [&](const Stop&) { return Effect<Action>::cancel(CancelID::timer); },
                [&](const Ticked& ticked) {
                    ++state.ticks;
                    // Keeps the number carried by the tick, not the current generation, so a tick
                    // from an older start stays recognisable.
                    state.lastTick = ticked.generation;
                    return Effect<Action>::none();
                },
            },
            action);
    }

private:
    enum class CancelID { timer };
};

inline std::ostream& operator<<(std::ostream& out, const TimerFeature::State& s) {
    return out << "{generation " << s.generation << ", ticks " << s.ticks << ", lastTick " << s.lastTick << "}";
}

// A child with a timer, shown by HostFeature while its optional state is present.
struct SheetFeature {
    struct State {
        int ticks = 0;
        bool operator==(const State&) const = default;
    };
    struct StartTimer {
        bool operator==(const StartTimer&) const = default;
    };
    struct TimerTicked {
        bool operator==(const TimerTicked&) const = default;
    };
    using Action = std::variant<StartTimer, TimerTicked>;

    static Effect<Action> reduce(State& state, const Action& action) {
        if (std::holds_alternative<TimerTicked>(action)) {
            ++state.ticks;
            return Effect<Action>::none();
        }
        // No cancel id is attached here, so two StartTimer actions give two independent timers.
        // Stopping them is left to whoever hosts this feature.
        return Effect<Action>::run([](Send<Action> send, const CancellationToken& token) {
            dependency<Clock>()->sleep(1s, token);
            send(TimerTicked{});
        });
    }
};

// Holds the sheet's state as an optional and wraps the sheet's actions in Sheet. Present puts a
// fresh state there, with ticks at 0, and Dismiss empties it.
struct HostFeature {
    struct State {
        std::optional<SheetFeature::State> sheet;
        bool operator==(const State&) const = default;
    };
    struct Present {
        bool operator==(const Present&) const = default;
    };
    struct Dismiss {
        bool operator==(const Dismiss&) const = default;
    };
    struct Sheet {
        SheetFeature::Action action;
        bool operator==(const Sheet&) const = default;
    };
    using Action = std::variant<Present, Dismiss, Sheet>;

    static Effect<Action> reduce(State& state, const Action& action) {
        // The case path picks out Sheet actions for the child, while the closure handles the
        // host's own. Dismiss only resets the optional; the cancelling of the sheet's timers is
        // expected to follow from ifLet seeing the state gone.
        return ifLet<SheetFeature>(state.sheet, action, casePath<&Sheet::action>, [&] {
            if (std::holds_alternative<Present>(action)) state.sheet = SheetFeature::State{};
            if (std::holds_alternative<Dismiss>(action)) state.sheet.reset();
            return Effect<Action>::none();
        });
    }
};

// A form with plain fields, an in-place edit, a child and bindings.
struct NoteFeature {
    struct State {
        std::string text;
        int revision = 0;
        bool operator==(const State&) const = default;
    };
    struct SetText {
        std::string text;
        bool operator==(const SetText&) const = default;
    };
    using Action = std::variant<SetText>;

    static Effect<Action> reduce(State& state, const Action& action) {
        // SetText is the only alternative, so std::get can't fail. If another action is added,
        // this line throws std::bad_variant_access for it until it is handled.
        state.text = std::get<SetText>(action).text;
        // Counts up even when the text is the same, so setting "hello" twice leaves an equal text
        // but a revision of 2.
        ++state.revision;
        return Effect<Action>::none();
    }
};

struct FormFeature {
    struct State {
        std::string name;
        std::vector<std::string> tags;
        NoteFeature::State note;
        // A copy of name taken while a binding action is being reduced. It shows whether the bound
        // value was already in the state at that moment.
        std::string nameSeenByReduce;
        bool operator==(const State&) const = default;
    };
    struct Rename {
        std::string name;
        bool operator==(const Rename&) const = default;
    };
    struct TouchTags {
        bool operator==(const TouchTags&) const = default;
    };
    struct Note {
        NoteFeature::Action action;
        bool operator==(const Note&) const = default;
    };
    using Action = std::variant<Rename, TouchTags, Note, BindingAction<State>>;

    static Effect<Action> reduce(State& state, const Action& action) {
        // The child reduces before the parent's own visit, and its effect is kept and returned at
        // the end. Dropping that return value would lose whatever the child wanted to run.
        auto child = reduceChild<NoteFeature>(state.note, action, casePath<&Note::action>);
        std::visit(overloaded{
                       [&](const Rename& rename) { state.name = rename.name; },
                       [&](const TouchTags&) {
                           // An edit that leaves the value as it was.
                           state.tags.push_back("draft");
                           state.tags.pop_back();
                           // After the push and pop the vector equals its old value, so a
                           // comparison can't reveal the edit. This call makes it count as one.
                           markEdited(state.tags);
                       },
                       [&](const Note&) {},
                       [&](const BindingAction<State>&) { state.nameSeenByReduce = state.name; },
                   },
                   action);
        return child;
    }
};

// Tags and the note's revision are left out, so two states that differ only there print the same
// text in a failure message.
inline std::ostream& operator<<(std::ostream& out, const FormFeature::State& s) {
    return out << "{name \"" << s.name << "\", seen \"" << s.nameSeenByReduce << "\", note \"" << s.note.text << "\"}";
}

} // namespace orvane::fixtures
