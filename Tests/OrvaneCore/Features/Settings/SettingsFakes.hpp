/*
 * Supplies scripted clients for tests of the settings feature and keeps a log of what the feature
 * asked of them. A test sets the plain fields, queues install streams under a key with script, and
 * then has install register the clients. Those clients hold a copy of the whole struct, so a plain
 * field must be set before install runs. The call log, the queued streams and the thread list sit
 * behind shared pointers, so they stay common to the test and the clients afterwards.
 */
#pragma once

#include "Support/CallLog.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/ProSpeechClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/ProModelClient.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "Store/LockIsolated.hpp"
#include "Store/TestStore.hpp"
#include "ZuvavUde/CloudCleanupClient.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

using Feature = SettingsFeature;
using State = SettingsFeature::State;
using Action = SettingsFeature::Action;
using Event = ProModelInstallEvent;

// An install stream the test feeds; left open, the reading effect waits on it.
struct Stream {
    // Held by pointer so that copies of a Stream share one channel: a test can script one copy and
    // go on yielding through the other.
    std::shared_ptr<Channel<Event>> channel = std::make_shared<Channel<Event>>(Channel<Event>::make());

    // The events are queued before anyone reads. With finished false the channel stays open, and
    // the test ends it later through finish.
    static Stream of(std::vector<Event> events, bool finished = true)
    {
        Stream stream;
        for (auto& event : events)
            stream.channel->producer.yield(event);
        if (finished)
            stream.channel->producer.finish();
        return stream;
    }
    void yield(Event event) const { channel->producer.yield(std::move(event)); }
    void finish() const { channel->producer.finish(); }
};

// Recording clients; each records its calls in order and answers what the test scripted.
struct SettingsFakes {
    // Shared with the copies the clients hold.
    std::shared_ptr<CallLog> calls = std::make_shared<CallLog>();
    // Streams handed out per install, in order of the calls.
    std::shared_ptr<LockIsolated<std::map<std::string, std::vector<Stream>>>> streams =
        std::make_shared<LockIsolated<std::map<std::string, std::vector<Stream>>>>();
    // Plain values from here on, apart from versionReads: changing one after install has no effect
    // on clients already registered.
    std::set<ProComponent> installed;
    std::map<ProComponent, std::string> installedVersions;
    std::set<std::string> adapters;
    CleanupArtifactStore::InstalledVersions versions;
    // The threads the installed versions were read on.
    std::shared_ptr<LockIsolated<std::vector<std::thread::id>>> versionReads =
        std::make_shared<LockIsolated<std::vector<std::thread::id>>>();
    ProModelHardwareFacts hardware{true, 32'000'000'000, 100'000'000'000};
    CaptureAuthorization authorization{CaptureAuthorization::Status::granted, CaptureAuthorization::Status::granted};
    bool trusted = true;
    HotkeyTapState tap = HotkeyTapState::active;
    std::vector<AudioInputDevice> devices;
    std::vector<CaptureLocale> locales;
    // Whether the cleanup release carries its digests; this build's own does not.
    bool published = true;
    // Run inside the client call, on the effect's thread.
    std::function<void()> whileInstalling;
    // Runs after "prewarm" is recorded, so a hook that reads the log already finds the call there.
    std::function<void()> whilePrewarming;

    void record(std::string call) const { calls->add(std::move(call)); }
    std::vector<std::string> log() const { return calls->all(); }
    // Appends, so two scripts under one key answer two installs, the first scripted going out
    // first.
    void script(const std::string& key, Stream stream) const
    {
        streams->withValue([&](auto& all) { all[key].push_back(std::move(stream)); });
    }

    // Takes the oldest stream scripted under the key. The call is logged even when none is left,
    // and the caller then gets a default consumer.
    ChannelConsumer<Event> next(const std::string& key) const
    {
        record("install(" + key + ")");
        return streams->withValue([&](auto& all) {
            // An unknown key gets an empty queue here, which the check below must catch before
            // front is used.
            auto& queue = all[key];
            if (queue.empty())
                return ChannelConsumer<Event>();
            // Moved out before the erase, which destroys this Stream and, if the test kept no
            // copy, the channel with it.
            auto consumer = std::move(queue.front().channel->consumer);
            queue.erase(queue.begin());
            return consumer;
        });
    }

    void install(DependencyValues& d) const
    {
        // The closures capture this copy and not the test's object, so they do not depend on how
        // long that object lives.
        auto self = *this;
        d.set<ProModelClient>({
            .installedVersion = [] { return std::optional<std::string>(); },
            .install = [] { return ChannelConsumer<Event>(); },
            .installComponent =
                [self](ProComponent component) {
                    // The stream is taken and the call logged before the hook runs; a hook that
                    // blocks therefore holds up an install that is already in the log.
                    auto consumer = self.next(std::string(rawValue(component)));
                    if (self.whileInstalling)
                        self.whileInstalling();
                    return consumer;
                },
            .installedComponents = [self] { return self.installed; },
            .installedComponentVersions = [self] { return self.installedVersions; },
            .remove = [self] { self.record("remove"); },
        });
        // Language installs use the same queues as component installs, but under the adapter's ID,
        // so that is the key a test must script.
        d.set<ProModelFilesClient>({
            .installLanguage = [self](DictationLanguage language) { return self.next(adapterID(language)); },
            .languageDownloadBytes = [](DictationLanguage) { return std::int64_t(1000); },
            .installedAdapters = [self] { return self.adapters; },
            .installedVersions =
                [self] {
                    self.versionReads->withValue([](auto& all) { all.push_back(std::this_thread::get_id()); });
                    return self.versions;
                },
            .hardware = [self] { return self.hardware; },
        });
        d.set<CloudCleanupClient>(CloudCleanupClient::unconfigured());
        auto release = ProCleanupRelease::builtIn();
        // Fills in digests for the base files and the "cleanup-en" adapter only; other adapters
        // keep what the built-in release gives them. The value has the length and alphabet of a
        // SHA-256 in hex.
        if (published) {
            for (auto* files : {&release.baseFiles, &release.adapters.at("cleanup-en").files})
                for (auto& file : *files)
                    file.sha256 = std::string(64, 'a');
        }
        d.set<ProCleanupRelease>(release);
        d.set<ProSpeechClient>({.prewarm = [self] {
            self.record("prewarm");
            if (self.whilePrewarming)
                self.whilePrewarming();
        }});
        auto capture = CaptureClient::inert();
        capture.authorizationStatus = [self] { return self.authorization; };
        // Answers true whatever the authorization field says, unlike requestTrust below, which
        // answers with its field.
        capture.requestAuthorization = [self] {
            self.record("requestAuthorization");
            return true;
        };
        capture.availableInputDevices = [self] { return self.devices; };
        capture.supportedLocales = [self] { return self.locales; };
        d.set<CaptureClient>(capture);
        auto hotkey = HotkeyClient::inert();
        hotkey.isTrusted = [self] { return self.trusted; };
        hotkey.tapState = [self] { return self.tap; };
        hotkey.canPostEvents = [] { return true; };
        hotkey.requestTrust = [self] {
            self.record("requestTrust");
            return self.trusted;
        };
        d.set<HotkeyClient>(hotkey);
        d.set<OpenSettingsPaneClient>(
            {.open = [self](PermissionAdvisory::SettingsPane pane) { self.record("open(" + std::string(rawValue(pane)) + ")"); }});
    }
};

} // namespace orvane::testing
