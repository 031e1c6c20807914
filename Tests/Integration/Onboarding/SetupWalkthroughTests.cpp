// The first-run setup as a user walks it, on the live platform in the private desktop: the microphone check
// hears the pipe source, the key check sees the key pressed through XTest, and the first dictation puts its
// text into the proof field.

#include "Fakes/RootFakes.hpp"
#include "SynthesizedSpeech.hpp"
#include "OrvaneCore/Features/RootStore.hpp"
#include "OrvaneCore/UI/Kit/Controls.hpp"
#include "OrvaneCore/UI/Onboarding/OnboardingRoute.hpp"
#include "OrvaneCore/UI/Onboarding/SetupComponents.hpp"
#include "OrvaneLive/LivePlatform.hpp"
#include "Store/Clock.hpp"
#include "ZuvavUde/VoiceClient.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <atomic>
#include <thread>

// After gtest: Xlib's macros would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane::testing {
namespace {

using Gate = OnboardingGate;

bool desktopAvailable()
{
    return std::getenv("DISPLAY") && std::getenv("PULSE_SERVER") && std::getenv("ORVANE_PIPE_SOURCE_FIFO");
}

// Feeds the private desktop's microphone from a thread of its own: the pipe blocks at real-time pace.
class Microphone {
public:
    void play(std::vector<std::int16_t> samples)
    {
        wait();
        finished_ = false;
        writer_ = std::thread([this, samples = std::move(samples)] {
            const int fd = ::open(std::getenv("ORVANE_PIPE_SOURCE_FIFO"), O_WRONLY);
            if (fd < 0) {
                finished_ = true;
                return;
            }
            const char* bytes = reinterpret_cast<const char*>(samples.data());
            std::size_t left = samples.size() * sizeof(std::int16_t);
            while (left > 0) {
                const ssize_t n = ::write(fd, bytes, std::min<std::size_t>(left, 3200));
                if (n <= 0) break;
                bytes += n;
                left -= std::size_t(n);
            }
            ::close(fd);
            finished_ = true;
        });
    }
    void wait()
    {
        if (writer_.joinable()) writer_.join();
    }
    bool done() const { return finished_; }
    ~Microphone() { wait(); }

private:
    std::thread writer_;
    std::atomic<bool> finished_{true};
};

std::vector<std::int16_t> tone(double seconds)
{
    std::vector<std::int16_t> samples(std::size_t(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / 16000));
    return samples;
}

// The kit's widgets have no meta-object of their own, so the type is checked by hand.
template <class W>
std::vector<W*> find(QWidget* root)
{
    std::vector<W*> found;
    for (auto* widget : root->findChildren<QWidget*>())
        if (auto* w = dynamic_cast<W*>(widget)) found.push_back(w);
    return found;
}

class SetupWalkthrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktopAvailable()) GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        if (!qApp) {
            static int argc = 1;
            static char name[] = "SetupWalkthroughTests";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "xcb");
            new QApplication(argc, argv);
        }
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display) XCloseDisplay(display);
    }

    bool eventually(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > milliseconds) return false;
            queue->runUntilIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Runs the store and the toolkit for a while.
    void pump(int milliseconds)
    {
        eventually([] { return false; }, milliseconds);
    }

    void key(bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Alt_R), down ? True : False, CurrentTime);
        XSync(display, False);
    }

    QAbstractButton* button(const QString& title)
    {
        for (auto* b : route->findChildren<QAbstractButton*>())
            if (b->text() == title && b->isVisible()) return b;
        return nullptr;
    }

    void snapshot(const QString& name)
    {
        QDir().mkpath(ORVANE_ARTEFACT_DIR);
        route->grab().save(QString(ORVANE_ARTEFACT_DIR) + "/setup-walkthrough-" + name + ".png");
    }

    const OnboardingFeature::State* setup() const
    {
        return store->state().onboarding ? &*store->state().onboarding : nullptr;
    }

    Display* display = nullptr;
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    RootFakes fakes;
    std::unique_ptr<LivePlatform> platform;
    std::unique_ptr<RootStore::StoreType> store;
    std::unique_ptr<OnboardingRoute> route;
};

