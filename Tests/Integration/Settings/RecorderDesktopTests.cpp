#include "Support/Eventually.hpp"
#include "../../HotkeyKitTests/IntentWaiter.hpp"
#include "HotkeyKit/HotkeyEngine.hpp"
#include "OrvaneCore/UI/Settings/ShortcutCard.hpp"
#include "Platform/Keyboard/X11Keyboard.hpp"
#include "Store/MainQueue.hpp"
#include "Store/TestClock.hpp"
#include "Store/TestContext.hpp"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// After gtest and Qt: Xlib's macros would break their headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// X key codes (evdev + 8) on the private desktop's keyboard.
constexpr unsigned xLeftControl = 37, xLeftAlt = 64, xK = 45;
// The portable code of K.
constexpr std::uint16_t keyK = 40;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "SettingsDesktopTests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// Runs the event loop until the condition holds or a generous safety limit passes.
bool waitFor(const std::function<bool()>& condition)
{
    return testing::eventually(condition, 10s, [] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
}

void type(Display* typist, std::initializer_list<std::pair<unsigned, bool>> keys)
{
    for (auto [code, press] : keys)
        XTestFakeKeyEvent(typist, code, press ? True : False, CurrentTime);
    XSync(typist, False);
}

TEST(RecorderDesktop, aRecordedKeyBecomesTheBindingTheHotkeyDictatesWith)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the private desktop";
    app();
    Display* typist = XOpenDisplay(nullptr);
    ASSERT_NE(typist, nullptr);

    // A custom key is in force, so the card shows the recorder; it keeps its toggle activation.
    SettingsFeature::State initial;
    initial.settings.hotkeyBinding = {38, HotkeyModifiers::control | HotkeyModifiers::option, HotkeyActivation::toggle};
    auto queue = std::make_shared<ManualMainQueue>();
    Store<SettingsFeature> store(initial, queue);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new ShortcutCard(store);
    layout->addWidget(card);
    window.resize(520, 420);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(card->recorder(), nullptr);

    QTest::mouseClick(card->recorder()->keyButton(), Qt::LeftButton);
    ASSERT_TRUE(card->recorder()->isRecording());
    type(typist, {{xLeftControl, true}, {xLeftAlt, true}, {xK, true}, {xK, false}, {xLeftAlt, false},
                  {xLeftControl, false}});
    const HotkeyBinding recorded{keyK, HotkeyModifiers::control | HotkeyModifiers::option, HotkeyActivation::toggle};
    ASSERT_TRUE(waitFor([&] {
        queue->runUntilIdle();
        return store.state().settings.hotkeyBinding == recorded;
    })) << store.state().settings.hotkeyBinding.displayName();
    EXPECT_FALSE(card->recorder() && card->recorder()->isRecording());

    // The root restarts the global listener with the changed record's configuration; so does this test.
    auto keyboard = std::make_shared<X11Keyboard>(X11Keyboard::Options{std::nullopt, X11Keyboard::Listener::automatic});
    HotkeyEngine engine({keyboard, std::make_shared<TestClock>(100s), std::nullopt});
    auto intents = engine.intents();
    engine.start(store.state().settings.hotkeyConfiguration());
    ASSERT_EQ(engine.tapState(), HotkeyTapState::active);
    type(typist, {{xLeftControl, true}, {xLeftAlt, true}, {xK, true}});
    EXPECT_EQ(nextIntent(intents), HotkeyIntent::beginDictation);
    type(typist, {{xK, false}, {xLeftAlt, false}, {xLeftControl, false}});
    engine.stop();
    XCloseDisplay(typist);
}

} // namespace
} // namespace orvane
