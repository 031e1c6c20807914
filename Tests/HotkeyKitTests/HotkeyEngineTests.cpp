/*
 * Drives a hotkey engine with a fake keyboard and a hand-moved clock, and reads what it decides
 * from its intent stream. Key events go through the tap into the engine; advancing the clock lets
 * its tick begin a hold or close a double-tap window. A tap-disabled event yields a restart
 * intent, which many tests use as a sentinel: if it is the next intent read, nothing was emitted
 * before it. The last tests cover the trace file, its path setting and the unimplemented client.
 */
#include "HotkeyKit/HotkeyClient.hpp"
#include "HotkeyKit/HotkeyEngine.hpp"
#include "IntentWaiter.hpp"
#include "Platform/Keyboard/FakeKeyboard.hpp"
#include "Store/IssueReporter.hpp"
#include "Store/TestClock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
constexpr auto begin = HotkeyIntent::beginDictation;
constexpr auto end = HotkeyIntent::endDictation;
constexpr auto restart = HotkeyIntent::tapNeedsRestart;
constexpr std::uint16_t rightOption = 61, leftOption = 58, keyA = 0, capsLock = 57, space = 49;
constexpr auto option = KeyboardFlags::option;

// The numbers are seconds: a hold begins after 0.25, and a second press within 0.35 of the release
// locks dictation where the flag is true.
const HotkeyMachine::Configuration rightOptionHold{HotkeyBinding::rightOptionHold, 0.25, false, 0.35};
const HotkeyMachine::Configuration rightOptionLock{HotkeyBinding::rightOptionHold, 0.25, true, 0.35};
const HotkeyMachine::Configuration optionSpace{HotkeyBinding::optionSpaceToggle, 0.25, false, 0.35};

struct HotkeyEngineTest : ::testing::Test {
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(100s);
    std::optional<std::filesystem::path> tracePath;
    std::unique_ptr<HotkeyEngine> engine;

    // The environment takes tracePath as it stands at this call, so a test that sets the path
    // later has to make the engine again.
    void makeEngine() { engine = std::make_unique<HotkeyEngine>(HotkeyEngine::Environment{keyboard, clock, tracePath}); }
    void SetUp() override { makeEngine(); }

    // A modifier key sends the same kind of event for press and release; the option flag tells
    // them apart.
    void pressRightOption() { keyboard->sendFlagsChanged(rightOption, option); }
    void releaseRightOption() { keyboard->sendFlagsChanged(rightOption, 0); }
};

TEST_F(HotkeyEngineTest, TapStateFollowsStartsStopsAndTrust)
{
    EXPECT_EQ(engine->tapState(), HotkeyTapState::notStarted);
    engine->start(rightOptionHold);
    EXPECT_EQ(engine->tapState(), HotkeyTapState::active);
    // Losing trust shows in the state at once, without a start or stop in between.
    keyboard->setTrusted(false);
    EXPECT_EQ(engine->tapState(), HotkeyTapState::failed);
    keyboard->setTrusted(true);
    engine->stop();
    // A stopped engine reports failed; notStarted is seen only before the first start.
    EXPECT_EQ(engine->tapState(), HotkeyTapState::failed);
    EXPECT_EQ(keyboard->attachedTaps(), 0);
    keyboard->setRefusesTaps(true);
    engine->start(rightOptionHold);
    EXPECT_EQ(engine->tapState(), HotkeyTapState::failed);
    keyboard->setRefusesTaps(false);
    engine->start(rightOptionHold);
    // A second start must not leave the first tap attached, hence the count of one below.
    engine->start(rightOptionHold);
    EXPECT_EQ(engine->tapState(), HotkeyTapState::active);
    EXPECT_EQ(keyboard->attachedTaps(), 1);
}

TEST_F(HotkeyEngineTest, ModifierHoldBeginsOnTheTickAndEndsOnRelease)
{
    auto intents = engine->intents();
    engine->start(rightOptionHold);
    pressRightOption();
    // 200 ms is short of the 250 ms delay; the 60 ms further down bring the total to 260 and let
    // the tick begin the hold.
    clock->advance(200ms);
    // Still short of the threshold: a quick release begins nothing, as the sentinel shows.
    keyboard->sendFlagsChanged(leftOption, option); // other keys are ignored
    clock->advance(60ms);
    EXPECT_EQ(nextIntent(intents), begin);
    releaseRightOption();
    EXPECT_EQ(nextIntent(intents), end);
    keyboard->sendTapDisabled();
    EXPECT_EQ(nextIntent(intents), restart);
}

