// The first-run setup as a user walks it, on the live platform in the private desktop: the microphone check
// hears the pipe source, the key check sees the key pressed through XTest, and the first dictation puts its
// text into the proof field.

#include "AppDesktop.hpp"
#include "Support/Offscreen.hpp"
#include "Support/RootFakes.hpp"
#include "OrvaneCore/Features/RootStore.hpp"
#include "OrvaneCore/Clients/InstallLocationClient.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/UI/Kit/KeyChip.hpp"
#include "OrvaneCore/UI/Onboarding/OnboardingRoute.hpp"
#include "OrvaneCore/UI/Onboarding/LevelMeter.hpp"
#include "OrvaneCore/UI/Onboarding/ProofField.hpp"
#include "OrvaneLive/LivePlatform.hpp"
#include "Store/Clock.hpp"
#include "ZuvavUde/VoiceClient.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace orvane::testing {
namespace {

using Gate = OnboardingGate;
using namespace std::chrono_literals;

// Pours samples into the private desktop's microphone from a thread of its own, while the test thread
// runs the store and the toolkit. Fed at the pace of speech, the recogniser in this sanitised process
// mishears what it is given.
class Speaker {
public:
    void play(std::vector<std::int16_t> samples)
    {
        wait();
        done_ = false;
        thread_ = std::thread([this, samples = std::move(samples)] {
            spoke_ = microphone_.pour(samples);
            done_ = true;
        });
    }
    void wait()
    {
        if (thread_.joinable()) thread_.join();
    }
    // Every sample was read by the sound server.
    bool done() const { return done_; }
    bool spoke() const { return spoke_; }
    ~Speaker() { wait(); }

private:
    PipeMicrophone microphone_;
    std::thread thread_;
    std::atomic<bool> done_{true};
    std::atomic<bool> spoke_{false};
};

std::vector<std::int16_t> tone(double seconds)
{
    std::vector<std::int16_t> samples(std::size_t(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / 16000));
    return samples;
}


class SetupWalkthrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!privateDesktopAvailable()) GTEST_SKIP() << "needs the private desktop (scripts/private-desktop)";
        if (!qApp) {
            static int argc = 1;
            static char name[] = "SetupWalkthroughTests";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "xcb");
            LivePlatform::prepareProcess();
            new QApplication(argc, argv);
        }
    }

    // Runs the store and the toolkit until the condition holds.
    bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
    {
        return testing::eventually(condition, deadline, [this] {
            queue->runUntilIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        });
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

    // What the root lends the setup: its permissions and the key it checks.
    static OnboardingFeature::Records records(const AppFeature::State& state)
    {
        return {state.permissions, state.settings.settings.hotkeyBinding};
    }

    std::optional<OnboardingGate> gate() const { return setup()->gate(store->state().permissions); }

    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    RootFakes fakes;
    std::unique_ptr<LivePlatform> platform;
    std::unique_ptr<RootStore::StoreType> store;
    std::unique_ptr<OnboardingRoute> route;
};

TEST_F(SetupWalkthrough, FromTheMicrophoneCheckToTheFirstDictation)
{
    const auto sentence = spokenSentence("the weather today is sunny and we will go for a walk in the park");
    ASSERT_TRUE(sentence) << "flite and sox are needed";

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
        if (state.onboarding) route->show(*state.onboarding, records(state));
    });

    store->send(AppFeature::Task{});
    ASSERT_TRUE(queue->runUntil([&] { return setup() != nullptr; }, std::chrono::seconds(10)))
        << "a first run shows the setup";
    route->show(*setup(), records(store->state()));
    route->QWidget::show();
    // A build tree in a temporary folder is asked to move first, as any program there is.
    if (!permissionsStick(currentInstallLocation())) {
        EXPECT_EQ(gate(), Gate::location) << *setup();
        GTEST_SKIP() << "the build tree lies in a temporary folder; the setup asks to move it before the rest";
    }
    // The build tree passes the install gate and the private desktop grants the rest.
    ASSERT_TRUE(eventually([&] { return gate() == Gate::micCheck; })) << *setup();
    ASSERT_TRUE(eventually([&] { return store->state().permissions.allGranted(); })) << *setup();

    // The microphone check: the meter moves while the pipe source plays.
    // The tone plays until the meter has shown it: the recogniser may still be loading at first.
    Speaker speaker;
    bool heard = false;
    for (int i = 0; i < 10 && !heard; ++i) {
        speaker.play(tone(1));
        heard = eventually([&] { return setup()->micLevel > 0.1f || speaker.done(); }, 5s) &&
                setup()->micLevel > 0.1f;
    }
    ASSERT_TRUE(heard) << *setup();
    auto meters = testing::widgetsOf<setup::LevelMeter>(route.get());
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_GT(meters[0]->litBars(), 4);
    snapshot("mic-check");
    speaker.wait();
    button("Yes")->click();
    ASSERT_TRUE(eventually([&] { return gate() == Gate::shortcutCheck; }));

    // The key check: the chip lights while the key is held, and only then.
    pressRightAlt(true);
    ASSERT_TRUE(eventually([&] { return setup()->shortcutHeld; })) << "the key press never reached the setup";
    auto chips = testing::widgetsOf<KeyChip>(route.get());
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_TRUE(chips[0]->isLit());
    snapshot("key-check");
    pressRightAlt(false);
    ASSERT_TRUE(eventually([&] { return !setup()->shortcutHeld; }));
    EXPECT_FALSE(chips[0]->isLit());
    EXPECT_FALSE(store->state().dictation.phase.isActive()) << "no dictation starts during the key check";
    button("Yes")->click();
    ASSERT_TRUE(eventually([&] { return gate() == Gate::proveIt; }));

    // The first dictation: hold, speak, let go; its text lands in the proof field.
    // The meter has let the microphone go, so the capture that connects next is the dictation's.
    ASSERT_TRUE(eventually([] { return !microphoneInUse(); })) << "the microphone check still records";
    pressRightAlt(true);
    ASSERT_TRUE(eventually([&] { return store->state().dictation.phase.isActive(); })) << "no dictation began";
    // Before its capture starts, the dictation reads this window's text over the accessibility bus, and
    // this thread answers those calls only between its looks: on a loaded machine that takes many seconds.
    ASSERT_TRUE(eventually([] { return microphoneInUse(); }, 90s)) << "the dictation's capture never connected";
    // The key goes up once the recogniser has heard the sentence's last word.
    speaker.play(*sentence);
    ASSERT_TRUE(eventually([&] { return speaker.done(); }, 30s));
    ASSERT_TRUE(speaker.spoke()) << "the microphone did not take the sentence";
    ASSERT_TRUE(eventually([&] {
        const auto* listening = std::get_if<DictationFeature::Phase::Listening>(&store->state().dictation.phase.value);
        return listening && listening->partial.find("park") != std::string::npos;
    }, 30s)) << "the recogniser never heard the end of the sentence";
    pressRightAlt(false);
    ASSERT_TRUE(eventually([&] { return setup()->proved.has_value(); }, 30s)) << "the dictation never finished";
    const std::string proved = *setup()->proved;
    EXPECT_FALSE(proved.empty());
    EXPECT_EQ(gate(), std::nullopt);
    auto fields = testing::widgetsOf<setup::ProofField>(route.get());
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
        eventually([&] { return store->runningEffectCount() == 0; }, 3s);
        store.reset();
    }
    platform.reset();
}

} // namespace
} // namespace orvane::testing
