#include "HotkeyKit/HotkeyEngine.hpp"
#include "IntentWaiter.hpp"
#include "Platform/Keyboard/FakeKeyboard.hpp"
#include "Store/TestClock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
constexpr std::uint16_t rightOption = 61;
const HotkeyMachine::Configuration hold{HotkeyBinding::rightOptionHold, 0.25, false, 0.35};
const HotkeyMachine::Configuration lock{HotkeyBinding::rightOptionHold, 0.25, true, 0.35};

struct HotkeyEngineConcurrency : ::testing::Test {
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(10s);
    HotkeyEngine engine{{keyboard, clock, std::nullopt}};

    // Moves past the hold's delay once the tick thread sleeps on it: advanced earlier, on a busy
    // machine, the clock could pass before the press had set the deadline.
    void passTheHoldDelay()
    {
        for (int i = 0; i < 10000 && clock->sleeperCount() == 0; ++i)
            std::this_thread::sleep_for(1ms);
        clock->advance(300ms);
    }
};

TEST_F(HotkeyEngineConcurrency, OverlappingStartsAndStopsNeverLeaveTwoTapsAttached)
{
    // Widen the window between creating a tap and storing it.
    keyboard->setInstallHook([] { std::this_thread::yield(); });
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 50; ++i) {
                if ((t + i) % 3 == 0)
                    engine.stop();
                else
                    engine.start(t % 2 ? hold : lock);
            }
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(keyboard->mostAttachedAtOnce(), 1);
    EXPECT_EQ(keyboard->attachedTaps(), engine.tapState() == HotkeyTapState::active ? 1 : 0);
    engine.stop();
    EXPECT_EQ(keyboard->attachedTaps(), 0);
}

TEST_F(HotkeyEngineConcurrency, RestartDuringADictationEndsItBeforeIdle)
{
    struct Case {
        const char* name;
        HotkeyMachine::Configuration config;
        bool lock;
    };
    for (const auto& c : {Case{"hold", hold, false}, Case{"lock", lock, true}}) {
        SCOPED_TRACE(c.name);
        auto intents = engine.intents();
        engine.start(c.config);
        auto press = [&] { keyboard->sendFlagsChanged(rightOption, KeyboardFlags::option); };
        auto release = [&] { keyboard->sendFlagsChanged(rightOption, 0); };
        press();
        if (c.lock) {
            release();
            press();
            release();
        } else {
            passTheHoldDelay(); // the tick thread begins the hold
        }
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::beginDictation);
        std::thread([&] { engine.start(c.config); }).join();
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::endDictation);
        // The new machine starts afresh: the next hold begins again, and a stop ends it.
        press();
        passTheHoldDelay();
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::beginDictation);
        engine.stop();
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::endDictation);
        release();
    }
}

TEST_F(HotkeyEngineConcurrency, RestartsDuringKeyTrafficCloseEveryDictation)
{
    auto intents = engine.intents();
    engine.start(hold);
    std::atomic<bool> done{false};
    std::thread typist([&] {
        // Press and release the bound key while the engine restarts under it.
        while (!done) {
            keyboard->sendFlagsChanged(rightOption, KeyboardFlags::option);
            keyboard->sendFlagsChanged(rightOption, 0);
        }
    });
    std::thread ticker([&] {
        for (int i = 0; i < 200 && !done; ++i)
            clock->advance(300ms);
    });
    for (int i = 0; i < 100; ++i)
        engine.start(i % 2 ? hold : lock);
    done = true;
    typist.join();
    ticker.join();
    engine.stop();
    engine.ingest(HotkeyEvent::tapDisabled());

    // Every begin is closed by an end before the next begin, and the stream ends with the sentinel.
    bool open = false;
    while (auto intent = nextIntent(intents)) {
        if (*intent == HotkeyIntent::tapNeedsRestart) {
            EXPECT_FALSE(open);
            break;
        }
        if (*intent == HotkeyIntent::beginDictation) {
            EXPECT_FALSE(open);
            open = true;
        } else {
            EXPECT_TRUE(open);
            open = false;
        }
    }
}

TEST_F(HotkeyEngineConcurrency, ResubscribingWhileIntentsFlow)
{
    engine.start(lock);
    std::atomic<bool> done{false};
    std::thread typist([&] {
        while (!done)
            engine.ingest(HotkeyEvent::tapDisabled());
    });
    for (int i = 0; i < 100; ++i) {
        auto intents = engine.intents();
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::tapNeedsRestart);
    }
    done = true;
    typist.join();
}

} // namespace
} // namespace orvane
