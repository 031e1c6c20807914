/*
 * Lets a test run the root without real devices, disk or network: install() puts a fake behind
 * each client, the test sets the answers in plain fields, and what the root did is read back
 * afterwards. Loads and many side effects go to one shared log, which keeps their order across
 * clients, while saved records, uploads and opened URLs are kept whole in their own lists. Streams
 * go the other way, from the test into the root. The closures point back into these objects, so
 * the fakes must outlive whatever uses the clients.
 */
#pragma once

#include <atomic>

// Recording fakes of every client the root reaches, installed together.

#include "Support/CallLog.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/ProSpeechClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "HotkeyKit/MenuKeyClient.hpp"
#include "InsertionKit/InsertionClient.hpp"
#include "OrvaneCore/Clients/AgentConfigWatcher.hpp"
#include "OrvaneCore/Clients/AppActivationClient.hpp"
#include "OrvaneCore/Clients/CrashReportUploader.hpp"
#include "OrvaneCore/Clients/CrashSentinelStore.hpp"
#include "OrvaneCore/Clients/EnvironmentScannerClient.hpp"
#include "OrvaneCore/Clients/CalendarClient.hpp"
#include "OrvaneCore/Clients/FeedbackUploader.hpp"
#include "OrvaneCore/Clients/InstallLocationClient.hpp"
#include "OrvaneCore/Clients/LoginItemClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/SoundCueClient.hpp"
#include "OrvaneCore/Clients/WorkspaceClient.hpp"
#include "OrvaneCore/Features/RootFeature.hpp"
#include "Store/Channel.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/LockIsolated.hpp"
#include "Store/UuidGenerator.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

// A store that answers `stored` and keeps every save.
template <class Client>
struct FakeStore {
    using Record = typename Client::Record;
    // What a load answers. A save does not change it, so a test that plays a relaunch has to put
    // the last save here itself.
    std::optional<Record> stored;
    LockIsolated<std::vector<Record>> saves;
    // Null leaves loads unlogged. RootFakes points it at its shared log, so the order of loads
    // across stores can be checked.
    CallLog* log = nullptr;

    // The client holds a pointer to this object, so the fake must stay in place while the client
    // is in use. Only loads reach the log, as the client's name followed by ".load"; saves are
    // found in `saves`.
    Client client()
    {
        return Client{
            .load = [this] {
                if (log)
                    log->add(std::string(Client::name) + ".load");
                return stored;
            },
            .save = [this](const Record& record) { saves.withValue([&](auto& all) { all.push_back(record); }); },
        };
    }
    std::size_t saveCount() const { return saves.value().size(); }
    // Empty until the first save, so a test can tell no save from a saved default record. It
    // answers a copy, which later saves leave alone.
    std::optional<Record> lastSave() const
    {
        auto all = saves.value();
        if (all.empty())
            return std::nullopt;
        return all.back();
    }
};

// A stream the test feeds. Values yielded before the root subscribes wait for the subscription.
template <class T>
struct FakeStream {
    struct Inner {
        // Producers stay here after they are finished, so the size counts the subscriptions made
        // so far, not the ones still open.
        std::vector<ChannelProducer<T>> producers;
        std::vector<T> pending;
    };
    LockIsolated<Inner> inner;
    std::mutex openedMutex;
    std::condition_variable openedChanged;

    // The backlog is handed over and the producer added under one lock, so a value yielded on
    // another thread lands either in the backlog or in a channel and is not lost between them. The
    // backlog goes to the first subscriber only, in the order it was yielded.
    ChannelConsumer<T> open()
    {
        auto channel = Channel<T>::make();
        inner.withValue([&](Inner& in) {
            for (auto& value : in.pending)
                channel.producer.yield(std::move(value));
            in.pending.clear();
            in.producers.push_back(channel.producer);
        });
        // The producer is already added here. A waiter that has just seen too low a count holds
        // this mutex until it sleeps, so the notification cannot slip in before the sleep and be
        // missed.
        std::lock_guard lock(openedMutex);
        openedChanged.notify_all();
        return std::move(channel.consumer);
    }
    // Waits until the root has subscribed `count` times; the timeout is a safety net only.
    bool waitOpened(std::size_t count)
    {
        std::unique_lock lock(openedMutex);
        // The condition locks `inner` while openedMutex is held. open() lets go of `inner` before
        // it takes openedMutex, so the two locks cannot deadlock.
        return openedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return opened() >= count; });
    }
    std::size_t opened() { return inner.withValue([](Inner& in) { return in.producers.size(); }); }
    void yield(T value)
    {
        inner.withValue([&](Inner& in) {
            // With several subscriptions only the newest one gets the value; the earlier ones
            // receive nothing more.
            if (in.producers.empty())
                in.pending.push_back(std::move(value));
            else
                in.producers.back().yield(std::move(value));
        });
    }
    // Ends the streams opened so far. Without a subscriber it does nothing, and waiting values
    // stay queued for the first one.
    void finishAll()
    {
        inner.withValue([](Inner& in) {
            for (auto& p : in.producers)
                p.finish();
        });
    }
};

