/*
 * Exercises the pieces the store is built on, namely channels, clocks, the worker pool and the
 * locked value, and then the store's own handling of threads. Most of the background work runs on
 * real threads. Where it runs on the pool, the tests wait for quiescence, meaning that the tasks
 * have ended or are blocked on a channel or a clock, before they look at results. The time limits
 * only keep a failing test from hanging. In the store tests a manual main queue holds posted
 * actions until the test runs it.
 */
#include "Fixtures.hpp"

#include "Store/Channel.hpp"
#include "Store/Clock.hpp"
#include "Store/LockIsolated.hpp"
#include "Store/TestClock.hpp"
#include "Store/TestContext.hpp"
#include "Store/WorkerPool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// ---- channel ---------------------------------------------------------------

struct TerminationLog {
    LockIsolated<std::vector<ChannelTermination>> calls;
    // The handler keeps a pointer to this log, so the channel has to end while the log is still
    // alive.
    void attach(const ChannelProducer<int>& producer) {
        producer.onTermination([this](ChannelTermination t) { calls.withValue([&](auto& v) { v.push_back(t); }); });
    }
};

// The first side to end the channel decides the reason that is reported. The finish and stop that
// follow in each case must add no second call.
TEST(Channel, TerminationRunsOnceWhicheverSideEnds) {
    struct Case {
        const char* name;
        std::function<void(Channel<int>&)> end;
        ChannelTermination expected;
    };
    const std::vector<Case> cases = {
        {"producer finishes", [](Channel<int>& c) { c.producer.finish(); }, ChannelTermination::finished},
        {"consumer stops", [](Channel<int>& c) { c.consumer.stop(); }, ChannelTermination::cancelled},
        {"consumer destroyed", [](Channel<int>& c) { c.consumer = ChannelConsumer<int>(); },
         ChannelTermination::cancelled},
        {"consumer cancelled",
         [](Channel<int>& c) {
             // The token is cancelled before the read begins, so next() must notice that by itself
             // and not wait for a value.
             CancellationToken token;
             token.cancel();
             EXPECT_EQ(c.consumer.next(token), std::nullopt);
         },
         ChannelTermination::cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto channel = Channel<int>::make();
        TerminationLog log;
        log.attach(channel.producer);
        c.end(channel);
        // Every later ending is a no-op.
        channel.producer.finish();
        channel.consumer.stop();
        EXPECT_EQ(log.calls.value(), std::vector<ChannelTermination>{c.expected});
        // Once the channel has ended, yield returns false to tell a producer that its value was
        // not taken.
        EXPECT_FALSE(channel.producer.yield(1));
    }
}

TEST(Channel, BufferedValuesOutliveFinishButNotStop) {
    auto finished = Channel<int>::make();
    finished.producer.yield(1);
    finished.producer.yield(2);
    finished.producer.finish();
    std::vector<int> drained;
    // The loop ends by itself because finish() was called: it hands out the two buffered values
    // and then sees the end.
    for (int value : finished.consumer) drained.push_back(value);
    EXPECT_EQ(drained, (std::vector<int>{1, 2}));

    auto stopped = Channel<int>::make();
    stopped.producer.yield(1);
    // Stopping is the reader's own decision, so the value still in the buffer is thrown away.
    stopped.consumer.stop();
    EXPECT_EQ(stopped.consumer.next(), std::nullopt);
}

TEST(Channel, DroppingTheLastProducerFinishes) {
    auto channel = Channel<int>::make();
    TerminationLog log;
    {
        // Moving the producer out leaves none behind in the channel, so the end of this scope
        // drops the last one. The 5 is still read before the end is seen.
        auto producer = std::move(channel.producer);
        log.attach(producer);
        producer.yield(5);
    }
    EXPECT_EQ(channel.consumer.next(), 5);
    EXPECT_EQ(channel.consumer.next(), std::nullopt);
    EXPECT_EQ(log.calls.value(), std::vector<ChannelTermination>{ChannelTermination::finished});
}

TEST(Channel, ManyProducersKeepTheirOrderAndABlockedReaderWakes) {
    constexpr int producers = 4;
    constexpr int perProducer = 2000;
    auto channel = Channel<std::pair<int, int>>::make();
    std::atomic<int> terminations{0};
    channel.producer.onTermination([&](ChannelTermination) { ++terminations; });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p, producer = channel.producer] {
            for (int i = 0; i < perProducer; ++i) producer.yield({p, i});
        });
    // Finishes only after the producers have been joined, so no value can arrive after the end. It
    // has a thread of its own because the main thread is already reading.
    std::thread finisher([&] {
        for (auto& t : threads) t.join();
        channel.producer.finish();
    });
    // Holds the next number expected from each producer. Values of different producers may mix
    // freely, but those of one producer must come as 0, 1, 2 and so on.
    std::vector<int> nextExpected(producers, 0);
    int total = 0;
    while (auto item = channel.consumer.next()) {
        EXPECT_EQ(item->second, nextExpected[item->first]++);
        ++total;
    }
    finisher.join();
    EXPECT_EQ(total, producers * perProducer);
    // The threads' copies of the producer go away at different times, yet only the finish ends the
    // channel, and it does so once.
    EXPECT_EQ(terminations.load(), 1);
}

