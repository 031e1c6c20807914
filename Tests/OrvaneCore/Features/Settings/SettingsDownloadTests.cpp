/*
 * Tests how the settings feature downloads the Pro models and language packs, and how a refresh
 * reads what is installed. A test scripts event streams by artifact name in SettingsFakes, sends a
 * tap, then receives the events in order, with closures giving the expected state. A Pro run with
 * something to fetch installs its planned components one after another and prewarms the model
 * before it switches Pro on. Language packs keep their own entries and end in a rescan. The fakes'
 * log shows which installs really started and in what order.
 */
#include "SettingsFakes.hpp"

#include "OrvaneCore/Presentation/SettingsPresentation.hpp"

#include "Store/WorkerPool.hpp"

#include <algorithm>

namespace orvane::testing {
namespace {

using Installed = ProModelInstallState::Installed;
using Downloading = ProModelInstallState::Downloading;

const std::int64_t speechBytes = ProVoice::downloadBytes(ProComponent::speech);
const std::int64_t cleanupBytes = ProVoice::downloadBytes(ProComponent::cleanup);

// Wraps an installer event in the action that brings it back to a Pro run; packs use
// LanguageInstallEvent instead.
Action event(Event e) { return SettingsFeature::ProModelEvent{std::move(e)}; }

// The rate is left out for a run that has just begun or moved on to its next component, since no
// progress event has given one yet.
ProModelInstallState downloading(std::int64_t done, std::int64_t total, std::optional<double> rate = std::nullopt)
{
    return {Downloading{{done, total, rate}}};
}

// Both effects of the run wait on something the test holds; returns once they do.
void waitUntilIdle() { ASSERT_TRUE(detail::TaskTracker::waitUntilQuiescent(std::chrono::seconds(2))); }

TEST(ProDownload, progressRunsOverTheWholeDownloadAndTheEndSwitchesProOn)
{
    SettingsFakes fakes;
    fakes.script("speech", Stream::of({Event::progress(speechBytes / 2, speechBytes, 500.0), Event::installed("s1")}));
    fakes.script("cleanup", Stream::of({Event::progress(cleanupBytes / 2, cleanupBytes, 800.0), Event::verifying(),
                                        Event::installed("c1")}));
    // The installed state is read from these at the end; they match the current versions, so the
    // installation comes out as Complete.
    fakes.installedVersions = {{ProComponent::speech, ProVoice::currentVersion(ProComponent::speech)},
                               {ProComponent::cleanup, ProVoice::currentVersion(ProComponent::cleanup)}};
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    const std::int64_t total = speechBytes + cleanupBytes;

    store.send(SettingsFeature::DownloadProModelTapped{}, [&](State& s) {
        // The run takes the components in this order, and the total is fixed here for all of them,
        // so the amount done does not start over with the second one.
        s.proVoicePending = {ProComponent::speech, ProComponent::cleanup};
        s.proVoiceTotalBytes = total;
        s.proModel = downloading(0, total);
    });
    store.receive(event(Event::progress(speechBytes / 2, speechBytes, 500.0)),
                  [&](State& s) { s.proModel = downloading(speechBytes / 2, total, 500.0); });
    // An installed component counts with its full size, not with the last progress seen: the
    // amount goes from speechBytes / 2 to speechBytes. The old rate is dropped.
    store.receive(event(Event::installed("s1")), [&](State& s) {
        s.proVoicePending = {ProComponent::cleanup};
        s.proVoiceCompletedBytes = speechBytes;
        s.proModel = downloading(speechBytes, total);
    });
    // Progress events count from zero for each component, so the bytes of the finished one are
    // added: half of cleanup shows as speechBytes + cleanupBytes / 2 of the total.
    store.receive(event(Event::progress(cleanupBytes / 2, cleanupBytes, 800.0)),
                  [&](State& s) { s.proModel = downloading(speechBytes + cleanupBytes / 2, total, 800.0); });
    store.receive(event(Event::verifying()), [](State& s) { s.proModel = {ProModelInstallState::Installing{}}; });
    // With nothing pending the run is not over yet: the model is prewarmed while the state is
    // Preparing, and proVoiceModel is still off.
    store.receive(event(Event::installed("c1")), [&](State& s) {
        s.proVoicePending.clear();
        s.proVoiceCompletedBytes = total;
        s.proModel = {ProModelInstallState::Preparing{}};
    });
    // The version is the one from the last installed event. This is the step that turns the
    // setting on and takes over the installed versions.
    store.receive(SettingsFeature::ProModelPrepared{"c1"}, [&](State& s) {
        s.proModel = {Installed{"c1"}};
        s.proVoiceInstallation = {ProVoiceInstallation::Complete{}};
        s.proVoiceInstalledVersions = fakes.installedVersions;
        s.settings.voice.proVoiceModel = true;
    });
    // Busy states ignore a second tap; a finished run starts nothing new either when all is in.
    EXPECT_EQ(fakes.log(), (std::vector<std::string>{"install(speech)", "install(cleanup)", "prewarm"}));
}

// Each run fails at its first fetch. With nothing installed, the log must hold install(speech)
// alone, although a cleanup stream is scripted too: a failure leaves the later component
// unfetched. The total counts just what is missing, so with speech in place it is cleanupBytes.
TEST(ProDownload, installedComponentsAreNotFetchedAgainAndAFailureStopsTheRun)
{
    struct Case {
        const char* name;
        std::set<ProComponent> installed;
        std::vector<std::string> installs;
        std::int64_t total;
    };
    const Case cases[] = {
        {"speech already in", {ProComponent::speech}, {"install(cleanup)"}, cleanupBytes},
        {"nothing in", {}, {"install(speech)"}, speechBytes + cleanupBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFakes fakes;
        fakes.installed = c.installed;
        fakes.script("speech", Stream::of({Event::failed("The server answered 503.")}));
        fakes.script("cleanup", Stream::of({Event::failed("The server answered 503.")}));
        TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
        store.send(SettingsFeature::DownloadProModelTapped{}, [&](State& s) {
            s.proVoicePending = c.installed.empty() ? std::vector{ProComponent::speech, ProComponent::cleanup}
                                                    : std::vector{ProComponent::cleanup};
            s.proVoiceTotalBytes = c.total;
            s.proModel = downloading(0, c.total);
        });
        // The failure changes proModel alone; the pending list and the total keep the values of
        // the failed run.
        store.receive(event(Event::failed("The server answered 503.")),
                      [](State& s) { s.proModel = {ProModelInstallState::Failed{"The server answered 503."}}; });
        store.finish();
        EXPECT_EQ(fakes.log(), c.installs);
    }
}

TEST(ProDownload, withNothingLeftToFetchItIsInstalledAtOnce)
{
    SettingsFakes fakes;
    fakes.installed = {ProComponent::speech, ProComponent::cleanup};
    fakes.installedVersions = {{ProComponent::speech, ProVoice::currentVersion(ProComponent::speech)},
                               {ProComponent::cleanup, ProVoice::currentVersion(ProComponent::cleanup)}};
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    // There is no installer event to take a version from, so it comes from the speech catalog, and
    // the state is final within the send itself. The empty log shows that not even a prewarm runs.
    store.send(SettingsFeature::DownloadProModelTapped{}, [&](State& s) {
        s.proModel = {Installed{OrvaneProModelHost::speechCatalog().version}};
        s.proVoiceInstallation = {ProVoiceInstallation::Complete{}};
        s.proVoiceInstalledVersions = fakes.installedVersions;
        s.settings.voice.proVoiceModel = true;
    });
    store.finish();
    EXPECT_TRUE(fakes.log().empty());
}

// Each state has one reason to ignore the tap. The busy one is Preparing, so the guard covers the
// time after the bytes are in, not just the fetching. A send without a closure expects no state
// change.
TEST(ProDownload, nothingStartsWhenUnsupportedPlannedEmptyOrBusy)
{
    State unsupported;
    unsupported.proModelCompatibility = {ProModelCompatibility::Unsupported{"No room."}};
    State emptyPlan;
    emptyPlan.proVoicePlan = {};
    State busy;
    busy.proModel = {ProModelInstallState::Preparing{}};
    for (const auto& initial : {unsupported, emptyPlan, busy}) {
        SettingsFakes fakes;
        TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
        store.send(SettingsFeature::DownloadProModelTapped{});
        store.finish();
        EXPECT_TRUE(fakes.log().empty());
    }
}

TEST(ProDownload, cancellingWhilePreparingDropsTheEndAndLeavesProOff)
{
    SettingsFakes fakes;
    fakes.script("cleanup", Stream::of({Event::installed("c1")}));
    // Left open and empty, so a read from it blocks; the copy in the lambda below shares its
    // channel.
    auto hold = Stream::of({}, false);
    // The model loads until the run is cancelled.
    fakes.whilePrewarming = [hold] { (void)hold.channel->consumer.next(currentCancellation()); };
    State initial;
    initial.proVoicePlan = {{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
    store.send(SettingsFeature::DownloadProModelTapped{}, [&](State& s) {
        s.proVoicePending = {ProComponent::cleanup};
        s.proVoiceTotalBytes = cleanupBytes;
        s.proModel = downloading(0, cleanupBytes);
    });
    store.receive(event(Event::installed("c1")), [&](State& s) {
        s.proVoicePending.clear();
        s.proVoiceCompletedBytes = cleanupBytes;
        s.proModel = {ProModelInstallState::Preparing{}};
    });
    // The prewarm must be blocked before the cancel is sent; otherwise the test could cancel a run
    // that has not reached it.
    waitUntilIdle();
    store.send(SettingsFeature::CancelProModelTapped{}, [](State& s) { s.proModel = {ProModelInstallState::Absent{}}; });
    // A ProModelPrepared that still came would have to be received first; none is expected after
    // the cancel.
    store.finish();
    EXPECT_FALSE(store.state().settings.voice.proVoiceModel);
}

TEST(ProDownload, removingWaitsUntilACancelledDownloadHasEnded)
{
    SettingsFakes fakes;
    // The fake install reads this with a fresh token that nothing cancels, so it goes on after the
    // run's cancellation until the test yields an event.
    auto windDown = Stream::of({}, false);
    // The installer is still finishing its file when the user removes the models.
    fakes.whileInstalling = [windDown, calls = fakes.calls] {
        (void)windDown.channel->consumer.next(CancellationToken());
        calls->add("install ended");
    };
    State initial;
    initial.proVoicePlan = {{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
    store.send(SettingsFeature::DownloadProModelTapped{}, [&](State& s) {
        s.proVoicePending = {ProComponent::cleanup};
        s.proVoiceTotalBytes = cleanupBytes;
        s.proModel = downloading(0, cleanupBytes);
    });
    waitUntilIdle();
    // The state goes to Absent at once, but the removal itself must wait for the cancelled
    // install: deleting files while they are still being written could leave some behind.
    store.send(SettingsFeature::RemoveProModelTapped{}, [](State& s) { s.proModel = {ProModelInstallState::Absent{}}; });
    waitUntilIdle();
    EXPECT_EQ(fakes.log(), std::vector<std::string>{"install(cleanup)"});
    windDown.yield(Event::verifying());
    store.finish();
    EXPECT_EQ(fakes.log(), (std::vector<std::string>{"install(cleanup)", "install ended", "remove"}));
}

TEST(LanguagePacks, anInstallReportsProgressThenRescansAndAFailureKeepsItsReason)
{
    SettingsFakes fakes;
    fakes.script("cleanup-ko", Stream::of({Event::progress(300, 1000, 50.0), Event::verifying(),
                                           Event::installed("ko-1")}));
    fakes.script("cleanup-zh", Stream::of({Event::failed("No cleanup model is published for 中文 yet.")}));
    fakes.adapters = {"cleanup-ko"};
    fakes.versions = {std::nullopt, "base", {{"cleanup-ko", "ko-1"}}};
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    const auto korean = DictationLanguage::korean;
    const auto chinese = DictationLanguage::chinese;

    store.send(SettingsFeature::InstallLanguage{korean},
               [&](State& s) { s.languageInstalls[korean] = {korean, 0, 0, std::nullopt}; });
    // The entry takes the bytes, 300 of 1000, but not the rate; its last field is the failure
    // text.
    store.receive(SettingsFeature::LanguageInstallEvent{korean, Event::progress(300, 1000, 50.0)},
                  [&](State& s) { s.languageInstalls[korean] = {korean, 300, 1000, std::nullopt}; });
    // No closure: a pack has no separate state for verifying, so its entry stays at 300 of 1000.
    store.receive(SettingsFeature::LanguageInstallEvent{korean, Event::verifying()});
    store.receive(SettingsFeature::LanguageInstallEvent{korean, Event::installed("ko-1")},
                  [&](State& s) { s.languageInstalls.clear(); });
    store.receive(SettingsFeature::InstalledCleanupArtifacts{{"cleanup-ko"}, fakes.versions}, [](State& s) {
        s.installedCleanupArtifacts = {"cleanup-ko"};
        s.installedBaseVersion = "base";
        s.installedAdapterVersions = {{"cleanup-ko", "ko-1"}};
    });

    store.send(SettingsFeature::InstallLanguage{chinese},
               [&](State& s) { s.languageInstalls[chinese] = {chinese, 0, 0, std::nullopt}; });
    // A failure keeps the entry with its reason, and the bytes stay at zero since no progress
    // came.
    store.receive<SettingsFeature::LanguageInstallEvent>([&](State& s) {
        s.languageInstalls[chinese] = {chinese, 0, 0, "No cleanup model is published for 中文 yet."};
    });
    // The rescan runs after a failure too; it finds what it found before, so nothing changes.
    store.receive<SettingsFeature::InstalledCleanupArtifacts>();
}

TEST(LanguagePacks, aSecondInstallOfOneLanguageReplacesTheFirst)
{
    SettingsFakes fakes;
    // Left open after its one event, so the first install is still running when the second one is
    // sent. Scripts for one name are used in the order they were added.
    auto first = Stream::of({Event::progress(100, 1000, std::nullopt)}, false);
    fakes.script("cleanup-ko", first);
    fakes.script("cleanup-ko", Stream::of({Event::installed("ko-1")}));
    fakes.adapters = {"cleanup-ko"};
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    const auto korean = DictationLanguage::korean;
    store.send(SettingsFeature::InstallLanguage{korean},
               [&](State& s) { s.languageInstalls[korean] = {korean, 0, 0, std::nullopt}; });
    store.receive<SettingsFeature::LanguageInstallEvent>(
        [&](State& s) { s.languageInstalls[korean] = {korean, 100, 1000, std::nullopt}; });
    store.send(SettingsFeature::InstallLanguage{korean},
               [&](State& s) { s.languageInstalls[korean] = {korean, 0, 0, std::nullopt}; });
    first.yield(Event::progress(900, 1000, std::nullopt)); // from the cancelled install: dropped
    store.receive(SettingsFeature::LanguageInstallEvent{korean, Event::installed("ko-1")},
                  [](State& s) { s.languageInstalls.clear(); });
    store.receive<SettingsFeature::InstalledCleanupArtifacts>([](State& s) { s.installedCleanupArtifacts = {"cleanup-ko"}; });
}

TEST(LanguagePacks, aPackWaitsForTheProDownloadThatWritesTheSameBaseModel)
{
    SettingsFakes fakes;
    auto pro = Stream::of({}, false);
    fakes.script("cleanup", pro);
    fakes.script("cleanup-ko", Stream::of({Event::installed("ko-1")}));
    fakes.adapters = {"cleanup-ko"};
    State initial;
    initial.proVoicePlan = {{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
    store.exhaustivity(Exhaustivity::off);
    store.send(SettingsFeature::DownloadProModelTapped{});
    waitUntilIdle();
    store.send(SettingsFeature::InstallLanguage{DictationLanguage::korean});
    waitUntilIdle();
    // After the second wait the pack's effect has had its chance to run, so its absence here means
    // it is waiting and not just late.
    EXPECT_EQ(fakes.log(), std::vector<std::string>{"install(cleanup)"});
    pro.yield(Event::installed("c1"));
    pro.finish();
    store.receive(SettingsFeature::LanguageInstallEvent{DictationLanguage::korean, Event::installed("ko-1")});
    store.skipReceivedActions();
    store.skipInFlightEffects();
    // The pack starts once the download's turn is over; the model's prewarm may run beside it.
    auto log = fakes.log();
    // The first entry is certain; the other two may come either way round, so they are sorted,
    // which puts install(cleanup-ko) before prewarm.
    std::sort(log.begin() + 1, log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"install(cleanup)", "install(cleanup-ko)", "prewarm"}));
}

TEST(ProModelRefresh, recomputesTheComputerButLeavesABusyDownloadAlone)
{
    SettingsFakes fakes;
    fakes.hardware = {true, 8'500'000'000, 100'000'000'000}; // enough to run, not comfortably
    fakes.installedVersions = {{ProComponent::cleanup, ProVoice::currentVersion(ProComponent::cleanup)}};
    State busy;
    busy.proModel = downloading(10, 100);
    // Both rounds must come to the same compatibility, plan and installation, since the refresh
    // recomputes these even during a download; just proModel depends on the starting state.
    for (const auto& initial : {State{}, busy}) {
        TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
        store.exhaustivity(Exhaustivity::off);
        store.send(SettingsFeature::RefreshProModel{});
        const auto& state = store.state();
        EXPECT_TRUE(std::holds_alternative<ProModelCompatibility::SupportedWithCaveat>(state.proModelCompatibility.value));
        EXPECT_EQ(state.proVoicePlan.components, std::vector{ProComponent::cleanup});
        // Complete although speech is not installed: it is measured against the plan, which holds
        // cleanup alone on this hardware.
        EXPECT_EQ(state.proVoiceInstallation, (ProVoiceInstallation{ProVoiceInstallation::Complete{}}));
        // The busy round keeps its 10 of 100 bytes, where the idle one moves to Installed with the
        // speech catalog's version.
        EXPECT_EQ(state.proModel, initial.isProModelBusy() ? initial.proModel
                                                          : ProModelInstallState{Installed{OrvaneProModelHost::speechCatalog().version}});
    }
}

TEST(ProModelRefresh, withNothingPublishedNothingIsOfferedUnlessItIsAlreadyInstalled)
{
    SettingsFakes fakes;
    fakes.published = false;
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    store.exhaustivity(Exhaustivity::off);
    store.send(SettingsFeature::RefreshProModel{});
    EXPECT_TRUE(store.state().proVoicePlan.nothingPublished());
    EXPECT_EQ(store.state().proModel, ProModelInstallState{ProModelInstallState::Absent{}});
    store.send(SettingsFeature::DownloadProModelTapped{});
    EXPECT_EQ(store.state().proModel, ProModelInstallState{ProModelInstallState::Absent{}});
    EXPECT_TRUE(fakes.log().empty()) << "no download may start";

    // A model put in place by hand needs no download: it is planned and shown as installed.
    fakes.installed = {ProComponent::cleanup};
    fakes.installedVersions = {{ProComponent::cleanup, ProVoice::currentVersion(ProComponent::cleanup)}};
    // A second store starts from a plain State, so what it shows comes from the changed fakes and
    // not from the earlier refresh.
    TestStore<Feature> installed(State{}, [&](DependencyValues& d) { fakes.install(d); });
    installed.exhaustivity(Exhaustivity::off);
    installed.send(SettingsFeature::RefreshProModel{});
    EXPECT_EQ(installed.state().proVoicePlan.components, std::vector{ProComponent::cleanup});
    EXPECT_TRUE(installed.state().proModel.isInstalled());
}


// The runner loads whatever version is installed: an older model put in by hand is planned and shown
// as installed, at its version and as older, with an update offered only when one is published.
TEST(ProModelRefresh, anOlderModelPutInByHandIsShownAsInstalledAndOlder)
{
    struct Case {
        bool published;
        const char* label;
        const char* accessibilityLabel;
        bool offersUpdate;
    };
    // Labels are compared by their beginning; the published one stops at the bracket because this
    // test leaves open what follows it.
    const Case cases[] = {
        {false, "An older version is installed (v4-mlx-4bit); no newer one is published for this build.",
         "Older version installed", false},
        {true, "A newer version is available (", "Update available", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published ? "published" : "nothing published");
        SettingsFakes fakes;
        fakes.published = c.published;
        // This differs from the current version, which is what puts cleanup into the second list
        // of NeedsUpdate below while the first stays empty.
        fakes.installedVersions = {{ProComponent::cleanup, "v4-mlx-4bit"}};
        State initial;
        initial.settings.voice.proVoiceModel = true;
        TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
        store.exhaustivity(Exhaustivity::off);
        store.send(SettingsFeature::RefreshProModel{});
        const auto& state = store.state();
        EXPECT_EQ(state.proVoicePlan.components, std::vector{ProComponent::cleanup});
        EXPECT_EQ(state.proVoiceInstallation,
                  (ProVoiceInstallation{ProVoiceInstallation::NeedsUpdate{{}, {ProComponent::cleanup}}}));
        EXPECT_TRUE(state.proModel.isInstalled());

        const auto page = ProPagePresentation::make(state, [](DictationLanguage) { return std::optional<std::int64_t>(); });
        EXPECT_TRUE(page.engine.pro);
        EXPECT_EQ(page.controls, ProPagePresentation::Controls::installed);
        ASSERT_TRUE(page.update);
        EXPECT_TRUE(page.update->label.starts_with(c.label)) << page.update->label;
        EXPECT_EQ(page.update->accessibilityLabel, c.accessibilityLabel);
        EXPECT_EQ(page.update->offersUpdate, c.offersUpdate);
    }
}

} // namespace
} // namespace orvane::testing