struct RootFakes {
    CallLog log;

    FakeStore<SettingsPersistence> settings;
    FakeStore<HistoryPersistence> history;
    FakeStore<InsertionMemoryPersistence> memory;
    FakeStore<LearnedTermsStore> learned;
    FakeStore<UsageStatsStore> usage;
    FakeStore<TextRulesStore> rules;
    FakeStore<ScratchpadStore> scratchpad;

    // The plain answers from here on are read when the root calls the client, so a test may change
    // them after install(). The exceptions are `ids`, `calendar` and `now`, which install() hands
    // over itself.
    bool trusted = true;
    HotkeyTapState tapState = HotkeyTapState::active;
    bool canPost = true;
    CaptureAuthorization authorization{CaptureAuthorization::Status::granted, CaptureAuthorization::Status::granted};
    FakeStream<HotkeyIntent> intents;
    FakeStream<AgentConfig> agentConfig;
    FakeStream<AppActivationClient::Activation> activations;

    std::optional<CrashSentinel> sentinel;
    std::optional<CrashReportSummary> report;
    bool proSpeechAvailable = false;
    bool proCleanupAvailable = false;
    InstallLocation location = InstallLocation::elsewhere;
    // One count for every store these fakes serve, so a store started again from an earlier one's
    // state, as at a relaunch, never hands out an identifier that state already holds.
    UuidGenerator ids = UuidGenerator::incrementing();
    // Not the zone of any machine the tests run on by default, so a count that ignored it shows.
    Calendar calendar = *Calendar::inTimeZone("Pacific/Kiritimati");
    bool loginItemWorks = true;
    bool uploadAnswer = true;
    bool mailOpens = true;
    EnvironmentScannerClient::Counts scanned;
    // When set, the first upload waits for a value here before it answers; later ones answer at once.
    std::shared_ptr<ChannelConsumer<int>> uploadGate;
    // Counts crash and feedback uploads together, so only the first upload of either kind waits at
    // the gate.
    std::atomic<int> uploadCalls{0};
    LockIsolated<std::vector<std::string>> openedURLs;
    LockIsolated<std::vector<FeedbackSubmission>> feedbackSent;
    bool feedbackHasAddress = true;
    // The stage and the note of each crash upload, in that order; the report itself is not kept.
    LockIsolated<std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>> crashSent;
    // Set this before install(), which builds the constant date generator from it.
    Date now = Date(1'000'000);

    RootFakes()
    {
        settings.log = history.log = memory.log = learned.log = usage.log = rules.log = scratchpad.log = &log;
    }

    // Starts from the inert client and replaces what the tests steer or observe. Trust and tap
    // state are read without a log entry, while the posting check, start and stop each leave one.
    HotkeyClient hotkey()
    {
        HotkeyClient c = HotkeyClient::inert();
        c.isTrusted = [this] { return trusted; };
        c.tapState = [this] { return tapState; };
        c.canPostEvents = [this] {
            log.add("canPostEvents");
            return canPost;
        };
        c.start = [this](HotkeyMachine::Configuration configuration) {
            // Reads hotkey.start(lock) or hotkey.start(nolock), so the log also shows which
            // double-tap setting was passed.
            log.add(std::string("hotkey.start(") + (configuration.doubleTapLock ? "lock" : "nolock") + ")");
        };
        c.stop = [this] { log.add("hotkey.stop"); };
        c.intents = [this] { return intents.open(); };
        return c;
    }

    CaptureClient capture()
    {
        CaptureClient c = CaptureClient::inert();
        c.authorizationStatus = [this] { return authorization; };
        // Answers true but leaves `authorization` as it is, so a test that expects a changed
        // status after the request has to set it.
        c.requestAuthorization = [this] {
            log.add("requestAuthorization");
            return true;
        };
        c.prepareAssets = [this](const std::optional<std::string>& locale) {
            // A request without a locale is logged as prepareAssets(none).
            log.add("prepareAssets(" + locale.value_or("none") + ")");
        };
        return c;
    }