TEST_F(HotkeyEngineTest, QuickTapBeginsNothing)
{
    auto intents = engine->intents();
    engine->start(rightOptionHold);
    pressRightOption();
    clock->advance(100ms);
    releaseRightOption();
    clock->advance(1s);
    // Had the 100 ms tap begun anything, that intent would be read ahead of this sentinel.
    keyboard->sendTapDisabled();
    EXPECT_EQ(nextIntent(intents), restart);
}

TEST_F(HotkeyEngineTest, FlagsDecideWhetherAModifierKeyIsDown)
{
    auto intents = engine->intents();
    engine->start(rightOptionHold);
    keyboard->sendFlagsChanged(capsLock, KeyboardFlags::capsLock);
    pressRightOption();
    keyboard->sendFlagsChanged(leftOption, option);
    clock->advance(300ms);
    EXPECT_EQ(nextIntent(intents), begin);
    // Left option still holds the option flag, so the right key reads as down again.
    keyboard->sendFlagsChanged(rightOption, option);
    keyboard->sendFlagsChanged(leftOption, 0);
    keyboard->sendKeyDown(keyA, option);
    // The right key changes with no option flag left, which now reads as its release and ends the
    // hold.
    keyboard->sendFlagsChanged(rightOption, 0);
    EXPECT_EQ(nextIntent(intents), end);
}

TEST_F(HotkeyEngineTest, ToggleOnAKeyWithModifiers)
{
    auto intents = engine->intents();
    // No clock step is needed in this test: a toggle acts on the key press, not after the hold
    // delay.
    engine->start(optionSpace);
    keyboard->sendKeyDown(space, 0);
    keyboard->sendKeyDown(space, option | KeyboardFlags::shift);
    EXPECT_EQ(nextIntent(intents), begin);
    keyboard->sendKeyUp(space, 0);
    keyboard->sendKeyDown(space, KeyboardFlags::command);
    keyboard->sendKeyDown(space, option);
    EXPECT_EQ(nextIntent(intents), end);
}

TEST_F(HotkeyEngineTest, DoubleTapLocksAndThePressAfterUnlocks)
{
    auto intents = engine->intents();
    engine->start(rightOptionLock);
    pressRightOption();
    clock->advance(100ms);
    releaseRightOption();
    clock->advance(200ms);
    // The first press is at 100.0 s, its release at 100.1 and this press at 100.3. The gap of 0.2
    // s is inside the 0.35 s window, so dictation begins at once, without waiting for a tick.
    pressRightOption();
    EXPECT_EQ(nextIntent(intents), begin);
    releaseRightOption();
    clock->advance(5s);
    pressRightOption();
    EXPECT_EQ(nextIntent(intents), end);
    releaseRightOption();
}

TEST_F(HotkeyEngineTest, ExpiredWindowMakesTheNextPressAFreshOne)
{
    auto intents = engine->intents();
    engine->start(rightOptionLock);
    pressRightOption();
    clock->advance(100ms);
    releaseRightOption();
    clock->advance(400ms); // the tick closes the window
    pressRightOption();
    clock->advance(300ms);
    EXPECT_EQ(nextIntent(intents), begin);
    // This release ends the dictation because the press before it counted as an ordinary hold. In
    // a locked dictation the end would have to wait for another press.
    releaseRightOption();
    EXPECT_EQ(nextIntent(intents), end);
}

TEST_F(HotkeyEngineTest, TickVoidedByALaterStopNeverFires)
{
    auto intents = engine->intents();
    engine->start(rightOptionHold);
    pressRightOption();
    engine->stop();
    // Goes well past the deadline the press had set. A tick that survived the stop would put a
    // begin ahead of the sentinel, and the new start must not revive it either.
    clock->advance(1s);
    engine->start(rightOptionHold);
    keyboard->sendTapDisabled();
    EXPECT_EQ(nextIntent(intents), restart);
}

TEST_F(HotkeyEngineTest, TapDisabledEndsADictationFirst)
{
    auto intents = engine->intents();
    engine->start(rightOptionHold);
    pressRightOption();
    clock->advance(300ms);
    EXPECT_EQ(nextIntent(intents), begin);
    keyboard->sendTapDisabled();
    // The order matters to the reader of the stream: the open dictation is closed before the
    // restart is asked for.
    EXPECT_EQ(nextIntent(intents), end);
    EXPECT_EQ(nextIntent(intents), restart);
}

TEST_F(HotkeyEngineTest, SecondSubscriberFinishesTheFirst)
{
    auto first = engine->intents();
    auto second = engine->intents();
    // nullopt means the first stream is finished, so its reader stops waiting. Only the newer
    // stream gets the later intents.
    EXPECT_EQ(nextIntent(first), std::nullopt);
    engine->start(rightOptionHold);
    keyboard->sendTapDisabled();
    EXPECT_EQ(nextIntent(second), restart);
}

