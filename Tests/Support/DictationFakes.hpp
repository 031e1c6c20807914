/*
 * Builds client structs whose closures note each call and hand back answers the test has set, so
 * the dictation reducer can run with no real capture, insertion or sound behind it. A test fills
 * in the plain fields, calls install to put the clients into its dependency values, and then reads
 * the logs or feeds the capture streams. The closures hold pointers into the fakes, so the fakes
 * must stay in place and outlive every use of those clients. Logs and recorded lists sit behind
 * locks; the plain answer fields do not, so set them before another thread may read them.
 */
#pragma once

// Recording fakes of every client the dictation session reaches.

#include "Support/CallLog.hpp"

#include "OrvaneCore/Features/DictationFeature.hpp"
#include "OrvaneCore/Clients/SecureInputClient.hpp"
#include "Store/Channel.hpp"
#include "Store/Clock.hpp"
#include "Store/LockIsolated.hpp"
#include "Store/TestClock.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

// Each start opens a stream the test feeds through its producer.
struct FakeCapture {
    CallLog log;
    // One producer per start, in call order: index 0 feeds the first start's stream, index 1 the
    // second's.
    LockIsolated<std::vector<ChannelProducer<CaptureEvent>>> streams;
    // Filled just before streams on each start, so once streamCount reports n, at least n word
    // lists are here.
    LockIsolated<std::vector<std::vector<std::string>>> contextualWords;
    std::vector<float> samples;
    // When set, start waits for a value on this channel first.
    std::shared_ptr<ChannelConsumer<int>> startGate;

    CaptureClient client()
    {
        // Beginning from the inert client leaves any member not replaced below with its inert
        // behaviour.
        CaptureClient c = CaptureClient::inert();
        c.setProCapture = [this](bool on) { log.add(on ? "setProCapture(true)" : "setProCapture(false)"); };
        c.start = [this](const std::optional<std::string>& locale, const std::optional<std::string>& device,
                         const std::vector<std::string>& words, SpeechDomain, CaptureOwner) {
            // Waits before anything is recorded, so a held start shows up neither in the log nor
            // in streamCount. The value itself is dropped: start goes on as soon as next returns.
            if (startGate)
                startGate->next(CancellationToken());
            // A start with locale "en-US" and no device is logged as "start(en-US, none)". The
            // domain and the owner are not recorded.
            log.add("start(" + locale.value_or("none") + ", " + device.value_or("none") + ")");
            contextualWords.withValue([&](auto& all) { all.push_back(words); });
            auto channel = Channel<CaptureEvent>::make();
            // The producer is stored before the consumer is returned, so whoever holds the stream
            // can count on the test being able to feed it.
            streams.withValue([&](auto& all) { all.push_back(channel.producer); });
            return std::move(channel.consumer);
        };
        c.stop = [this](CaptureOwner) { log.add("stop"); };
        c.proSamples = [this] {
            log.add("proSamples");
            return samples;
        };
        return c;
    }

    std::size_t streamCount() { return streams.withValue([](auto& all) { return all.size(); }); }
    ChannelProducer<CaptureEvent> stream(std::size_t index)
    {
        // An index whose start has not happened yet throws std::out_of_range, so wait for
        // streamCount to pass it first. The producer is copied out, and yield and end use that
        // copy after the lock is released.
        return streams.withValue([&](auto& all) { return all.at(index); });
    }
    void yield(std::size_t index, CaptureEvent event) { stream(index).yield(std::move(event)); }
    // The stream's last event, then its end.
    void end(std::size_t index)
    {
        auto producer = stream(index);
        producer.yield(CaptureEvent::ended());
        producer.finish();
    }
};

struct FakeInsertion {
    CallLog log;
    std::optional<TargetApp> frontmost;
    std::optional<std::string> windowText;
    // Returned for every insert, whatever the text or target; set another outcome to play a
    // failure.
    InsertionOutcome outcome = InsertionOutcome::inserted(InsertionRoute::axInsert);
    LockIsolated<std::vector<std::string>> insertedTexts;