    void install(DependencyValues& d)
    {
        d.set<SettingsPersistence>(settings.client());
        d.set<HistoryPersistence>(history.client());
        d.set<InsertionMemoryPersistence>(memory.client());
        d.set<LearnedTermsStore>(learned.client());
        d.set<UsageStatsStore>(usage.client());
        d.set<TextRulesStore>(rules.client());
        d.set<ScratchpadStore>(scratchpad.client());
        d.set<HotkeyClient>(hotkey());
        d.set<MenuKeyClient>({.tapControlKey = [this] {
            log.add("tapControlKey");
            return true;
        }});
        d.set<CaptureClient>(capture());
        InsertionClient insertion = InsertionClient::inert();
        // Only the number of axWorks entries is logged, so a memory with two of them gives
        // seed(2).
        insertion.seed = [this](InsertionMemory m) { log.add("seed(" + std::to_string(m.axWorks.size()) + ")"); };
        d.set<InsertionClient>(insertion);
        // Transcription answers no text even when proSpeechAvailable is set, so a test can observe
        // the availability and the prewarm call but not a result. The cleanup client below behaves
        // the same way.
        d.set<ProSpeechClient>(ProSpeechClient{
            .isAvailable = [this] { return proSpeechAvailable; },
            .transcribe = [](const std::vector<float>&) -> std::optional<std::string> { return std::nullopt; },
            .prewarm = [this] { log.add("proSpeech.prewarm"); },
            .unload = [] {},
        });
        d.set<ProCleanupClient>(ProCleanupClient{
            .isAvailable = [this](const ProCleanupClient::Locale&) { return proCleanupAvailable; },
            .clean = [](const std::string&, const VoiceSettings&,
                        const ProCleanupClient::Locale&) -> std::optional<std::string> { return std::nullopt; },
            .prewarm = [this](const ProCleanupClient::Locale& locale) {
                log.add("proCleanup.prewarm(" + locale.value_or("none") + ")");
            },
        });
        // Marking is ignored and clearing only leaves a log entry: `sentinel` keeps its value, and
        // a later load answers it again.
        d.set<CrashSentinelStore>(CrashSentinelStore{
            .load = [this] {
                log.add("sentinel.load");
                return sentinel;
            },
            .mark = [](const CrashSentinel&) {},
            .clear = [this] { log.add("sentinel.clear"); },
            .latestReport = [this] {
                log.add("latestReport");
                return report;
            },
        });
        d.set<AgentConfigWatcher>({.changes = [this] { return agentConfig.open(); }});
        d.set<AppActivationClient>({.activations = [this] { return activations.open(); }});
        d.set<LoginItemClient>({.setEnabled = [this](bool on) {
            log.add(std::string("loginItem(") + (on ? "on" : "off") + ")");
            return loginItemWorks;
        }});
        d.set<OpenSettingsPaneClient>({.open = [this](PermissionAdvisory::SettingsPane pane) {
            log.add("openPane(" + std::string(rawValue(pane)) + ")");
        }});
        d.set<EnvironmentScannerClient>({.scan = [this] { return scanned; }});
        d.set<InstallLocationClient>({.current = [this] { return location; }});
        d.set<CalendarClient>(CalendarClient::fixed(calendar));
        d.set<CrashReportUploader>({.send = [this](const CrashReportSummary&, const std::optional<std::string>& stage,
                                                   const std::optional<std::string>& note) {
            // The increment and the comparison use one atomic step, so exactly one upload sees
            // zero even when a crash report and feedback are sent at the same time.
            const bool first = uploadCalls++ == 0;
            // Recorded before the wait below, so a test can check what was sent while the answer
            // is still held back.
            crashSent.withValue([&](auto& all) { all.emplace_back(stage, note); });
            if (first && uploadGate)
                uploadGate->next(CancellationToken());
            return uploadAnswer;
        }});
        d.set<FeedbackUploader>({.send =
                                     [this](const FeedbackSubmission& form) {
                                         const bool first = uploadCalls++ == 0;
                                         feedbackSent.withValue([&](auto& all) { all.push_back(form); });
                                         if (first && uploadGate)
                                             uploadGate->next(CancellationToken());
                                         return uploadAnswer;
                                     },
                                 .hasAddress = [this] { return feedbackHasAddress; }});
        d.set<WorkspaceClient>({.openURL = [this](const std::string& url) {
            // The URL is kept even when mailOpens makes the opening fail.
            openedURLs.withValue([&](auto& all) { all.push_back(url); });
            return mailOpens;
        }});
        d.set<SoundCueClient>(SoundCueClient::inert());
        d.set<DateGenerator>(DateGenerator::constant(now));
        d.set<UuidGenerator>(ids);
    }
};

} // namespace orvane::testing
