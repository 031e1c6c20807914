/*
 * Checks the launch: the stored records are loaded in a fixed order, one Launched action puts them
 * into the state, and a LaunchProbe then reports the permissions. Around that path the tests cover
 * the crash sentinel and crash report, when the setup is shown, and the streams of intents,
 * configurations and activations. Those streams stay open after a launch, so a test must end them
 * or skip the effects still in flight before it can finish. Most settings are stored in the fakes
 * before the store is started, since the launch reads them from there.
 */
#include "RootTestSupport.hpp"

#include "Support/Eventually.hpp"
#include "Platform/Log/Logger.hpp"

namespace orvane::testing {
namespace {

using Status = CaptureAuthorization::Status;

// The setup the launch is expected to present. The default location is the one that applies when a
// test leaves the fakes' location alone.
OnboardingFeature::State setup(InstallLocation location = InstallLocation::elsewhere)
{
    OnboardingFeature::State s;
    s.location = location;
    return s;
}

// Settings of a user who has been through the setup. With these stored and every permission
// granted, a launch shows no setup.
OrvaneSettings onboarded()
{
    OrvaneSettings s;
    s.hasOnboarded = true;
    return s;
}

class LaunchTest : public RootTest {
protected:
    // Ends the three streams once subscribed, and waits for every part of the launch to end.
    void endStreams()
    {
        // Waits for the subscriptions first, as ending the streams can reach only those already
        // open, and one opened later would keep finish waiting. A failed wait leaves this helper
        // but not the calling test.
        ASSERT_TRUE(fakes.intents.waitOpened(1) && fakes.agentConfig.waitOpened(1) && fakes.activations.waitOpened(1));
        fakes.intents.finishAll();
        fakes.agentConfig.finishAll();
        fakes.activations.finishAll();
        store->finish();
    }
};

TEST_F(LaunchTest, firstLaunchLoadsDefaultsInOrderShowsTheSetupAndStartsEveryPart)
{
    LogCapture logs;
    fakes.location = InstallLocation::diskImage;
    start();
    store->send(Feature::Task{});
    store->receive<Feature::Launched>([&](State& s) {
        s.installLocation = InstallLocation::diskImage;
        s.permissions = allGranted();
        s.onboarding = setup(InstallLocation::diskImage);
    });
    store->receive(Feature::LaunchProbe{allGranted()});
    endStreams();
    const std::vector<std::string> loads{"SettingsPersistence.load", "HistoryPersistence.load",
                                         "InsertionMemoryPersistence.load", "LearnedTermsStore.load",
                                         "UsageStatsStore.load", "TextRulesStore.load", "ScratchpadStore.load",
                                         "sentinel.load", "latestReport"};
    auto calls = fakes.log.all();
    // Only the loads have a fixed order, so just the first nine calls are compared as a sequence.
    // The later calls are looked up without regard to their position.
    std::vector<std::string> firstCalls(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(loads.size()));
    EXPECT_EQ(firstCalls, loads);
    // The number is the count of remembered apps handed to the insertion engine: none on a first
    // launch, one in the test with a stored memory.
    EXPECT_TRUE(fakes.log.contains("seed(0)"));
    EXPECT_TRUE(fakes.log.contains("prepareAssets(en-US)"));
    EXPECT_TRUE(fakes.log.contains("hotkey.start(nolock)"));
    EXPECT_FALSE(fakes.log.contains("sentinel.clear"));
    EXPECT_FALSE(fakes.log.contains("proSpeech.prewarm") || fakes.log.contains("proCleanup.prewarm(en-US)"))
        << "a client that is not available is not warmed";
    EXPECT_TRUE(logs.contains("launch: pro speech available=false"));
    EXPECT_TRUE(logs.contains("launch: pro cleanup available=false"));
    EXPECT_EQ(fakes.intents.opened(), 1u);
    EXPECT_EQ(fakes.agentConfig.opened(), 1u);
    EXPECT_EQ(fakes.activations.opened(), 1u);
    EXPECT_EQ(fakes.settings.saveCount(), 0u) << "launch writes no record";
}

TEST_F(LaunchTest, storedRecordsArriveWithTheDictionaryMergedIntoTransforms)
{
    OrvaneSettings settings = onboarded();
    // Three terms, one new transform: "kubectl" is already covered by the "KUBECTL" transform
    // because case is ignored, "Grafana" is added because the rule with that trigger is a snippet,
    // and the empty term is skipped. Together with the two stored rules this makes three.
    settings.voice.customDictionary = {"kubectl", "Grafana", ""};
    // Without a locale the asset preparation and the cleanup warm-up are both logged with "none",
    // where a first launch prepares "en-US".
    settings.sttLocaleIdentifier = std::nullopt;
    settings.doubleTapLock = true;
    settings.styleRules = StyleRules{}.setting(StyleRules::Style::prose, "org.gnome.TextEditor");
    fakes.settings.stored = settings;
    const TextRule sameWordOtherCase{Uuid::random(), TextRule::Kind::transform, "KUBECTL", "kubectl", true};
    const TextRule snippet{Uuid::random(), TextRule::Kind::snippet, "grafana", "dashboards", true};
    fakes.rules.stored = TextRules{{sameWordOtherCase, snippet}};
    fakes.learned.stored = LearnedTerms{{{"pnpm", 5}, {"tsx", 3}, {"vite", 2}}};
    fakes.memory.stored = InsertionMemory{{{"org.gnome.TextEditor", true}}};
    fakes.proCleanupAvailable = true;
    const DictationRecord record{Uuid::random(), "hello", Date(5), "Text Editor", "org.gnome.TextEditor",
                                 DictationRecord::Delivery::axInsert};
    fakes.history.stored = std::vector<DictationRecord>{record};
    start();

    store->send(Feature::Task{});
    store->receive<Feature::Launched>([&](State& s) {
        s.settings.settings = settings;
        s.history = HistoryFeature::State::loaded({record});
        s.insertionMemory = *fakes.memory.stored;
        s.learnedTerms = *fakes.learned.stored;
        // The added transform's id is fresh; everything else is fixed.
        const auto& merged = store->state().textRules.rules;
        // The list is read from the store only to borrow the fresh id. The size is checked first,
        // so that a failed merge ends the closure before index 2 is read.
        ASSERT_EQ(merged.size(), 3u);
        s.textRules = TextRules{{sameWordOtherCase, snippet,
                                 TextRule{merged[2].id, TextRule::Kind::transform, "Grafana", "Grafana", true}}};
        s.permissions = allGranted();
    });
    store->receive(Feature::LaunchProbe{allGranted()});
    endStreams();
    EXPECT_TRUE(fakes.log.contains("prepareAssets(none)"));
    EXPECT_TRUE(fakes.log.contains("hotkey.start(lock)"));
    EXPECT_TRUE(fakes.log.contains("seed(1)"));
    EXPECT_TRUE(fakes.log.contains("proCleanup.prewarm(none)"));
    EXPECT_EQ(fakes.rules.saveCount(), 0u) << "the merged list is not written back";
}

TEST_F(LaunchTest, aSentinelIsClearedAndACleanupCrashSwitchesCleanupOffInTheStoredSettings)
{
    struct Case {
        CrashSentinel::Stage stage;
        bool skips;
    };
    // Both stages clear the sentinel and keep it as the last crash. Just a crash during cleanup
    // turns smart cleanup off and saves that choice, so the recognition case expects no save.
    for (const auto& c : {Case{CrashSentinel::Stage::cleanup, true}, Case{CrashSentinel::Stage::recognition, false}}) {
        RootFakes f;
        const CrashSentinel sentinel{c.stage, Date(10), "1.2"};
        f.sentinel = sentinel;
        f.settings.stored = onboarded();
        TestStore<Feature> s(AppFeature::initialState(), [&](DependencyValues& d) { f.install(d); });
        s.send(Feature::Task{});
        s.receive<Feature::Launched>([&](State& st) {
            st.settings.settings = onboarded();
            st.settings.settings.skipSmartCleanup = c.skips;
            st.crashNotice.lastCrash = sentinel;
            st.permissions = allGranted();
        });
        s.receive(Feature::LaunchProbe{allGranted()});
        s.skipInFlightEffects();
        EXPECT_TRUE(f.log.contains("sentinel.clear"));
        EXPECT_EQ(f.settings.saveCount(), c.skips ? 1u : 0u);
        if (c.skips) {
            EXPECT_TRUE(f.settings.lastSave()->skipSmartCleanup);
        }
    }
}

// The switch-off lasts because it was saved, not because of the sentinel: a launch that finds the
// stored flag keeps it and has nothing to write.
TEST_F(LaunchTest, cleanupStaysOffAtTheNextLaunchWithoutASentinel)
{
    OrvaneSettings settings = onboarded();
    settings.skipSmartCleanup = true;
    fakes.settings.stored = settings;
    start();
    store->send(Feature::Task{});
    store->receive<Feature::Launched>([&](State& s) {
        s.settings.settings = settings;
        s.permissions = allGranted();
    });
    store->receive(Feature::LaunchProbe{allGranted()});
    store->skipInFlightEffects();
    EXPECT_EQ(fakes.settings.saveCount(), 0u);
}

TEST_F(LaunchTest, aCrashReportIsOfferedOnlyWhenNotSeenBefore)
{
    CrashReportSummary report;
    report.name = "Orvane-2026-12-14.ips";
    report.version = "1.2";
    struct Case {
        std::optional<std::string> lastSeen;
        bool shown;
    };
    // The report is recognised by its name. It is shown when no name is stored or a different one
    // is, and held back when the names are equal. The expected settings are the stored ones, so
    // the launch alone does not mark the report as seen.
    for (const auto& c : {Case{std::nullopt, true}, Case{"Orvane-2026-12-01.ips", true},
                          Case{"Orvane-2026-12-14.ips", false}}) {
        RootFakes f;
        f.report = report;
        OrvaneSettings settings = onboarded();
        settings.lastSeenCrashReport = c.lastSeen;
        f.settings.stored = settings;
        TestStore<Feature> s(AppFeature::initialState(), [&](DependencyValues& d) { f.install(d); });
        s.send(Feature::Task{});
        s.receive<Feature::Launched>([&](State& st) {
            st.settings.settings = settings;
            if (c.shown)
                st.crashNotice.report = report;
            st.permissions = allGranted();
        });
        s.receive(Feature::LaunchProbe{allGranted()});
        s.skipInFlightEffects();
    }
}

// Having been through the setup once does not keep it away: a denied speech permission brings it
// up again.
TEST_F(LaunchTest, theSetupShowsForAMissingPermissionAndAFailedTapBringsItUpAfterTheStart)
{
    fakes.settings.stored = onboarded();
    fakes.authorization.speech = Status::denied;
    start();
    const PermissionsSnapshot noSpeech{{Status::granted, Status::denied}, true};
    store->send(Feature::Task{});
    store->receive<Feature::Launched>([&](State& s) {
        s.settings.settings = onboarded();
        s.permissions = noSpeech;
        s.onboarding = setup();
    });
    store->receive(Feature::LaunchProbe{noSpeech});
    store->skipInFlightEffects();
    // The setup already shows: only the permissions follow.
    const PermissionsSnapshot tapFailed{{Status::granted, Status::granted}, false};
    // Even though this snapshot lacks accessibility trust, the setup is not built anew, so
    // whatever progress it holds is kept.
    store->send(Feature::LaunchProbe{tapFailed}, [&](State& s) { s.permissions = tapFailed; });
}

TEST_F(LaunchTest, aFailedTapAfterAQuietLaunchPresentsTheSetup)
{
    fakes.settings.stored = onboarded();
    start();
    store->send(Feature::Task{});
    store->receive<Feature::Launched>([&](State& s) {
        s.settings.settings = onboarded();
        s.permissions = allGranted();
    });
    store->skipInFlightEffects();
    const PermissionsSnapshot tapFailed{{Status::granted, Status::granted}, false};
    // With no setup showing, the same failed snapshot presents one. Together with the test before,
    // this fixes the rule that a probe adds a setup only where none exists.
    store->send(Feature::LaunchProbe{tapFailed}, [&](State& s) {
        s.permissions = tapFailed;
        s.onboarding = setup();
    });
}

// Reads a snapshot straight from the fakes, without a store. A missing trust or a failed tap
// settles accessibility as false before the posting question is asked. A tap that has not started
// is no failure, so there the question is still asked and decides the result.
TEST_F(LaunchTest, theProbeAsksAboutPostingOnlyWhenTrustedWithALiveTap)
{
    struct Case {
        bool trusted;
        HotkeyTapState tap;
        bool asks;
        bool accessibility;
    };
    for (const auto& c : {Case{true, HotkeyTapState::active, true, true}, Case{false, HotkeyTapState::active, false, false},
                          Case{true, HotkeyTapState::failed, false, false},
                          Case{true, HotkeyTapState::notStarted, true, true}}) {
        RootFakes f;
        f.trusted = c.trusted;
        f.tapState = c.tap;
        auto snapshot = PermissionsSnapshot::read(f.capture(), f.hotkey());
        EXPECT_EQ(snapshot.accessibilityTrusted, c.accessibility);
        EXPECT_EQ(f.log.contains("canPostEvents"), c.asks);
    }
}

TEST_F(LaunchTest, theStreamsDeliverAndASecondLaunchReplacesThemInsteadOfDoublingThem)
{
    fakes.settings.stored = onboarded();
    start();
    store->send(Feature::Task{});
    store->receive<Feature::Launched>([&](State& s) {
        s.settings.settings = onboarded();
        s.permissions = allGranted();
    });
    store->receive(Feature::LaunchProbe{allGranted()});
    // One activation must lead to both an AppActivated and a new reading of the permissions.
    fakes.activations.yield({});
    store->receive(Feature::AppActivated{});
    store->receive(Feature::PermissionsReceived{allGranted()});

    store->send(Feature::Task{});
    // Nothing in the records has changed since the first launch, so the second one alters no
    // state.
    store->receive<Feature::Launched>();
    store->receive(Feature::LaunchProbe{allGranted()});
    // The new subscriptions must exist before the next activation is sent, or it could go out
    // while only the old one is there.
    ASSERT_TRUE(fakes.activations.waitOpened(2) && fakes.intents.waitOpened(2));
    fakes.activations.yield({});
    // Were the first subscription still delivering, a second AppActivated would arrive and the
    // exhaustive store would fail on it.
    store->receive(Feature::AppActivated{});
    store->receive(Feature::PermissionsReceived{allGranted()});
    EXPECT_EQ(fakes.activations.opened(), 2u);
    EXPECT_EQ(fakes.intents.opened(), 2u);
    // The first subscriptions were cancelled by the second launch.
    // The cancellation reaches the stream on a worker, a moment after the second launch's effects start.
    auto first = fakes.activations.inner.withValue([](auto& in) { return in.producers.front(); });
    // Yielding to a cancelled stream returns false, so the first producer is tried again until
    // that happens or five seconds have passed.
    EXPECT_TRUE(testing::eventually([&] { return !first.yield({}); }, std::chrono::seconds(5)));
    store->skipInFlightEffects();
}

} // namespace
} // namespace orvane::testing
