/*
 * Drives a hotkey engine with a real X11 keyboard listener and checks which dictation intents come
 * out. Key events are faked through XTest on a separate connection and reach the observed keyboard
 * by way of the X server; the keyboard hands each one to the engine and then queues it for the
 * test. Reading that queue before advancing the clock keeps the timing in the test's hands. The
 * parameterised cases run once per listener on the shared desktop, while the server-loss case
 * starts its own server and the last case has no usable display.
 */
#include "../../HotkeyKitTests/IntentWaiter.hpp"
#include "../X11/OwnServer.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "HotkeyKit/HotkeyEngine.hpp"
#include "Platform/Keyboard/X11Keyboard.hpp"
#include "Store/TestClock.hpp"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
constexpr auto safetyLimit = 10s; // only a broken engine ever waits this long

// X key codes (evdev + 8) of the keys pressed.
constexpr unsigned xRightAlt = 108, xLeftAlt = 64, xSpace = 65;

// Passes the real X11 keyboard through, remembering each translated event so the test moves the
// injected clock only after the engine has seen the key.
class ObservedKeyboard final : public Keyboard {
public:
    explicit ObservedKeyboard(X11Keyboard::Options options) : inner_(std::move(options)) {}

    // The returned tap's callback holds a plain pointer to this object, so the keyboard must
    // outlive the tap.
    std::unique_ptr<KeyboardTap> installTap(Callback callback) override
    {
        return inner_.installTap([this, callback = std::move(callback)](const KeyboardEvent& event) {
            // The engine's callback comes first and runs without mutex_ held. Once nextSeen
            // returns an event, the engine's handling of it has therefore finished.
            callback(event);
            std::lock_guard lock(mutex_);
            seen_.push_back(event);
            changed_.notify_all();
        });
    }
    bool isTrusted() override { return inner_.isTrusted(); }
    bool canPostEvents() override { return inner_.canPostEvents(); }
    bool tapControlKey() override { return inner_.tapControlKey(); }

    // Waits for the next event the engine has handled.
    std::optional<KeyboardEvent> nextSeen()
    {
        std::unique_lock lock(mutex_);
        // Events come out one per call, oldest first. One that a test leaves unread stays queued
        // and would be returned for the next key instead.
        if (!changed_.wait_for(lock, safetyLimit, [&] { return !seen_.empty(); }))
            return std::nullopt;
        auto event = seen_.front();
        seen_.pop_front();
        return event;
    }

private:
    X11Keyboard inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<KeyboardEvent> seen_;
};

// The window's next event of the mask, or false after the safety limit.
bool waitForWindowEvent(Display* display, Window window, long mask, XEvent& event)
{
    auto limit = std::chrono::steady_clock::now() + safetyLimit;
    // Removes only an event that matches both window and mask; others stay in Xlib's queue for a
    // later call with another mask.
    while (!XCheckWindowEvent(display, window, mask, &event)) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // Sleeps until the server sends something, but for 100 ms at most, so the deadline is
        // checked again even on a silent connection.
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, 100);
    }
    return true;
}

// One engine per test, on the shared desktop, with the listener as the parameter. SetUp leaves the
// engine idle, so each test picks its own configuration and calls start itself.
struct HotkeyDesktop : ::testing::TestWithParam<X11Keyboard::Listener> {
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs the private desktop";
        typist = XOpenDisplay(nullptr);
        ASSERT_NE(typist, nullptr);
        keyboard = std::make_shared<ObservedKeyboard>(X11Keyboard::Options{std::nullopt, GetParam()});
        engine = std::make_unique<HotkeyEngine>(HotkeyEngine::Environment{keyboard, clock, std::nullopt});
        intents = engine->intents();
    }
    void TearDown() override
    {
        engine.reset();
        // GoogleTest runs TearDown even after SetUp skipped, when typist is still null, and
        // XCloseDisplay needs a real display.
        if (typist)
            XCloseDisplay(typist);
    }

    // Presses or releases through XTest and waits until the engine has handled the event.
    KeyboardEvent key(unsigned xKeyCode, bool press)
    {
        // The last argument is a delay in milliseconds; CurrentTime is 0, so the key goes out at
        // once.
        XTestFakeKeyEvent(typist, xKeyCode, press ? True : False, CurrentTime);
        // XTest requests sit in Xlib's buffer until flushed. The round trip makes sure the server
        // has processed this one before the wait starts.
        XSync(typist, False);
        auto seen = keyboard->nextSeen();
        EXPECT_TRUE(seen) << "the tap never reported key " << xKeyCode;
        // After a timeout the test gets an empty event, so its comparison fails instead of reading
        // a missing value.
        return seen.value_or(KeyboardEvent{});
    }

    Display* typist = nullptr;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1000s);
    std::shared_ptr<ObservedKeyboard> keyboard;
    std::unique_ptr<HotkeyEngine> engine;
    ChannelConsumer<HotkeyIntent> intents;
};