TEST_F(HotkeyEngineTest, TraceRecordsOnlyTheBoundKeyAndDecisions)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("hotkey-trace-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    tracePath = folder / "trace.log";
    std::filesystem::remove(*tracePath);
    makeEngine();
    auto intents = engine->intents();
    engine->start(rightOptionHold);
    // These three keys are not the bound one, and the expected trace below has no line for them.
    for (std::uint16_t code : {keyA, std::uint16_t(1), std::uint16_t(2)}) {
        keyboard->sendKeyDown(code, 0);
        keyboard->sendKeyUp(code, 0);
    }
    pressRightOption();
    clock->advance(300ms);
    // Waiting for the begin also makes sure the tick has run before the key is released; otherwise
    // the release could overtake it and change the trace.
    EXPECT_EQ(nextIntent(intents), begin);
    releaseRightOption();
    EXPECT_EQ(nextIntent(intents), end);
    // The engine is destroyed before the file is read, so it can add no more lines.
    engine.reset();

    std::ifstream file(*tracePath);
    std::vector<std::string> messages;
    // Drops the text up to the first space. A line without a space is kept whole, since npos + 1
    // wraps to 0.
    for (std::string line; std::getline(file, line);)
        messages.push_back(line.substr(line.find(' ') + 1));
    // The raw flags 524288 are 1 << 19, the option flag, and appear as modifier bit 8 once
    // ingested. The same event type 12 becomes keyDown with that flag and keyUp without it.
    // pressed(100.000000) is the clock's starting time.
    const std::vector<std::string> expected{
        "tapCreate ok, binding=right Alt trusted=true",
        "tap event type=12 keycode=61 flags=524288",
        "ingest keyDown(61, 8) → intents=[] phase=pressed(100.000000) consumer=true",
        "ingest tick → intents=[beginDictation] phase=holding consumer=true",
        "tap event type=12 keycode=61 flags=0",
        "ingest keyUp(61) → intents=[endDictation] phase=idle consumer=true",
    };
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(std::filesystem::status(*tracePath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A link planted in the file's place is not followed.
    auto target = folder / "elsewhere";
    std::filesystem::remove(*tracePath);
    // The target does not exist yet, so a write that followed the link would create it, and the
    // check below would see it.
    std::filesystem::create_symlink(target, *tracePath);
    HotkeyTrace(*tracePath).write("x");
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::remove_all(folder);
}

TEST(HotkeyTrace, PathFromEnvironment)
{
    const std::filesystem::path folder = "/run/user/1000";
    // No value, an empty one and "0" leave tracing off. "1" picks the default name in the given
    // folder, and the other value is used as the path itself, ignoring the folder.
    EXPECT_EQ(HotkeyTrace::pathFromEnvironment(nullptr, folder), std::nullopt);
    EXPECT_EQ(HotkeyTrace::pathFromEnvironment("", folder), std::nullopt);
    EXPECT_EQ(HotkeyTrace::pathFromEnvironment("0", folder), std::nullopt);
    EXPECT_EQ(HotkeyTrace::pathFromEnvironment("1", folder), folder / "orvane-hotkey.log");
    EXPECT_EQ(HotkeyTrace::pathFromEnvironment("/x/y.log", folder), std::filesystem::path("/x/y.log"));
}

TEST(HotkeyClient, TestValueReportsEachOperation)
{
    // The recorder has to be in place before the first call, as it collects the issues that the
    // calls report.
    IssueRecorder recorder;
    auto client = HotkeyClient::unimplemented();
    EXPECT_FALSE(client.isTrusted());
    EXPECT_EQ(client.tapState(), HotkeyTapState::notStarted);
    EXPECT_FALSE(client.canPostEvents());
    EXPECT_FALSE(client.requestTrust());
    client.start(rightOptionHold);
    client.stop();
    auto intents = client.intents();
    // Even the unimplemented stream is finished, so a reader gets nullopt instead of waiting for
    // ever.
    EXPECT_EQ(intents.next(), std::nullopt);
    const std::vector<std::string> expected{
        "Unimplemented: 'HotkeyClient.isTrusted'", "Unimplemented: 'HotkeyClient.tapState'",
        "Unimplemented: 'HotkeyClient.canPostEvents'", "Unimplemented: 'HotkeyClient.requestTrust'",
        "Unimplemented: 'HotkeyClient.start'", "Unimplemented: 'HotkeyClient.stop'",
        "Unimplemented: 'HotkeyClient.intents'",
    };
    // The list follows the order of the calls above, with one issue for each call.
    EXPECT_EQ(recorder.issues(), expected);
}

} // namespace
} // namespace orvane