TEST_F(SetupWalkthrough, FromTheMicrophoneCheckToTheFirstDictation)
{
    auto speech = synthesizeSpeech("the weather today is sunny and we will go for a walk in the park");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    std::vector<std::int16_t> sentence(8000, 0);
    sentence.insert(sentence.end(), speech->begin(), speech->end());
    sentence.insert(sentence.end(), 40000, 0);

    platform = std::make_unique<LivePlatform>();
    store = RootStore::make(queue, {}, [&](DependencyValues& d) {
        fakes.install(d);
        platform->install(d);
        d.set<Clock>(std::make_shared<LiveClock>());
        d.set<VoiceClient>(DependencyKey<VoiceClient>::liveValue());
    });
    route = std::make_unique<OnboardingRoute>(
        [this](OnboardingFeature::Action action) { store->send(AppFeature::Onboarding{std::move(action)}); },
        /*animated*/ false);
    route->resize(1180, 760);
    Subscription observation = store->observeState([this](const AppFeature::State& state) {
        if (state.onboarding) route->show(*state.onboarding);
    });

    store->send(AppFeature::Task{});
    ASSERT_NE(setup(), nullptr) << "a first run shows the setup";
    route->show(*setup());
    route->QWidget::show();
    // The build tree passes the install gate and the private desktop grants the rest.
    ASSERT_TRUE(eventually([&] { return setup()->gate() == Gate::micCheck; })) << *setup();
    ASSERT_TRUE(eventually([&] { return setup()->permissions.allGranted(); })) << *setup();

    // The microphone check: the meter moves while the pipe source plays.
    // The tone plays until the meter has shown it: the recogniser may still be loading at first.
    Microphone microphone;
    bool heard = false;
    for (int i = 0; i < 10 && !heard; ++i) {
        microphone.play(tone(1));
        heard = eventually([&] { return setup()->micLevel > 0.1f || microphone.done(); }, 3000) &&
                setup()->micLevel > 0.1f;
    }
    ASSERT_TRUE(heard) << *setup();
    auto meters = find<setup::LevelMeter>(route.get());
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_GT(meters[0]->litBars(), 4);
    snapshot("mic-check");
    microphone.wait();
    button("Yes")->click();
    ASSERT_TRUE(eventually([&] { return setup()->gate() == Gate::shortcutCheck; }));

    // The key check: the chip lights while the key is held, and only then.
    key(true);
    ASSERT_TRUE(eventually([&] { return setup()->shortcutHeld; })) << "the key press never reached the setup";
    auto chips = find<KeyChip>(route.get());
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_TRUE(chips[0]->isLit());
    snapshot("key-check");
    key(false);
    ASSERT_TRUE(eventually([&] { return !setup()->shortcutHeld; }));
    EXPECT_FALSE(chips[0]->isLit());
    EXPECT_FALSE(store->state().dictation.phase.isActive()) << "no dictation starts during the key check";
    button("Yes")->click();
    ASSERT_TRUE(eventually([&] { return setup()->gate() == Gate::proveIt; }));

    // The first dictation: hold, speak, let go; its text lands in the proof field.
    key(true);
    ASSERT_TRUE(eventually([&] { return store->state().dictation.phase.isActive(); })) << "no dictation began";
    pump(800); // the capture connects and starts recording
    microphone.play(sentence);
    while (!microphone.done()) pump(50);
    pump(1500); // what the source still holds reaches the recogniser before the key goes up
    key(false);
    ASSERT_TRUE(eventually([&] { return setup()->proved.has_value(); }, 30000)) << "the dictation never finished";
    const std::string proved = *setup()->proved;
    EXPECT_FALSE(proved.empty());
    EXPECT_EQ(setup()->gate(), std::nullopt);
    auto fields = find<setup::ProofField>(route.get());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->text().toStdString(), proved);
    snapshot("finished");

    button("Start dictating")->click();
    EXPECT_TRUE(eventually([&] { return !store->state().onboarding; }));
    EXPECT_TRUE(store->state().settings.settings.hasOnboarded);

    // Nothing of the launch may outlive the platform: its streams end, then its effects.
    observation = {};
    route.reset();
    fakes.agentConfig.finishAll();
    fakes.activations.finishAll();
    {
        // A new subscriber to the key's intents ends the launch's one.
        DependencyValues values;
        platform->install(values);
        auto replacement = values.get<HotkeyClient>().intents();
        eventually([&] { return store->runningEffectCount() == 0; }, 3000);
        store.reset();
    }
    platform.reset();
}

} // namespace
} // namespace orvane::testing
