#include "HotkeyKit/HotkeyMachine.hpp"

#include <algorithm>

namespace orvane {

using Kind = HotkeyMachine::Phase::Kind;

HotkeyIntents::HotkeyIntents(std::initializer_list<HotkeyIntent> intents)
{
    for (auto intent : intents) {
        if (count_ < items_.size())
            push(intent);
    }
}

bool HotkeyIntents::operator==(const HotkeyIntents& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool HotkeyMachine::Phase::operator==(const Phase& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::pressed:
    case Kind::awaitingSecondTap:
        return time == other.time;
    case Kind::locked:
        return triggerDown == other.triggerDown;
    default:
        return true;
    }
}

HotkeyIntents HotkeyMachine::handle(const HotkeyEvent& event, double now)
{
    HotkeyIntents out;
    const bool hold = configuration_.binding.isHold();

    // Time step, for every event: a hold whose threshold passed begins, an expired window closes.
    if (phase_.kind == Kind::pressed && hold && now >= phase_.time + configuration_.holdThreshold) {
        phase_ = Phase::holding();
        out.push(HotkeyIntent::beginDictation);
    } else if (phase_.kind == Kind::awaitingSecondTap && now >= phase_.time) {
        phase_ = Phase::idle();
    }

    const auto& binding = configuration_.binding;
    switch (event.kind) {
    case HotkeyEvent::Kind::tick:
        break;
    case HotkeyEvent::Kind::tapDisabled:
        if (isDictating())
            out.push(HotkeyIntent::endDictation);
        out.push(HotkeyIntent::tapNeedsRestart);
        phase_ = Phase::idle();
        break;
    case HotkeyEvent::Kind::keyDown:
        // Extra held modifiers are allowed: ⌥Space also fires on ⌥⇧Space.
        if (event.code == binding.keyCode && event.modifiers.contains(binding.modifiers))
            keyDown(now, out);
        break;
    case HotkeyEvent::Kind::keyUp:
        // Honoured whatever is held, so letting go of ⌥ before Space still ends a ⌥Space press.
        if (event.code == binding.keyCode) {
            if (phase_.kind == Kind::holding)
                out.push(HotkeyIntent::endDictation);
            keyUp(now);
        }
        break;
    }
    return out;
}

void HotkeyMachine::keyDown(double now, HotkeyIntents& out)
{
    switch (phase_.kind) {
    case Kind::idle:
        if (configuration_.binding.isHold()) {
            phase_ = Phase::pressed(now);
        } else {
            phase_ = Phase::locked(true);
            out.push(HotkeyIntent::beginDictation);
        }
        break;
    case Kind::awaitingSecondTap:
        phase_ = Phase::locked(true);
        out.push(HotkeyIntent::beginDictation);
        break;
    case Kind::locked:
        if (!phase_.triggerDown) {
            phase_ = Phase::unlocking();
            out.push(HotkeyIntent::endDictation);
        }
        break;
    case Kind::pressed:
    case Kind::holding:
    case Kind::unlocking:
        break; // auto-repeat
    }
}

void HotkeyMachine::keyUp(double now)
{
    switch (phase_.kind) {
    case Kind::pressed:
        if (configuration_.binding.isHold() && configuration_.doubleTapLock)
            phase_ = Phase::awaitingSecondTap(now + configuration_.doubleTapWindow);
        else
            phase_ = Phase::idle();
        break;
    case Kind::holding:
    case Kind::unlocking:
        phase_ = Phase::idle();
        break;
    case Kind::locked:
        phase_ = Phase::locked(false);
        break;
    case Kind::idle:
    case Kind::awaitingSecondTap:
        break;
    }
}

std::optional<double> HotkeyMachine::nextDeadline() const
{
    if (phase_.kind == Kind::awaitingSecondTap)
        return phase_.time;
    if (phase_.kind == Kind::pressed && configuration_.binding.isHold())
        return phase_.time + configuration_.holdThreshold;
    return std::nullopt;
}

std::string describe(const HotkeyEvent& event)
{
    switch (event.kind) {
    case HotkeyEvent::Kind::keyDown:
        return "keyDown(" + std::to_string(event.code) + ", " + std::to_string(event.modifiers.rawValue) + ")";
    case HotkeyEvent::Kind::keyUp:
        return "keyUp(" + std::to_string(event.code) + ")";
    case HotkeyEvent::Kind::tapDisabled:
        return "tapDisabled";
    case HotkeyEvent::Kind::tick:
        return "tick";
    }
    return "";
}

std::string describe(const HotkeyIntents& intents)
{
    std::string out = "[";
    for (auto intent : intents) {
        if (out.size() > 1)
            out += ", ";
        out += name(intent);
    }
    return out + "]";
}

std::string describe(const HotkeyMachine::Phase& phase)
{
    switch (phase.kind) {
    case Kind::idle:
        return "idle";
    case Kind::pressed:
        return "pressed(" + std::to_string(phase.time) + ")";
    case Kind::holding:
        return "holding";
    case Kind::awaitingSecondTap:
        return "awaitingSecondTap(" + std::to_string(phase.time) + ")";
    case Kind::locked:
        return phase.triggerDown ? "locked(down)" : "locked(up)";
    case Kind::unlocking:
        return "unlocking";
    }
    return "";
}

} // namespace orvane