// The two configurations differ only in the third value, which is true where the double tap has to
// lock.
const HotkeyMachine::Configuration hold{HotkeyBinding::rightOptionHold, 0.25, false, 0.35};
const HotkeyMachine::Configuration holdWithLock{HotkeyBinding::rightOptionHold, 0.25, true, 0.35};

// The press arrives as a modifier change: X key 108 becomes key 61 with the option flag. Advancing
// the clock by 300 ms passes the configured 0.25 s and starts dictation; the release, with no
// flags left, ends it.
TEST_P(HotkeyDesktop, HoldPastTheThresholdDictatesUntilRelease)
{
    engine->start(hold);
    ASSERT_EQ(engine->tapState(), HotkeyTapState::active);
    EXPECT_EQ(key(xRightAlt, true), (KeyboardEvent{KeyboardEvent::Type::flagsChanged, 61, KeyboardFlags::option}));
    clock->advance(300ms);
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::beginDictation);
    EXPECT_EQ(key(xRightAlt, false), (KeyboardEvent{KeyboardEvent::Type::flagsChanged, 61, 0}));
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::endDictation);
}

// 100 ms stays under the 0.25 s of the configuration. Intents are read in order, so if the tap or
// the following second had produced one, it would be read before the marker's tapNeedsRestart and
// fail the test, with no real waiting.
TEST_P(HotkeyDesktop, QuickTapDictatesNothing)
{
    engine->start(hold);
    key(xRightAlt, true);
    clock->advance(100ms);
    key(xRightAlt, false);
    clock->advance(1s);
    engine->ingest(HotkeyEvent::tapDisabled()); // a marker: nothing came before it
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::tapNeedsRestart);
}

// On the test clock the first press is at 0 ms, its release at 100 ms and the second press at 200
// ms. That second press starts dictation with no further advance of the clock, and the press three
// seconds after its release ends it.
TEST_P(HotkeyDesktop, DoubleTapLocksAndTheNextPressUnlocks)
{
    engine->start(holdWithLock);
    key(xRightAlt, true);
    clock->advance(100ms);
    key(xRightAlt, false);
    clock->advance(100ms);
    key(xRightAlt, true);
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::beginDictation);
    key(xRightAlt, false);
    clock->advance(3s);
    key(xRightAlt, true);
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::endDictation);
    key(xRightAlt, false);
}

// Space pressed with Alt held begins dictation and the next press of Space ends it; the clock
// never moves. The closing releases leave no key held down on the server the other tests share.
TEST_P(HotkeyDesktop, OptionSpaceToggles)
{
    engine->start({HotkeyBinding::optionSpaceToggle, 0.25, false, 0.35});
    key(xLeftAlt, true);
    EXPECT_EQ(key(xSpace, true), (KeyboardEvent{KeyboardEvent::Type::keyDown, 49, KeyboardFlags::option}));
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::beginDictation);
    key(xSpace, false);
    key(xSpace, true);
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::endDictation);
    key(xSpace, false);
    key(xLeftAlt, false);
}

