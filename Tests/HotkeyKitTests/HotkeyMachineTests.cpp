/*
 * Feeds scripted key events to a HotkeyMachine and checks its reaction to each one. A case is a
 * configuration plus a list of steps that share one machine, so a step's expected phase depends on
 * the steps before it. Time is a plain number passed with the event, so thresholds can be hit
 * exactly and without waiting. After handle returns the intents, the test reads the phase,
 * deadline and dictating flag from the same machine.
 */
#include "HotkeyKit/HotkeyMachine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// GoogleTest finds this printer by argument-dependent lookup, so it must sit in orvane, the
// namespace around HotkeyMachine. In the unnamed namespace below, the lookup would miss it and
// failures would not print through describe.
void PrintTo(const HotkeyMachine::Phase& phase, std::ostream* os) { *os << describe(phase); }

namespace {

using Phase = HotkeyMachine::Phase;
using Config = HotkeyMachine::Configuration;
constexpr auto begin = HotkeyIntent::beginDictation;
constexpr auto end = HotkeyIntent::endDictation;
constexpr auto restart = HotkeyIntent::tapNeedsRestart;
// The code the X11 translator tests expect for the right Alt key; the hold cases need it to match
// rightOptionHold.
constexpr std::uint16_t bound = 61;
// A real key code, not a marker for "no key": the translator tests expect 0 for the A key.
constexpr std::uint16_t other = 0;

// The defaults suit the hold cases, where the bound key is itself a modifier and its press arrives
// with option set. Toggle cases pass the space code and their own modifiers.
HotkeyEvent down(std::uint16_t code = bound, HotkeyModifiers modifiers = HotkeyModifiers::option)
{
    return HotkeyEvent::keyDown(code, modifiers);
}
HotkeyEvent up(std::uint16_t code = bound) { return HotkeyEvent::keyUp(code); }
HotkeyEvent tick() { return HotkeyEvent::tick(); }
HotkeyEvent disabled() { return HotkeyEvent::tapDisabled(); }

// The numbers are the hold threshold and the double-tap window; the flag between them turns the
// double-tap lock on. A press at 0.0 has its deadline at 0.25, and with the lock on a release at
// 0.1 opens a window until 0.1 + 0.35.
const Config hold{HotkeyBinding::rightOptionHold, 0.25, false, 0.35};
const Config holdLock{HotkeyBinding::rightOptionHold, 0.25, true, 0.35};
const Config toggle{HotkeyBinding::optionSpaceToggle, 0.25, false, 0.35};
// Differs from toggle only in the lock flag, to show that the flag changes nothing for this
// binding.
const Config toggleLock{HotkeyBinding::optionSpaceToggle, 0.25, true, 0.35};

struct Step {
    HotkeyEvent event;
    double at;
    HotkeyIntents intents;
    Phase phase;
    // Leaving it out still asserts something: the machine must report no deadline, as in idle,
    // holding, locked and unlocking.
    std::optional<double> deadline = std::nullopt;
};

struct Case {
    std::string name;
    Config config;
    std::vector<Step> steps;
};

// Expected deadlines are written as sums such as 0.1 + 0.35 because the doubles are compared
// exactly. A literal 0.45 could differ in the last bit from the result of the addition and fail
// the step.
std::vector<Case> cases()
{
    const auto space = HotkeyBinding::optionSpaceToggle.keyCode;
    // Elapsed time is applied before the event itself, and a threshold counts as reached when the
    // time equals it. So a release at 0.25 gives begin and then end, and tapDisabled at 0.3 gives
    // begin, end and restart with no tick in between. In locked, true means the key is still down:
    // repeats are ignored until the release turns it to false, and the next press ends dictation.
    // NaN fails ordered comparisons, so a tick with it leaves phase and deadline alone.
    return {
        {"hold begins at the tick and ends on release", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {tick(), 0.255, {begin}, Phase::holding()},
            {up(), 2.0, {end}, Phase::idle()},
        }},
        {"tick just before the threshold does nothing", hold, {
            {down(), 1.0, {}, Phase::pressed(1.0), 1.25},
            {tick(), 1.2499, {}, Phase::pressed(1.0), 1.25},
            {tick(), 1.25, {begin}, Phase::holding()},
        }},
        {"release exactly at the threshold is a hold", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.25, {begin, end}, Phase::idle()},
        }},
        {"quick tap without lock returns to idle", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.1, {}, Phase::idle()},
            {tick(), 0.3, {}, Phase::idle()},
        }},
        {"auto-repeat keeps since and begins through the time step", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {down(), 0.1, {}, Phase::pressed(0.0), 0.25},
            {down(), 0.3, {begin}, Phase::holding()},
            {down(), 0.4, {}, Phase::holding()},
            {up(), 0.5, {end}, Phase::idle()},
        }},
        {"other keys never change the phase but run the time step", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {down(other, {}), 0.1, {}, Phase::pressed(0.0), 0.25},
            {up(other), 0.3, {begin}, Phase::holding()},
            {down(other, HotkeyModifiers::option), 0.4, {}, Phase::holding()},
            {up(other), 0.5, {}, Phase::holding()},
            {up(), 0.6, {end}, Phase::idle()},
        }},
        {"double tap locks and the next press unlocks", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.1, {}, Phase::awaitingSecondTap(0.1 + 0.35), 0.1 + 0.35},
            {down(), 0.3, {begin}, Phase::locked(true)},
            {down(), 0.35, {}, Phase::locked(true)},
            {up(), 0.4, {}, Phase::locked(false)},
            {up(), 1.0, {}, Phase::locked(false)},
            {tick(), 5.0, {}, Phase::locked(false)},
            {down(), 9.0, {end}, Phase::unlocking()},
            {down(), 9.05, {}, Phase::unlocking()},
            {up(), 9.1, {}, Phase::idle()},
        }},
        {"double-tap window is measured from the first release", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.2, {}, Phase::awaitingSecondTap(0.2 + 0.35), 0.2 + 0.35},
            {down(), 0.5, {begin}, Phase::locked(true)},
        }},
        {"window expires on the tick", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.1, {}, Phase::awaitingSecondTap(0.1 + 0.35), 0.1 + 0.35},
            {tick(), 0.4499, {}, Phase::awaitingSecondTap(0.1 + 0.35), 0.1 + 0.35},
            {tick(), 0.455, {}, Phase::idle()},
        }},
        {"second press at the deadline is a fresh press", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.1, {}, Phase::awaitingSecondTap(0.1 + 0.35), 0.1 + 0.35},
            {down(), 0.1 + 0.35, {}, Phase::pressed(0.1 + 0.35), 0.1 + 0.35 + 0.25},
            {tick(), 0.1 + 0.35 + 0.25, {begin}, Phase::holding()},
            {up(), 1.0, {end}, Phase::idle()},
        }},
        {"other key expires the window", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.1, {}, Phase::awaitingSecondTap(0.1 + 0.35), 0.1 + 0.35},
            {down(other, {}), 0.5, {}, Phase::idle()},
        }},
        {"long first press with lock on is a plain hold", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {tick(), 0.255, {begin}, Phase::holding()},
            {up(), 0.6, {end}, Phase::idle()},
            {down(), 0.7, {}, Phase::pressed(0.7), 0.95},
        }},
        {"toggle begins at once and ends on the next press", toggle, {
            {down(space, HotkeyModifiers::option), 0.0, {begin}, Phase::locked(true)},
            {up(space), 0.1, {}, Phase::locked(false)},
            {down(space, HotkeyModifiers::option), 5.0, {end}, Phase::unlocking()},
            {up(space), 5.1, {}, Phase::idle()},
        }},
        {"toggle ignores the double-tap lock", toggleLock, {
            {down(space, HotkeyModifiers::option), 0.0, {begin}, Phase::locked(true)},
            {up(space), 0.1, {}, Phase::locked(false)},
            {tick(), 1.0, {}, Phase::locked(false)},
        }},
        {"bound key needs its modifiers down, extra ones allowed", toggle, {
            {down(space, {}), 0.0, {}, Phase::idle()},
            {down(space, HotkeyModifiers::command), 0.1, {}, Phase::idle()},
            {down(space, HotkeyModifiers::option | HotkeyModifiers::shift), 0.2, {begin}, Phase::locked(true)},
            {up(space), 0.3, {}, Phase::locked(false)},
            {down(space, {}), 0.4, {}, Phase::locked(false)},
            {down(space, HotkeyModifiers::option), 0.5, {end}, Phase::unlocking()},
        }},
        {"toggle release counts without the modifier", toggle, {
            {down(space, HotkeyModifiers::option), 0.0, {begin}, Phase::locked(true)},
            {up(space), 0.1, {}, Phase::locked(false)},
        }},
        {"tap disabled in idle", hold, {
            {disabled(), 0.0, {restart}, Phase::idle()},
        }},
        {"tap disabled before the threshold", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {disabled(), 0.1, {restart}, Phase::idle()},
            {up(), 0.2, {}, Phase::idle()},
        }},
        {"tap disabled past the threshold before any tick", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {disabled(), 0.3, {begin, end, restart}, Phase::idle()},
        }},
        {"tap disabled while holding", hold, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {tick(), 0.26, {begin}, Phase::holding()},
            {disabled(), 0.5, {end, restart}, Phase::idle()},
            {up(), 0.6, {}, Phase::idle()},
        }},
        {"tap disabled while awaiting the second tap", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {up(), 0.1, {}, Phase::awaitingSecondTap(0.1 + 0.35), 0.1 + 0.35},
            {disabled(), 0.2, {restart}, Phase::idle()},
        }},
        {"tap disabled while locked with the key down", toggle, {
            {down(space, HotkeyModifiers::option), 0.0, {begin}, Phase::locked(true)},
            {disabled(), 0.1, {end, restart}, Phase::idle()},
        }},
        {"tap disabled while locked hands-free", toggle, {
            {down(space, HotkeyModifiers::option), 0.0, {begin}, Phase::locked(true)},
            {up(space), 0.1, {}, Phase::locked(false)},
            {disabled(), 3.0, {end, restart}, Phase::idle()},
        }},
        {"tap disabled while unlocking", toggle, {
            {down(space, HotkeyModifiers::option), 0.0, {begin}, Phase::locked(true)},
            {up(space), 0.1, {}, Phase::locked(false)},
            {down(space, HotkeyModifiers::option), 1.0, {end}, Phase::unlocking()},
            {disabled(), 1.1, {restart}, Phase::idle()},
        }},
        {"a time that is not a number fires nothing", holdLock, {
            {down(), 0.0, {}, Phase::pressed(0.0), 0.25},
            {tick(), std::numeric_limits<double>::quiet_NaN(), {}, Phase::pressed(0.0), 0.25},
        }},
    };
}

