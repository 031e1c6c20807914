#include "HotkeyKit/HotkeyEngine.hpp"
#include "HotkeyKit/HotkeyMachine.hpp"
#include "Platform/Keyboard/FakeKeyboard.hpp"
#include "Platform/Keyboard/X11KeyTranslator.hpp"
#include "Store/Clock.hpp"

#include <benchmark/benchmark.h>

namespace orvane {
namespace {

const HotkeyMachine::Configuration config{HotkeyBinding::rightOptionHold, 0.25, true, 0.35};

// The common case on the tap thread: a key the binding does not use.
void machineOtherKey(benchmark::State& state)
{
    HotkeyMachine machine(config);
    double now = 0;
    for (auto _ : state) {
        auto intents = machine.handle(HotkeyEvent::keyDown(0, {}), now += 0.01);
        benchmark::DoNotOptimize(intents);
    }
}
BENCHMARK(machineOtherKey);

// A full hold: press, tick past the threshold, release.
void machineHold(benchmark::State& state)
{
    HotkeyMachine machine(config);
    double now = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine.handle(HotkeyEvent::keyDown(61, HotkeyModifiers::option), now));
        benchmark::DoNotOptimize(machine.handle(HotkeyEvent::tick(), now + 0.3));
        benchmark::DoNotOptimize(machine.handle(HotkeyEvent::keyUp(61), now + 1));
        now += 2;
    }
}
BENCHMARK(machineHold);

void translateKey(benchmark::State& state)
{
    X11KeyTranslator translator;
    for (auto _ : state) {
        benchmark::DoNotOptimize(translator.translate(38, true));
        benchmark::DoNotOptimize(translator.translate(38, false));
    }
}
BENCHMARK(translateKey);

// What the tap callback costs per typed key that is not the dictation key, with a subscriber.
void engineOtherKey(benchmark::State& state)
{
    auto keyboard = std::make_shared<FakeKeyboard>();
    HotkeyEngine engine({keyboard, std::make_shared<LiveClock>(), std::nullopt});
    auto intents = engine.intents();
    engine.start(config);
    for (auto _ : state) {
        keyboard->sendKeyDown(0, 0);
        keyboard->sendKeyUp(0, 0);
    }
    engine.stop();
}
BENCHMARK(engineOtherKey);

} // namespace
} // namespace orvane