TEST(Channel, RacingEndsTerminateExactlyOnce) {
    // Which side wins differs from round to round, so the test repeats the race and checks only
    // that the handler ran exactly once.
    for (int round = 0; round < 200; ++round) {
        auto channel = Channel<int>::make();
        std::atomic<int> calls{0};
        channel.producer.onTermination([&](ChannelTermination) { ++calls; });
        std::thread producer([p = channel.producer] {
            p.yield(1);
            p.finish();
        });
        std::thread consumer([c = std::move(channel.consumer)]() mutable { c.stop(); });
        producer.join();
        consumer.join();
        ASSERT_EQ(calls.load(), 1) << "round " << round;
    }
}

TEST(Channel, CancellingAWaitingReaderEndsItsWait) {
    WorkerPool workers;
    auto channel = Channel<int>::make();
    CancellationToken token;
    std::atomic<bool> returned{false};
    workers.submit([&] {
        EXPECT_EQ(channel.consumer.next(token), std::nullopt);
        returned = true;
    });
    // Quiescent once the reader is blocked on the empty channel.
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(2s));
    // Shows that the reader was really waiting, so it is the cancel below that lets it go.
    EXPECT_FALSE(returned);
    token.cancel();
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(2s));
    EXPECT_TRUE(returned);
    // Cancelling the wait ends the channel as a whole, and the producer can see it.
    EXPECT_TRUE(channel.producer.isTerminated());
}

// ---- clocks and the pool -------------------------------------------------------

TEST(TestClock, WakesInDeadlineOrderAndLetsEachSleeperReachItsNextSleep) {
    WorkerPool workers;
    auto clock = std::make_shared<TestClock>();
    LockIsolated<std::vector<std::string>> log;
    // Stamps each entry with the clock's time at the moment the task woke, which is how the test
    // sees whether the clock stopped at the right deadline.
    auto note = [&](std::string what) {
        auto at = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now()).count();
        log.withValue([&](auto& v) { v.push_back(what + "@" + std::to_string(at)); });
    };
    workers.submit([&] {
        clock->sleep(1s);
        note("a1");
        clock->sleep(1s);
        note("a2");
    });
    workers.submit([&] {
        clock->sleep(1500ms);
        note("b");
    });
    // A single advance has to stop at 1000 and at 1500 and let the woken task go on before time
    // moves further. Jumping straight to 1999 would stamp both entries with 1999 and start the
    // second sleep of the first task too late.
    clock->advance(1999ms);
    EXPECT_EQ(log.value(), (std::vector<std::string>{"a1@1000", "b@1500"}));
    // The second sleep began at 1000 and is due at 2000, so this last millisecond is the one that
    // wakes it.
    clock->advance(1ms);
    EXPECT_EQ(log.value(), (std::vector<std::string>{"a1@1000", "b@1500", "a2@2000"}));
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