TEST(HotkeyMachine, Transitions)
{
    for (const auto& c : cases()) {
        // A fresh machine per case, because several cases stop in a phase other than idle, such as
        // unlocking.
        HotkeyMachine machine(c.config);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& step = c.steps[i];
            SCOPED_TRACE(c.name + ", step " + std::to_string(i) + ": " + describe(step.event));
            auto intents = machine.handle(step.event, step.at);
            EXPECT_EQ(describe(intents), describe(step.intents));
            EXPECT_EQ(machine.phase(), step.phase);
            EXPECT_EQ(machine.nextDeadline(), step.deadline);
            // The expected flag is derived from the expected phase. Pressed and awaitingSecondTap
            // come before begin, and unlocking comes after end, so they do not count as dictating
            // even if the key is down.
            EXPECT_EQ(machine.isDictating(), step.phase.is<Phase::Holding>() || step.phase.is<Phase::Locked>());
        }
    }
}

// If the two machines shared any state, releasing the key on the copy would also move the original
// out of pressed.
TEST(HotkeyMachine, CopyIsIndependent)
{
    HotkeyMachine machine(hold);
    machine.handle(down(), 0.0);
    HotkeyMachine copy = machine;
    // 0.1 is below the 0.25 threshold and the lock is off, so the copy drops straight to idle.
    copy.handle(up(), 0.1);
    EXPECT_EQ(machine.phase(), Phase::pressed(0.0));
    EXPECT_EQ(copy.phase(), Phase::idle());
}

} // namespace
} // namespace orvane
