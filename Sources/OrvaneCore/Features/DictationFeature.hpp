#pragma once

// One dictation, from the key press to the insertion of the cleaned text:
// idle → listening → cleaning → inserting → idle, ending early in failed or idle. A hands-free
// dictation keeps listening across finished segments by restarting capture.
//
// The root lends the settings record, the text rules, the learned terms and the scratchpad's focus
// for each action (Records), runs beginDictation, endDictation and tapNeedsRestart in its own step,
// and reads the one upward message, Delegate{Dictated}.

#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/CaptureEvent.hpp"
#include "CaptureKit/ProSpeechClient.hpp"
#include "CaptureKit/TranscriptCandidates.hpp"
#include "Base/Date.hpp"
#include "InsertionKit/InsertionClient.hpp"
#include "InsertionKit/InsertionOutcome.hpp"
#include "InsertionKit/TargetApp.hpp"
#include "OrvaneCore/Clients/CrashSentinelStore.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Clients/SoundCueClient.hpp"
#include "OrvaneCore/Models/LearnedTerms.hpp"
#include "OrvaneCore/Models/OrvaneSettings.hpp"
#include "OrvaneCore/Models/StyleRules.hpp"
#include "OrvaneCore/Models/TextRules.hpp"
#include "Store/Clock.hpp"
#include "Store/Effect.hpp"
#include "ZuvavUde/CleanupPipeline.hpp"
#include "ZuvavUde/VoiceClient.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

struct DictationFeature {
    // One of five cases, each with only its own text.
    struct Phase {
        struct Idle {
            bool operator==(const Idle&) const = default;
        };
        struct Listening {
            std::string partial; // the latest partial transcript
            bool operator==(const Listening&) const = default;
        };
        struct Cleaning {
            std::string raw; // the joined transcript the pipeline cleans
            bool operator==(const Cleaning&) const = default;
        };
        struct Inserting {
            std::string text; // the final text handed to insertion
            bool intoScratchpad = false; // dictated into the app's own scratchpad, decided once the text is final
            bool operator==(const Inserting&) const = default;
        };
        struct Failed {
            std::string reason; // shown to the user
            bool operator==(const Failed&) const = default;
        };

        std::variant<Idle, Listening, Cleaning, Inserting, Failed> value;

        static Phase listening(std::string partial) { return {Listening{std::move(partial)}}; }
        static Phase cleaning(std::string raw) { return {Cleaning{std::move(raw)}}; }
        static Phase inserting(std::string text, bool intoScratchpad = false)
        {
            return {Inserting{std::move(text), intoScratchpad}};
        }
        static Phase failed(std::string reason) { return {Failed{std::move(reason)}}; }
        static Phase idle() { return {Idle{}}; }

        template <class Case>
        bool is() const
        {
            return std::holds_alternative<Case>(value);
        }
        // A dictation is in progress.
        bool isActive() const { return is<Listening>() || is<Cleaning>() || is<Inserting>(); }

        bool operator==(const Phase&) const = default;
    };

    struct State {
        Phase phase;
        std::optional<TargetApp> target;
        bool capturingToScratchpad = false;
        std::vector<std::string> bias;
        bool startedByClick = false;
        std::vector<std::string> handsFreeSegments;
        bool stopRequested = false;
        std::int64_t captureRestarts = 0;
        TranscriptCandidates candidates;
        std::optional<std::string> notice;
        // Which capture stream the dictation listens to; events of an earlier stream are stale.
        std::int64_t capture = 0;
        // An empty final is waiting out the restart delay, so no capture runs.
        bool restartPending = false;

        State() = default;
        State(Phase phase, std::optional<TargetApp> target, std::vector<std::string> bias,
              TranscriptCandidates candidates, std::optional<std::string> notice)
            : phase(std::move(phase)), target(std::move(target)), bias(std::move(bias)), candidates(std::move(candidates)), notice(std::move(notice))
        {
        }

        // The app's own identifier, which marks a dictation into the app itself.
        static const std::string& ownBundleID();

        bool operator==(const State&) const = default;
    };

    // Run by the root.
    struct BeginDictation {
        // From the menu or the dictate button rather than the key: the dictation is then hands-free.
        bool startedByClick = false;
        bool operator==(const BeginDictation&) const = default;
    };
    struct EndDictation {
        bool operator==(const EndDictation&) const = default;
    };
    struct TapNeedsRestart {
        bool operator==(const TapNeedsRestart&) const = default;
    };
    // Sent only by the session's own effects.
    struct HandsFreeTimeout {
        bool operator==(const HandsFreeTimeout&) const = default;
    };
    struct RestartCapture {
        bool operator==(const RestartCapture&) const = default;
    };
    struct TargetCaptured {
        std::optional<TargetApp> target;
        bool operator==(const TargetCaptured&) const = default;
    };
    // The dictation's contextual words, gathered once where the screen is read: every capture of the
    // dictation and its cleanup use this one list.
    struct ContextualWordsGathered {
        std::vector<std::string> words;
        bool operator==(const ContextualWordsGathered&) const = default;
    };
    // The capture client answered start; a stop asked for before that is repeated.
    struct CaptureStarted {
        std::int64_t capture = 0;
        bool operator==(const CaptureStarted&) const = default;
    };
    struct CaptureEventReceived {
        CaptureEvent event;
        std::int64_t capture = 0;
        bool operator==(const CaptureEventReceived&) const = default;
    };
    // The text to insert: every cleanup pass run, the text rules and the trailing space included.
    struct Cleaned {
        std::string text;
        bool operator==(const Cleaned&) const = default;
    };
    struct Inserted {
        InsertionOutcome outcome;
        bool operator==(const Inserted&) const = default;
    };
    struct NoticeExpired {
        bool operator==(const NoticeExpired&) const = default;
    };
    // The one upward message: the text that was inserted, after every pass.
    struct Dictated {
        std::string text;
        std::optional<TargetApp> target;
        InsertionOutcome outcome;
        bool intoScratchpad = false; // kept in the scratchpad, not inserted anywhere
        bool operator==(const Dictated&) const = default;
    };
    using DelegateAction = std::variant<Dictated>;
    struct Delegate {
        DelegateAction action;
        bool operator==(const Delegate&) const = default;
    };

