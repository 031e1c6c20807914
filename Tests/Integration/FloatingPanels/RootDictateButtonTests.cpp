// The dictate button on the real root store, on the private desktop: a click starts a hands-free dictation
// and the next stops it, a drag is saved through the settings store, and a relaunch puts the button back.

#include "Support/RootFakes.hpp"
#include "Support/Eventually.hpp"
#include "OrvaneCore/Features/RootStore.hpp"
#include "OrvaneCore/UI/RootFloatingPanels.hpp"
#include "Store/TestClock.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace orvane::testing {
namespace {

// A microphone that listens from start until stop, then hears nothing and ends.
struct FakeCapture {
    CallLog calls;
    LockIsolated<std::optional<ChannelProducer<CaptureEvent>>> running;

    CaptureClient client(CaptureClient base)
    {
        base.start = [this](const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::vector<std::string>&, SpeechDomain, CaptureOwner) {
            auto channel = Channel<CaptureEvent>::make();
            calls.add("start");
            running.setValue(channel.producer);
            return std::move(channel.consumer);
        };
        base.stop = [this](CaptureOwner) {
            calls.add("stop");
            if (auto producer = running.value()) {
                producer->yield(CaptureEvent::silent());
                producer->yield(CaptureEvent::ended());
                producer->finish();
            }
            running.setValue(std::nullopt);
        };
        base.setProCapture = [](bool) {};
        return base;
    }
    std::vector<std::string> seen() const { return calls.all(); }
};

class RootDictateButton : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!std::getenv("DISPLAY"))
            return;
        if (!qApp) {
            static int argc = 1;
            static char name[] = "RootDictateButtonTests";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "xcb");
            new QApplication(argc, argv);
        }
    }

    void SetUp() override
    {
        display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
        if (!display)
            GTEST_SKIP() << "needs the private desktop";
        target = std::make_unique<QLineEdit>();
        target->resize(300, 60);
        target->move(80, 80);
        target->show();
        target->activateWindow();
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    std::unique_ptr<RootStore::StoreType> makeStore()
    {
        return RootStore::make(queue, {}, [this](DependencyValues& d) {
            fakes.install(d);
            d.set<CaptureClient>(capture.client(fakes.capture()));
            d.set<Clock>(clock); // hands-free timers never fire on their own
        });
    }

    // Runs the store's main queue and Qt's events together until the condition holds (a safety limit only).
    bool eventually(const std::function<bool()>& condition)
    {
        return testing::eventually(condition, std::chrono::seconds(5), [this] {
            queue->runUntilIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        });
    }

    void pointer(QPoint at, std::optional<bool> press = std::nullopt)
    {
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        if (press)
            XTestFakeButtonEvent(display, 1, *press ? True : False, CurrentTime);
        XSync(display, False);
        for (int i = 0; i < 3; ++i) {
            queue->runUntilIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    void click(QPoint at)
    {
        pointer(at);
        pointer(at, true);
        pointer(at, false);
    }

    // Ends the launch's long-running streams so nothing outlives the fakes. The fakes keep every
    // launch's streams: the nth launch's are there once n have opened.
    void finishLaunch(RootStore::StoreType& store, std::size_t launch)
    {
        ASSERT_TRUE(fakes.intents.waitOpened(launch) && fakes.agentConfig.waitOpened(launch)
                    && fakes.activations.waitOpened(launch));
        fakes.intents.finishAll();
        fakes.agentConfig.finishAll();
        fakes.activations.finishAll();
        EXPECT_TRUE(eventually([&] { return store.runningEffectCount() == 0; }));
    }

    Display* display = nullptr;
    std::unique_ptr<QLineEdit> target;
    RootFakes fakes;
    FakeCapture capture;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
};

QPoint discCentre(const DictateButtonView* view) { return view->mapToGlobal(view->discRect().center().toPoint()); }

TEST_F(RootDictateButton, ClicksStartAndStopADictationAndTheDroppedPlaceSurvivesARelaunch)
{
    fakes.settings.stored = OrvaneSettings::defaults();
    QPoint dropped;
    {
        auto store = makeStore();
        store->send(AppFeature::Task{});
        RootFloatingPanels panels(*store, {});
        ASSERT_NE(panels.dictateButton().window(), nullptr);
        DictateButtonView* view = panels.dictateButton().window()->view();
        ASSERT_TRUE(eventually([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint home(visible.right() + 1 - 24 - 28, visible.bottom() + 1 - 24 - 28);
        ASSERT_TRUE(eventually([&] { return discCentre(view) == home; }));

        click(home);
        ASSERT_TRUE(eventually([&] { return store->state().dictation.phase.isActive() && view->isBusy(); }));
        EXPECT_TRUE(store->state().dictation.startedByClick) << "a click makes it hands-free";
        ASSERT_TRUE(eventually([&] { return capture.seen() == std::vector<std::string>{"start"}; }));
        EXPECT_EQ(view->toolTip(), "Stop dictating");

        click(home);
        ASSERT_TRUE(eventually([&] { return !store->state().dictation.phase.isActive() && !view->isBusy(); }));
        EXPECT_EQ(capture.seen(), (std::vector<std::string>{"start", "stop"}));
        EXPECT_EQ(view->toolTip(), "Dictate");

        // Drag it to the upper left, past the screen's edge; it snaps inside and the root saves the place.
        const auto savesBefore = fakes.settings.saveCount();
        pointer(home);
        pointer(home, true);
        ASSERT_TRUE(eventually([&] { return view->isDown(); }));
        for (int step = 1; step <= 10; ++step)
            pointer(home - QPoint(step * 130, step * 80));
        // The window follows the pointer through the X server; release once it has caught up, as a hand would.
        ASSERT_TRUE(eventually([&] { return discCentre(view).x() <= visible.left() + 28; }));
        pointer(home - QPoint(1300, 800), false);
        ASSERT_TRUE(eventually([&] { return fakes.settings.saveCount() > savesBefore; }));
        const auto saved = fakes.settings.lastSave();
        ASSERT_TRUE(saved && saved->dictateButtonPlacement.origin);
        EXPECT_EQ(saved->dictateButtonPlacement.origin->x, visible.left());
        EXPECT_EQ(store->state().settings.settings.dictateButtonPlacement, saved->dictateButtonPlacement);
        ASSERT_TRUE(eventually([&] { return discCentre(view).x() == visible.left() + 28; }));
        dropped = discCentre(view);
        EXPECT_TRUE(capture.seen().size() == 2) << "a drag starts no dictation";
        finishLaunch(*store, 1);
        fakes.settings.stored = *saved;
    }

    // The next launch loads the saved settings, and the button moves to where it was dropped.
    auto store = makeStore();
    RootFloatingPanels panels(*store, {});
    store->send(AppFeature::Task{});
    DictateButtonView* view = panels.dictateButton().window()->view();
    EXPECT_TRUE(eventually([&] { return view->windowHandle()->isExposed() && discCentre(view) == dropped; }))
        << discCentre(view).x() << "," << discCentre(view).y();
    finishLaunch(*store, 2);
}

} // namespace
} // namespace orvane::testing