// A thread of its own (as the hotkey engine's tick thread is) may start a sleep at any moment of an
// advance: a deadline the advance passes must never be left asleep.
TEST(TestClock, ASleepStartedDuringAnAdvanceThatPassesItsDeadlineEnds) {
    auto clock = std::make_shared<TestClock>();
    constexpr int rounds = 5000;
    // The two threads take turns through these numbers: started lets the sleeper into a round, and
    // woke reports that its sleep has ended.
    std::atomic<int> started{-1};
    std::atomic<int> woke{-1};
    std::atomic<bool> stopping{false};
    std::thread sleeper([&] {
        for (int round = 0; round < rounds && !stopping; ++round) {
            // Spins instead of blocking, so that the sleep begins as close as possible to the
            // advance on the other thread.
            while (started.load() < round) {
            }
            // The deadline lies in the middle of the round's advance. In round 3 the clock goes
            // from 6 ms to 8 ms and the deadline is 7 ms, so the sleep must end whether it began
            // before, during or after the advance.
            clock->sleepUntil(Clock::Duration(std::chrono::milliseconds(2 * round + 1)), CancellationToken());
            woke = round;
        }
    });
    for (int round = 0; round < rounds; ++round) {
        started = round;
        clock->advance(2ms);
        const auto giveUp = std::chrono::steady_clock::now() + 5s;
        while (woke.load() < round && std::chrono::steady_clock::now() < giveUp) {
        }
        if (woke.load() < round) {
            // Set before the sleeper is freed, so that it leaves its loop instead of spinning for
            // a round that never starts.
            stopping = true;
            clock->advance(1ms); // free the stuck sleeper so its thread can end
            sleeper.join();
            FAIL() << "a sleep begun during round " << round << " was left asleep";
        }
    }
    sleeper.join();
}

TEST(TestClock, CancellationWakesASleeperWithFalse) {
    WorkerPool workers;
    auto clock = std::make_shared<TestClock>();
    CancellationToken token;
    // Begins at -1 so that a sleep that never returned can be told apart from one that returned
    // true or false.
    std::atomic<int> result{-1};
    workers.submit([&] { result = clock->sleep(1h, token) ? 1 : 0; });
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(2s));
    EXPECT_EQ(clock->sleeperCount(), 1u);
    token.cancel();
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(2s));
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(clock->sleeperCount(), 0u);
    // Cancelling wakes the sleeper without moving the time.
    EXPECT_EQ(clock->now(), Clock::Duration::zero());
}

TEST(LiveClock, CancelledSleepReturnsFalseAndPassedDeadlineReturnsAtOnce) {
    LiveClock clock;
    // A deadline already in the past counts as reached, so the result is true and not the false of
    // a cancelled sleep.
    EXPECT_TRUE(clock.sleepUntil(clock.now() - 1s, CancellationToken()));
    CancellationToken token;
    std::atomic<int> result{-1};
    std::thread sleeper([&] { result = clock.sleep(1h, token) ? 1 : 0; });
    // May come before or after the thread enters its sleep. Both orders must give false, so the
    // test needs no wait in between.
    token.cancel();
    sleeper.join();
    EXPECT_EQ(result.load(), 0);
    auto first = clock.now();
    EXPECT_LE(first, clock.now());
}

// The quit of the app: a live-clock timer still pending (an idle release minutes away) must not hold
// the settling up. With and without a token of its own, the sleep wakes cancelled.
TEST(WorkerPool, EndingAllWakesPendingLiveTimersAtOnce) {
    WorkerPool workers;
    auto clock = std::make_shared<LiveClock>();
    std::atomic<int> woken{0};
    CancellationToken own;
    // A sleep that ran its full time would add 10 and a cancelled one adds 1, so the 2 below means
    // that both were cancelled. The test itself never cancels a token; only endAll can wake them.
    workers.submit([&, clock] { woken += clock->sleep(180s, own) ? 10 : 1; }, own);
    workers.submit([&, clock] { woken += clock->sleep(180s) ? 10 : 1; });
    // Real time only as a deadline: the timers are minutes away, so settling at all means they woke.
    EXPECT_TRUE(workers.endAll(10s));
    EXPECT_EQ(woken.load(), 2);
    // Later work is not cancelled.
    std::atomic<bool> ran{false};
    // Asks for the cancellation of the task it runs in, which must be a fresh one after endAll.
    workers.submit([&] { ran = !currentCancellation().isCancelled(); });
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(10s));
    EXPECT_TRUE(ran.load());
}

TEST(WorkerPool, GrowsSoBlockedTasksNeverStarveEachOther) {
    WorkerPool workers;
    // Each task waits until all of them have started: only a pool that grows can finish.
    constexpr int tasks = 24;
    // One place for each task, so no task gets past the latch until all 24 run at the same time.
    std::latch allStarted(tasks);
    std::atomic<int> finished{0};
    for (int i = 0; i < tasks; ++i)
        workers.submit([&] {
            allStarted.arrive_and_wait();
            ++finished;
        });
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(10s));
    EXPECT_EQ(finished.load(), tasks);
}

