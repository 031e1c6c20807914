/*
 * Steps the hotkey state machine: handle first lets elapsed time change the phase, then applies
 * the event to the phase that results, and returns the intents in the order they arose. The clock
 * reading comes from the caller, who is expected to ask nextDeadline after a step and send a tick
 * once that time has passed. Phase is the only state carried between steps, since the
 * configuration stays fixed for the life of a machine. The describe functions render events,
 * intents and phases as text.
 */
#include "HotkeyKit/HotkeyMachine.hpp"

#include "Store/Overloaded.hpp"

#include <algorithm>

namespace orvane {

using Phase = HotkeyMachine::Phase;

HotkeyIntents::HotkeyIntents(std::initializer_list<HotkeyIntent> intents)
{
    for (auto intent : intents) {
        // Entries beyond the array's three slots are dropped here, because push itself does not
        // check the bound.
        if (count_ < items_.size())
            push(intent);
    }
}

bool HotkeyIntents::operator==(const HotkeyIntents& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

HotkeyIntents HotkeyMachine::handle(const HotkeyEvent& event, double now)
{
    HotkeyIntents out;
    const bool hold = configuration_.binding.isHold();

    // Time step, for every event: a hold whose threshold passed begins, an expired window closes.
    if (const auto* pressed = std::get_if<Phase::Pressed>(&phase_.value);
        pressed && hold && now >= pressed->since + configuration_.holdThreshold) {
        // Runs before the event is looked at, so a late tick loses nothing. Pressed at 10.0 with a
        // threshold of 0.25, a release at 10.3 without a tick in between returns beginDictation
        // and then endDictation; a release at 10.2 returns neither.
        phase_ = Phase::holding();
        out.push(HotkeyIntent::beginDictation);
    } else if (const auto* waiting = std::get_if<Phase::AwaitingSecondTap>(&phase_.value);
               waiting && now >= waiting->deadline) {
        // The deadline itself already counts as expired, so a press arriving exactly then finds
        // the idle phase and starts a new press instead of locking.
        phase_ = Phase::idle();
    }

    const auto& binding = configuration_.binding;
    switch (event.kind) {
    case HotkeyEvent::Kind::tick:
        break;
    case HotkeyEvent::Kind::tapDisabled:
        // Looks at the phase after the time step, so an interruption just past the threshold
        // returns beginDictation, endDictation and tapNeedsRestart, which fills all three slots.
        if (isDictating())
            out.push(HotkeyIntent::endDictation);
        out.push(HotkeyIntent::tapNeedsRestart);
        phase_ = Phase::idle();
        break;
    case HotkeyEvent::Kind::keyDown:
        // Extra held modifiers are allowed: Alt+Space also fires on Alt+Shift+Space.
        if (event.code == binding.keyCode && event.modifiers.contains(binding.modifiers))
            keyDown(now, out);
        break;
    case HotkeyEvent::Kind::keyUp:
        // Honoured whatever is held, so letting go of Alt before Space still ends an Alt+Space press.
        if (event.code == binding.keyCode) {
            // Only a held dictation ends on release. A locked one continues, and in the unlocking
            // phase endDictation already went out with the press.
            if (phase_.is<Phase::Holding>())
                out.push(HotkeyIntent::endDictation);
            keyUp(now);
        }
        break;
    }
    return out;
}

// A repeated keyDown while pressed keeps the original start time, so auto-repeat cannot push the
// hold threshold back.
void HotkeyMachine::keyDown(double now, HotkeyIntents& out)
{
    std::visit(overloaded{
                   [&](const Phase::Idle&) {
                       // A hold binding must first outlast the threshold, so no intent goes out
                       // yet; any other binding starts dictating on the press.
                       if (configuration_.binding.isHold()) {
                           phase_ = Phase::pressed(now);
                       } else {
                           phase_ = Phase::locked(true);
                           out.push(HotkeyIntent::beginDictation);
                       }
                   },
                   [&](const Phase::AwaitingSecondTap&) {
                       phase_ = Phase::locked(true);
                       out.push(HotkeyIntent::beginDictation);
                   },
                   [&](const Phase::Locked& locked) {
                       // Auto-repeat of the press that locked arrives with triggerDown still set
                       // and is ignored; only a press after a release ends the dictation.
                       if (!locked.triggerDown) {
                           phase_ = Phase::unlocking();
                           out.push(HotkeyIntent::endDictation);
                       }
                   },
                   [](const auto&) {}, // pressed, holding, unlocking: auto-repeat
               },
               phase_.value);
}

void HotkeyMachine::keyUp(double now)
{
    std::visit(overloaded{
                   [&](const Phase::Pressed&) {
                       // Still pressed at release means the threshold was not reached, so this was
                       // a tap. Released at 10.1 with a window of 0.35, the second press must come
                       // before 10.45.
                       if (configuration_.binding.isHold() && configuration_.doubleTapLock)
                           phase_ = Phase::awaitingSecondTap(now + configuration_.doubleTapWindow);
                       else
                           phase_ = Phase::idle();
                   },
                   [&](const Phase::Holding&) { phase_ = Phase::idle(); },
                   [&](const Phase::Unlocking&) { phase_ = Phase::idle(); },
                   [&](const Phase::Locked&) { phase_ = Phase::locked(false); },
                   [](const auto&) {}, // idle, awaiting the second tap
               },
               phase_.value);
}

// Holding, locked, unlocking and idle change only through key or tap events, so they need no tick.
// The times returned match the inclusive comparisons in handle, so a tick exactly on time is
// enough.
std::optional<double> HotkeyMachine::nextDeadline() const
{
    if (const auto* waiting = std::get_if<Phase::AwaitingSecondTap>(&phase_.value))
        return waiting->deadline;
    if (const auto* pressed = std::get_if<Phase::Pressed>(&phase_.value); pressed && configuration_.binding.isHold())
        return pressed->since + configuration_.holdThreshold;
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
        // More than the opening bracket means an intent was already written and a separator is
        // due.
        if (out.size() > 1)
            out += ", ";
        out += name(intent);
    }
    return out + "]";
}

std::string describe(const HotkeyMachine::Phase& phase)
{
    return std::visit(overloaded{
                          [](const Phase::Idle&) -> std::string { return "idle"; },
                          [](const Phase::Pressed& p) { return "pressed(" + std::to_string(p.since) + ")"; },
                          [](const Phase::Holding&) -> std::string { return "holding"; },
                          [](const Phase::AwaitingSecondTap& p) {
                              return "awaitingSecondTap(" + std::to_string(p.deadline) + ")";
                          },
                          [](const Phase::Locked& p) -> std::string {
                              return p.triggerDown ? "locked(down)" : "locked(up)";
                          },
                          [](const Phase::Unlocking&) -> std::string { return "unlocking"; },
                      },
                      phase.value);
}

} // namespace orvane