    using Action = std::variant<BeginDictation, HandsFreeTimeout, RestartCapture, EndDictation, TapNeedsRestart,
                                TargetCaptured, ContextualWordsGathered, CaptureStarted, CaptureEventReceived, Cleaned,
                                Inserted, NoticeExpired, Delegate>;

    static constexpr std::chrono::nanoseconds noticeLifetime = std::chrono::seconds(4);
    static constexpr std::chrono::nanoseconds restartDelay = std::chrono::milliseconds(900);
    // Restarts are made while captureRestarts is at most this.
    static constexpr std::int64_t restartLimit = 99;
    static constexpr std::size_t screenTermLimit = 25;

    static constexpr std::chrono::milliseconds proSpeechBudget{2000};
    static constexpr std::chrono::milliseconds ladderBudget{1200};
    // min(15 ms per character + 1200 ms, 5000 ms), characters as graphemes.
    static std::chrono::milliseconds proCleanupBudget(std::int64_t characters);

    // What a dictation reads of the app's records: the root's own, lent for one action, so the
    // session holds no copy that could fall behind an edit. The styles and whether smart cleanup
    // is skipped are part of the settings record.
    struct Records {
        const OrvaneSettings& settings;
        const TextRules& textRules;
        // Its top terms (heard at least LearnedTerms::minimumCount times) bias the next capture.
        const LearnedTerms& learnedTerms;
        // Whether the scratchpad's editor has focus: a dictation that begins then goes there, and
        // keeps that destination whatever the focus does while it runs.
        bool scratchpadFocused = false;
    };

    static bool isHandsFree(const State& state, const OrvaneSettings& settings);
    static bool targetIsSelf(const State& state);

    static Effect<Action> reduce(State& state, const Action& action, const Records& records);

    // What the capture run needs, fixed when the dictation begins.
    struct CaptureRunInputs {
        bool proVoiceModel = false;
        bool readScreenContext = false;
        std::vector<std::string> customDictionary;
        std::vector<std::string> learnedTerms;
        std::optional<std::string> locale;
        std::optional<std::string> micDeviceUID;
        std::int64_t capture = 0;
        CaptureClient captureClient;
        InsertionClient insertion;
        ProSpeechClient proSpeech;
        ProCleanupClient proCleanup;
    };
    // Target, contextual words, capture start, then every event until the stream ends.
    static void captureRun(const CaptureRunInputs& inputs, const Send<Action>& send);

    struct PipelineInputs {
        std::string raw;
        VoiceSettings voice;
        CleanupTerms terms;
        // The user's snippets and transforms and the trailing space, applied after the term passes.
        TextRules textRules;
        bool appendTrailingSpace = false;
        std::optional<std::string> locale;
        bool skipSmartCleanup = false;
        Date startedAt;
        CaptureClient captureClient;
        ProSpeechClient proSpeech;
        ProCleanupClient proCleanup;
        VoiceClient voiceClient;
        CrashSentinelStore crashSentinel;
        // What the stage budgets are measured and slept on: the system's monotonic clock, never the
        // session's injected one, whose test value would stop every budget.
        std::shared_ptr<Clock> budgetClock = std::make_shared<LiveClock>();
    };
    // Ends by sending Cleaned exactly once, unless cancelled, after the cleanup pipeline has run once over
    // the last stage's answer.
    static void cleanupPipeline(const PipelineInputs& inputs, const Send<Action>& send);
    static std::optional<std::string> proSpeechStage(const std::vector<float>& samples, const ProSpeechClient& client,
                                                     const std::optional<std::string>& locale,
                                                     const std::shared_ptr<Clock>& budgetClock);
    static std::optional<std::string> proCleanupStage(const std::string& text, const VoiceSettings& voice,
                                                      const std::optional<std::string>& locale,
                                                      const ProCleanupClient& client,
                                                      const std::shared_ptr<Clock>& budgetClock);
    static std::string cleanupLadderStage(const std::string& text, const VoiceSettings& voice,
                                          const VoiceClient& client, const CrashSentinelStore& sentinel,
                                          Date startedAt, const std::shared_ptr<Clock>& budgetClock);

    // The version written into the crash marker; "unknown" until the app sets it at start-up.
    static void setAppVersion(std::string version);
    static std::string appVersion();
};

std::ostream& operator<<(std::ostream& out, const DictationFeature::Phase& phase);
std::ostream& operator<<(std::ostream& out, const DictationFeature::State& state);
std::ostream& operator<<(std::ostream& out, const DictationFeature::Action& action);

} // namespace orvane