TEST_P(HotkeyDesktop, KeysStillReachTheFocusedWindow)
{
    Display* app = XOpenDisplay(nullptr);
    ASSERT_NE(app, nullptr);
    Window window = XCreateSimpleWindow(app, DefaultRootWindow(app), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(app, window, KeyPressMask | FocusChangeMask | ExposureMask);
    XMapRaised(app, window);
    XSync(app, False);
    XEvent event;
    // The first expose event shows that the window is viewable. Setting the focus on a window that
    // is not viewable is an X error, which by default ends the process.
    ASSERT_TRUE(waitForWindowEvent(app, window, ExposureMask, event));
    XSetInputFocus(app, window, RevertToParent, CurrentTime);
    XSync(app, False);

    // The focus is set before the engine starts, so the faked Space goes to this window while the
    // tap is active.
    engine->start(hold);
    key(xSpace, true);
    key(xSpace, false);
    ASSERT_TRUE(waitForWindowEvent(app, window, KeyPressMask, event));
    EXPECT_EQ(event.xkey.keycode, xSpace);
    XDestroyWindow(app, window);
    XCloseDisplay(app);
}

// Each HotkeyDesktop test runs once per listener, and the lambda supplies the readable suffix of
// its name.
INSTANTIATE_TEST_SUITE_P(Listeners, HotkeyDesktop,
                         ::testing::Values(X11Keyboard::Listener::inputExtension, X11Keyboard::Listener::record),
                         [](const auto& info) { return info.param == X11Keyboard::Listener::record ? "record" : "inputExtension"; });

TEST(HotkeyServerLoss, EndsTheDictationAndKeepsTheProcess)
{
    for (auto listener : {X11Keyboard::Listener::inputExtension, X11Keyboard::Listener::record}) {
        SCOPED_TRACE(listener == X11Keyboard::Listener::record ? "record" : "inputExtension");
        OwnServer server;
        // The server is private to each round, because this test ends it and the shared desktop
        // must survive.
        if (!server.name())
            GTEST_SKIP() << "needs Xvfb";
        auto clock = std::make_shared<TestClock>(50s);
        auto keyboard = std::make_shared<ObservedKeyboard>(X11Keyboard::Options{server.name(), listener});
        HotkeyEngine engine({keyboard, clock, std::nullopt});
        auto intents = engine.intents();
        engine.start({HotkeyBinding::optionSpaceToggle, 0.25, false, 0.35});
        ASSERT_EQ(engine.tapState(), HotkeyTapState::active);
        Display* typist = XOpenDisplay(server.name()->c_str());
        ASSERT_NE(typist, nullptr);
        // These events are not read back from the keyboard's queue; waiting for the intent is
        // enough, since no clock step depends on them.
        XTestFakeKeyEvent(typist, xLeftAlt, True, CurrentTime);
        XTestFakeKeyEvent(typist, xSpace, True, CurrentTime);
        XSync(typist, False);
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::beginDictation);
        // Xlib's default handler exits the process when a connection breaks. The typist is closed
        // before the server ends, so the only connections left to lose are those of the code under
        // test.
        XCloseDisplay(typist);

        server.end();
        // The order matters: the running dictation is closed first, and only then is the lost tap
        // reported.
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::endDictation);
        EXPECT_EQ(nextIntent(intents), HotkeyIntent::tapNeedsRestart);
        EXPECT_EQ(engine.tapState(), HotkeyTapState::failed);
        engine.stop();
    }
}

TEST(HotkeyNoDisplay, TapReportsFailed)
{
    struct Case {
        const char* name;
        X11Keyboard::Options options;
        bool wayland;
    };
    // The Wayland row must stay last, because it changes the environment for the rest of the loop
    // and the old values return only when the test ends.
    const Case cases[] = {
        {"unreachable display", {std::string(":4093"), X11Keyboard::Listener::automatic}, false},
        {"native Wayland", {std::nullopt, X11Keyboard::Listener::automatic}, true},
    };
    // Put back for the tests that share this process.
    struct SavedVariable {
        const char* name;
        std::optional<std::string> value;
        explicit SavedVariable(const char* n) : name(n)
        {
            // Copied into a string, since a later setenv or unsetenv may invalidate the pointer
            // from getenv. An unset variable stays nullopt and is unset again, which differs from
            // being set to empty.
            if (const char* v = std::getenv(n))
                value = v;
        }
        ~SavedVariable()
        {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    };
    SavedVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wayland) {
            ::unsetenv("DISPLAY");
            ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
        }
        auto keyboard = std::make_shared<X11Keyboard>(c.options);
        HotkeyEngine engine({keyboard, std::make_shared<TestClock>(), std::nullopt});
        EXPECT_FALSE(keyboard->isTrusted());
        EXPECT_FALSE(keyboard->canPostEvents());
        // Starting without a usable display must return normally; the failure shows only in the
        // tap state.
        engine.start(hold);
        EXPECT_EQ(engine.tapState(), HotkeyTapState::failed);
    }
}

} // namespace
} // namespace orvane