// The pool can go while its tasks still run (a store's last holder may drop it on a worker):
// what was submitted still runs to its end.
TEST(WorkerPool, TasksSubmittedBeforeThePoolEndsStillRun) {
    constexpr int tasks = 3;
    // Keeps the tasks from ending while the pool goes out of scope. The pool's destructor must
    // return without waiting for them, because the release comes only afterwards.
    std::latch release(1);
    std::atomic<int> ran{0};
    {
        WorkerPool workers;
        for (int i = 0; i < tasks; ++i)
            workers.submit([&] {
                release.wait();
                ++ran;
            });
    }
    release.count_down();
    // The tasks refer to local variables of this test, so they have to be done before it returns.
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(10s));
    EXPECT_EQ(ran.load(), tasks);
}

// A store runs its effects on the pool its dependency values hold, so the pool the app built and
// installed is the one whose end cancels them; another pool's end leaves them alone.
TEST(WorkerPool, AStoreRunsItsEffectsOnThePoolOfItsValues) {
    auto clock = std::make_shared<TestClock>();
    auto installed = std::make_shared<WorkerPool>();
    WorkerPool other;
    auto queue = std::make_shared<ManualMainQueue>();
    // The store is made inside the second function so that it picks up the clock and the pool set
    // in the first.
    auto store = withDependencies(
        [&](DependencyValues& d) {
            d.set<Clock>(clock);
            d.set<WorkerPool>(installed);
        },
        [&] { return std::make_unique<Store<fixtures::TimerFeature>>(fixtures::TimerFeature::State{}, queue); });
    store->send(fixtures::TimerFeature::Start{});
    ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(2s));
    // The effect is now asleep on the test clock. Its sleeper count therefore shows, without any
    // real waiting, whether ending a pool has reached it.
    ASSERT_EQ(clock->sleeperCount(), 1u);
    EXPECT_TRUE(other.endAll(2s));
    EXPECT_EQ(clock->sleeperCount(), 1u);
    EXPECT_TRUE(installed->endAll(2s));
    EXPECT_EQ(clock->sleeperCount(), 0u);
    // Runs whatever the cancelled effect may have posted, so that the zero below is not just an
    // action still waiting in the queue.
    queue->runUntilIdle();
    EXPECT_EQ(store->state().ticks, 0);  // a cancelled effect's send is dropped
}

TEST(Store, SendsFromManyEffectsAllArriveOnTheMainThread) {
    auto queue = std::make_shared<ManualMainQueue>();
    Store<fixtures::TimerFeature> store(fixtures::TimerFeature::State{}, queue);
    constexpr int effects = 50;
    for (int i = 0; i < effects; ++i) store.send(fixtures::TimerFeature::StartInstant{});
    // The effects run on other threads while the state changes only as this thread runs the queue,
    // so the count can be read here without a lock.
    EXPECT_TRUE(queue->runUntil([&] { return store.state().ticks == effects; }, 10s));
    // The last tick may arrive before its effect is counted as ended, so the queue is run on until
    // the store has let go of them all.
    EXPECT_TRUE(queue->runUntil([&] { return store.runningEffectCount() == 0; }, 10s));
}

TEST(Store, SendOffTheMainThreadIsReportedAndStillDelivered) {
    IssueRecorder issues;
    auto queue = std::make_shared<ManualMainQueue>();
    Store<fixtures::NoteFeature> store(fixtures::NoteFeature::State{}, queue);
    std::thread([&] { store.send(fixtures::NoteFeature::SetText{"from elsewhere"}); }).join();
    // The send from the other thread only posts the action, so the state stays as it was until the
    // queue runs on this thread.
    EXPECT_EQ(store.state().revision, 0);
    queue->runUntilIdle();
    EXPECT_EQ(store.state().text, "from elsewhere");
    EXPECT_EQ(issues.issues(), std::vector<std::string>{
                                   "Store.send was called off the main thread; the action was posted to the main queue."});
}

TEST(LockIsolated, ConcurrentEditsAreNotLost) {
    LockIsolated<int> counter(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The edit reads and writes inside a single withValue call. Separate calls for the
            // read and the write could lose counts between the four threads.
            for (int i = 0; i < 1000; ++i) counter.withValue([](int& v) { ++v; });
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter.value(), 4000);
}

} // namespace
} // namespace orvane