    InsertionClient client()
    {
        InsertionClient c = InsertionClient::inert();
        c.frontmostApp = [this] {
            log.add("frontmostApp");
            // Read at call time, so a test can change the front app between two calls.
            return frontmost;
        };
        c.focusedWindowText = [this](std::int32_t pid) {
            log.add("focusedWindowText(" + std::to_string(pid) + ")");
            return windowText;
        };
        c.insert = [this](std::string text, std::optional<TargetApp> target) {
            // Logs only the target's bundle ID. A missing target and a target without a bundle ID
            // both read "insert(none)". The text goes to insertedTexts, after the log entry, so a
            // test waiting on another thread should wait for the text.
            log.add("insert(" + (target && target->bundleID ? *target->bundleID : std::string("none")) + ")");
            insertedTexts.withValue([&](auto& all) { all.push_back(std::move(text)); });
            return outcome;
        };
        return c;
    }
};

// Marks are recorded but not loaded back: load answers nothing even after a mark, so a session
// starts as if no sentinel had been left behind.
struct FakeCrashSentinel {
    CallLog log;
    LockIsolated<std::vector<CrashSentinel>> marked;

    CrashSentinelStore client()
    {
        return {
            .load = []() -> std::optional<CrashSentinel> { return std::nullopt; },
            .mark = [this](const CrashSentinel& sentinel) {
                // Stored before "mark" is logged, so a test that waits for the log entry finds the
                // sentinel already here.
                marked.withValue([&](auto& all) { all.push_back(sentinel); });
                log.add("mark");
            },
            .clear = [this] { log.add("clear"); },
        };
    }
};

struct DictationFakes {
    FakeCapture capture;
    FakeInsertion insertion;
    FakeCrashSentinel sentinel;
    CallLog cues;
    CallLog voiceCalls;
    // Shared with the installed values, so advancing it here moves the time the session sees.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::optional<std::string> secureInputHolder;
    // The ladder's answer: the input unchanged unless set.
    std::function<std::string(const std::string&, const VoiceSettings&)> ladder;
    // Copied into the values by install, as is proCleanup; replace either one before calling
    // install, since a later change does not reach the session.
    ProSpeechClient proSpeech = ProSpeechClient::unavailable();
    ProCleanupClient proCleanup = ProCleanupClient::inert();

    void install(DependencyValues& values)
    {
        values.set<CaptureClient>(capture.client());
        values.set<InsertionClient>(insertion.client());
        values.set<CrashSentinelStore>(sentinel.client());
        values.set<Clock>(clock);
        values.set<SoundCueClient>(SoundCueClient{.play = [this](SoundCue cue) { cues.add(std::string(rawValue(cue))); }});
        values.set<SecureInputClient>(SecureInputClient{
            .holderName = [this] { return secureInputHolder; },
            .advice = [](const std::optional<std::string>& holder) { return "advice for " + holder.value_or("?"); },
        });
        VoiceClient voice = VoiceClient::inert();
        voice.cleanupTranscript = [this](const std::string& text, const VoiceSettings& settings) {
            voiceCalls.add("cleanupTranscript(" + text + ")");
            // An empty std::function tests false, which gives the unchanged text. The log above
            // holds the input, not the ladder's answer.
            return ladder ? ladder(text, settings) : text;
        };
        values.set<VoiceClient>(voice);
        values.set<ProSpeechClient>(proSpeech);
        values.set<ProCleanupClient>(proCleanup);
    }
};

// The session with records of its own in place of the ones the root lends, so a test store can
// drive it alone: the test sets the settings, the rules and the learned terms beside the session's state.
struct DictationWithRecords {
    struct State : DictationFeature::State {
        OrvaneSettings settings = OrvaneSettings::defaults();
        TextRules textRules;
        LearnedTerms learnedTerms;
        bool scratchpadFocused = false;
        // The defaulted comparison covers the base state as well as the four records, so a change
        // to the settings alone makes two states differ.
        bool operator==(const State&) const = default;
    };
    using Action = DictationFeature::Action;

    static Effect<Action> reduce(State& state, const Action& action)
    {
        // The state binds as its base, so the feature's changes land in this same object, while
        // the records beside it are passed as the separate argument.
        return DictationFeature::reduce(state, action,
                                        {state.settings, state.textRules, state.learnedTerms, state.scratchpadFocused});
    }
};

} // namespace orvane::testing
