#pragma once

#include "HotkeyKit/HotkeyBinding.hpp"
#include "HotkeyKit/HotkeyIntent.hpp"
#include "HotkeyKit/HotkeyModifiers.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace orvane {

struct HotkeyEvent {
    enum class Kind {
        keyDown,     // a key went down or auto-repeated, with the full modifier set held
        keyUp,       // a key went up
        tapDisabled, // the desktop interrupted the key tap
        tick,        // a deadline reported by nextDeadline may have passed
    };

    Kind kind = Kind::tick;
    std::uint16_t code = 0;
    HotkeyModifiers modifiers;

    static HotkeyEvent keyDown(std::uint16_t code, HotkeyModifiers modifiers) { return {Kind::keyDown, code, modifiers}; }
    static HotkeyEvent keyUp(std::uint16_t code) { return {Kind::keyUp, code, {}}; }
    static HotkeyEvent tapDisabled() { return {Kind::tapDisabled, 0, {}}; }
    static HotkeyEvent tick() { return {Kind::tick, 0, {}}; }

    bool operator==(const HotkeyEvent&) const = default;
};

std::string describe(const HotkeyEvent& event);

// The intents of one step, in order; never more than three, so no step allocates.
class HotkeyIntents {
public:
    HotkeyIntents() = default;
    HotkeyIntents(std::initializer_list<HotkeyIntent> intents);

    void push(HotkeyIntent intent) { items_[count_++] = intent; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const HotkeyIntent* begin() const { return items_.data(); }
    const HotkeyIntent* end() const { return items_.data() + count_; }
    HotkeyIntent operator[](std::size_t index) const { return items_[index]; }
    bool operator==(const HotkeyIntents& other) const;

private:
    std::array<HotkeyIntent, 3> items_{};
    std::size_t count_ = 0;
};

std::string describe(const HotkeyIntents& intents);

// Turns the bound key's events, each stamped with a monotonic time in seconds, into dictation
// intents: hold, toggle and double-tap lock. A plain value with no clock or thread of its own;
// its owner serialises every call.
class HotkeyMachine {
public:
    struct Configuration {
        HotkeyBinding binding;
        double holdThreshold = 0.25;  // seconds a hold binding is held before dictation begins
        bool doubleTapLock = false;   // hold bindings only: tap, then press again, locks dictation on
        double doubleTapWindow = 0.35; // seconds after the first tap's release the second press may come

        bool operator==(const Configuration&) const = default;
    };

    // One of six cases, each with only its own payload.
    struct Phase {
        struct Idle {
            bool operator==(const Idle&) const = default;
        };
        struct Pressed {
            double since = 0;
            bool operator==(const Pressed&) const = default;
        };
        struct Holding {
            bool operator==(const Holding&) const = default;
        };
        struct AwaitingSecondTap {
            double deadline = 0;
            bool operator==(const AwaitingSecondTap&) const = default;
        };
        struct Locked {
            bool triggerDown = false; // the press that started it is still down
            bool operator==(const Locked&) const = default;
        };
        struct Unlocking {
            bool operator==(const Unlocking&) const = default;
        };

        std::variant<Idle, Pressed, Holding, AwaitingSecondTap, Locked, Unlocking> value;

        static Phase idle() { return {Idle{}}; }
        static Phase pressed(double since) { return {Pressed{since}}; }
        static Phase holding() { return {Holding{}}; }
        static Phase awaitingSecondTap(double deadline) { return {AwaitingSecondTap{deadline}}; }
        static Phase locked(bool triggerDown) { return {Locked{triggerDown}}; }
        static Phase unlocking() { return {Unlocking{}}; }

        template <class Case>
        bool is() const
        {
            return std::holds_alternative<Case>(value);
        }

        bool operator==(const Phase&) const = default;
    };

    explicit HotkeyMachine(Configuration configuration) : configuration_(configuration) {}

    const Configuration& configuration() const { return configuration_; }
    const Phase& phase() const { return phase_; }

    HotkeyIntents handle(const HotkeyEvent& event, double now);
    // When the machine next needs an event to make progress, if ever.
    std::optional<double> nextDeadline() const;
    bool isDictating() const { return phase_.is<Phase::Holding>() || phase_.is<Phase::Locked>(); }

private:
    void keyDown(double now, HotkeyIntents& out);
    void keyUp(double now);

    Configuration configuration_;
    Phase phase_;
};

std::string describe(const HotkeyMachine::Phase& phase);

} // namespace orvane
