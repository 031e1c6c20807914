/*
 * Measures the store's machinery with features small enough that their own work hardly counts: a
 * send that ends in the reducer, a send whose effect answers through the main queue, and a channel
 * between two threads. The store benchmarks use a manual queue, which the benchmark thread itself
 * runs while it waits, so no event loop is needed.
 */
#include "Store/Channel.hpp"
#include "Store/MainQueue.hpp"
#include "Store/Store.hpp"

#include <benchmark/benchmark.h>

#include <thread>
#include <variant>

namespace orvane {
namespace {

struct CounterFeature {
    struct State {
        long count = 0;
        bool operator==(const State&) const = default;
    };
    struct Increment {};
    using Action = std::variant<Increment>;
    // The action goes unread because Increment is the only alternative.
    static Effect<Action> reduce(State& state, const Action&) {
        ++state.count;
        return Effect<Action>::none();
    }
};

// One send: binding step, reduce, no effect, observers told.
void storeSendReduce(benchmark::State& bench) {
    auto queue = std::make_shared<ManualMainQueue>();
    Store<CounterFeature> store(CounterFeature::State{}, queue);
    // Declared before the subscription, whose callback writes to it by reference, so it is
    // destroyed after it.
    long observed = 0;
    auto subscription = store.observe(&CounterFeature::State::count, [&](long value) { observed = value; });
    for (auto _ : bench) store.send(CounterFeature::Increment{});
    benchmark::DoNotOptimize(observed);
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(storeSendReduce)->Repetitions(10)->ReportAggregatesOnly(true);

struct PingFeature {
    struct State {
        long pongs = 0;
        bool operator==(const State&) const = default;
    };
    struct Ping {};
    struct Pong {};
    using Action = std::variant<Ping, Pong>;
    // Ping starts an effect that sends Pong, and Pong starts none, so each Ping makes exactly one
    // round trip.
    static Effect<Action> reduce(State& state, const Action& action) {
        if (std::holds_alternative<Pong>(action)) {
            ++state.pongs;
            return Effect<Action>::none();
        }
        return Effect<Action>::run([](Send<Action> send) { send(Pong{}); });
    }
};

// An effect on the pool answering through the main queue: the cost of going off the main thread and back.
void storeEffectRoundTrip(benchmark::State& bench) {
    auto queue = std::make_shared<ManualMainQueue>();
    Store<PingFeature> store(PingFeature::State{}, queue);
    for (auto _ : bench) {
        // The count grows across iterations, so the wait is for a rise: from 3, it ends at 4.
        long before = store.state().pongs;
        store.send(PingFeature::Ping{});
        if (!queue->runUntil([&] { return store.state().pongs > before; }, std::chrono::seconds(5))) {
            bench.SkipWithError("the effect never answered");
            break;
        }
    }
    // A Pong can be counted before its effect is seen as finished, so the last one is given time
    // to end before the store goes.
    queue->runUntil([&] { return store.runningEffectCount() == 0; }, std::chrono::seconds(5));
}
BENCHMARK(storeEffectRoundTrip)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime();

// One producer thread against one consumer, 100 000 items per iteration.
void channelThroughput(benchmark::State& bench) {
    constexpr int items = 100'000;
    for (auto _ : bench) {
        // Made anew each time, since finish ends the stream for good.
        auto channel = Channel<int>::make();
        std::thread producer([p = std::move(channel.producer)] {
            for (int i = 0; i < items; ++i) p.yield(i);
            p.finish();
        });
        // The sum reaches 4,999,950,000, too large for 32 bits.
        long sum = 0;
        while (auto value = channel.consumer.next()) sum += *value;
        // A std::thread destroyed while still joinable terminates the program.
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations() * items);
}
BENCHMARK(channelThroughput)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace
} // namespace orvane
