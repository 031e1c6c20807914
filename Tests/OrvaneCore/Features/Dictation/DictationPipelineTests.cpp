/*
 * Checks the dictation cleanup pipeline: optional Pro speech, then optional Pro cleanup, then the
 * ladder or the rule-based fallback, ending in one Cleaned action. PipelineRig builds inputs whose
 * clients are fakes that log their calls; tests adjust the rig or the inputs, run the pipeline,
 * then compare the delivered text, the call log and the crash marker log. runPipeline stays on the
 * test's thread and suits stages that answer at once. startPipeline uses a worker, so the test can
 * advance the TestClock while a stage sleeps on it, and must wait for the run's future before its
 * rig goes away. The last test skips the rig and drives the ladder stage directly, with two runs
 * overlapping.
 */
#include "OrvaneCore/Features/DictationFeature.hpp"

#include "Support/Eventually.hpp"
#include "Support/DictationFakes.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/LockIsolated.hpp"
#include "Store/TestClock.hpp"
#include "Store/TestContext.hpp"
#include "Store/WorkerPool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Feature = DictationFeature;
using testing::CallLog;
using testing::FakeCapture;
using testing::FakeCrashSentinel;

// Holds the knobs and logs for one pipeline run. The clients made by inputs() capture this rig by
// pointer, so it must stay in place and outlive each run that uses them. For the same reason the
// availability flags, answers and ladder are read when a stage calls, not when inputs() is called.
struct PipelineRig {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    FakeCapture capture;
    FakeCrashSentinel sentinel;
    CallLog calls;
    // nullopt stands for a stage that gave no answer, which differs from an empty string: for Pro
    // cleanup, nullopt moves on to the ladder while an empty answer does not.
    std::optional<std::string> proTranscript;
    bool proSpeechAvailable = false;
    bool proCleanupAvailable = false;
    std::optional<std::string> proCleaned;
    // The default ladder returns its input, so a test that leaves it alone sees in the delivered
    // text exactly what reached the ladder, after the final term and rule passes.
    std::function<std::string(const std::string&)> ladder = [](const std::string& text) { return text; };

    // Starts from settings with Pro switched on and "kubectl" as the only dictionary word. The
    // result is a plain struct, so a test can still replace single clients or flags before running
    // it.
    Feature::PipelineInputs inputs(std::string raw, std::optional<std::string> locale)
    {
        VoiceSettings voice;
        voice.proVoiceModel = true;
        voice.customDictionary = {"kubectl"};
        voice.inlineNormalization = false;
        ProSpeechClient proSpeech = ProSpeechClient::unavailable();
        proSpeech.isAvailable = [this] { return proSpeechAvailable; };
        proSpeech.transcribe = [this](const std::vector<float>& samples) {
            calls.add("transcribe(" + std::to_string(samples.size()) + ")");
            return proTranscript;
        };
        ProCleanupClient proCleanup = ProCleanupClient::inert();
        proCleanup.isAvailable = [this](const ProCleanupClient::Locale&) { return proCleanupAvailable; };
        proCleanup.clean = [this](const std::string& text, const VoiceSettings&, const ProCleanupClient::Locale& locale) {
            // The locale is part of the entry so that a test sees which one reached the stage; a
            // missing locale is written as "none".
            calls.add("proClean(" + text + ", " + locale.value_or("none") + ")");
            return proCleaned;
        };
        VoiceClient voiceClient = VoiceClient::inert();
        voiceClient.cleanupTranscript = [this](const std::string& text, const VoiceSettings&) {
            calls.add("ladder(" + text + ")");
            return ladder(text);
        };
        // The sample count shows up in the call log, so a Pro speech call that got the whole
        // recording reads "transcribe(16000)".
        capture.samples = std::vector<float>(16000, 0.1f);
        return {
            .raw = std::move(raw),
            .voice = voice,
            .terms = CleanupTerms::ofDictation(voice.customDictionary, voice.customDictionary),
            .textRules = {},
            .appendTrailingSpace = false,
            .locale = std::move(locale),
            .skipSmartCleanup = false,
            .startedAt = Date(1000.5),
            .captureClient = capture.client(),
            .proSpeech = proSpeech,
            .proCleanup = proCleanup,
            .voiceClient = voiceClient,
            .crashSentinel = sentinel.client(),
            .budgetClock = clock,
        };
    }
};

// Runs the pipeline as its effect would and answers what it sent.
std::vector<std::string> runPipeline(const Feature::PipelineInputs& inputs)
{
    // Filled synchronously: cleanupPipeline has sent its answer by the time it returns. Keeping a
    // list rather than one string lets a test notice a missing or a second Cleaned action.
    std::vector<std::string> sent;
    Send<Feature::Action> send(
        [&](Feature::Action action) {
            if (auto* cleaned = std::get_if<Feature::Cleaned>(&action))
                sent.push_back(cleaned->text);
        },
        CancellationToken());
    Feature::cleanupPipeline(inputs, send);
    return sent;
}

// Runs the pipeline on the worker pool, as its effect does, so the test can move the budget clock.
struct PipelineRun {
    // Shared with the job on the worker thread and locked, because the worker appends while the
    // test may read.
    std::shared_ptr<LockIsolated<std::vector<std::string>>> sent =
        std::make_shared<LockIsolated<std::vector<std::string>>>();
    std::future<void> done;

    // Polls without waiting. It may be called only before done.get(), since get() leaves the
    // future without a state to ask.
    bool finished() { return done.wait_for(0s) == std::future_status::ready; }
};

PipelineRun startPipeline(const Feature::PipelineInputs& inputs)
{
    PipelineRun run;
    // The job shares ownership of the promise, so the promise is still there when the pipeline
    // ends, long after this function has returned.
    auto done = std::make_shared<std::promise<void>>();
    run.done = done->get_future();
    dependency<WorkerPool>()->submit([inputs, sent = run.sent, done] {
        Send<Feature::Action> send(
            [sent](Feature::Action action) {
                if (auto* cleaned = std::get_if<Feature::Cleaned>(&action))
                    sent->withValue([&](auto& texts) { texts.push_back(cleaned->text); });
            },
            CancellationToken());
        Feature::cleanupPipeline(inputs, send);
        // Set after cleanupPipeline returns, so a test that got past done.get() sees the complete
        // sent list and the finished logs.
        done->set_value();
    });
    return run;
}

// Runs each row on a rig of its own and compares four things: the text, the order of the stage
// calls, whether the capture was asked for samples, and whether the crash marker was written.
TEST(DictationPipeline, stagesRunByLocaleAvailabilityAndAnswers)
{
    struct Case {
        const char* name;
        bool proVoiceModel;
        std::optional<std::string> locale;
        bool proSpeechAvailable;
        std::optional<std::string> proTranscript;
        bool proCleanupAvailable;
        std::optional<std::string> proCleaned;
        std::string expected;
        std::vector<std::string> calls;
        std::vector<std::string> captureCalls;
        // True in exactly the rows whose calls include the ladder: the marker surrounds that stage
        // and no Pro stage.
        bool marked;
    };
    // Rows worth comparing: German still takes the samples from the capture but calls neither Pro
    // client, while a missing locale runs both. A transcript of nothing but "<unk>" is fetched and
    // then dropped, so the ladder gets the raw text. An empty Pro cleanup answer delivers the
    // stage's input without a ladder call, whereas nullopt adds "ladder(raw text)" to the calls.
    const Case cases[] = {
        {"Pro off: the ladder cleans the raw text", false, "en-US", true, "pro text", true, "pro clean",
         "raw text", {"ladder(raw text)"}, {}, true},
        {"Pro cleanup under en-US, no Pro speech", true, "en-US", false, std::nullopt, true, "Pro cleaned.",
         "Pro cleaned.", {"proClean(raw text, en-US)"}, {}, false},
        {"en-US Pro speech replaces the system transcript", true, "en-US", true, "pro words", false,
         std::nullopt, "pro words", {"transcribe(16000)", "ladder(pro words)"}, {"proSamples"}, true},
        {"German: samples taken, no Pro stage gives text", true, "de-DE", true, "pro words", true, "Pro cleaned.",
         "raw text", {"ladder(raw text)"}, {"proSamples"}, true},
        {"no locale: both Pro stages run", true, std::nullopt, true, "pro words", true, "Pro cleaned.",
         "Pro cleaned.", {"transcribe(16000)", "proClean(pro words, none)"}, {"proSamples"}, false},
        {"a degenerate Pro transcript is ignored", true, "en", true, "<unk> <unk> <unk>", false, std::nullopt,
         "raw text", {"transcribe(16000)", "ladder(raw text)"}, {"proSamples"}, true},
        {"an empty Pro cleanup answer delivers its input", true, "en-GB", false, std::nullopt, true, "",
         "raw text", {"proClean(raw text, en-GB)"}, {}, false},
        {"no Pro cleanup answer falls to the ladder", true, "en-GB", false, std::nullopt, true, std::nullopt,
         "raw text", {"proClean(raw text, en-GB)", "ladder(raw text)"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        PipelineRig rig;
        rig.proSpeechAvailable = c.proSpeechAvailable;
        rig.proTranscript = c.proTranscript;
        rig.proCleanupAvailable = c.proCleanupAvailable;
        rig.proCleaned = c.proCleaned;
        auto inputs = rig.inputs("raw text", c.locale);
        // The rig turns Pro on by default, so the row's own setting has to be written over the
        // finished inputs.
        inputs.voice.proVoiceModel = c.proVoiceModel;
        EXPECT_EQ(runPipeline(inputs), std::vector<std::string>{c.expected});
        EXPECT_EQ(rig.calls.all(), c.calls);
        EXPECT_EQ(rig.capture.log.all(), c.captureCalls);
        const std::vector<std::string> marking{"mark", "clear"};
        EXPECT_EQ(rig.sentinel.log.all(), c.marked ? marking : std::vector<std::string>{});
        // Both Pro clients are available in this row, so the locale alone must keep the stages,
        // and their log lines, away.
        if (c.locale == "de-DE") {
            EXPECT_FALSE(logs.contains("pro ")) << "no Pro line for a German dictation";
        }
    }
}

// Runs the same inputs twice with a different app version between the runs. Both markers carry the
// startedAt of the inputs, 1000.5, so the time comes from the pipeline's start and not from the
// moment of marking.
TEST(DictationPipeline, theMarkerCarriesThePipelineStartAndTheAppVersion)
{
    PipelineRig rig;
    auto inputs = rig.inputs("raw", "en-US");
    inputs.voice.proVoiceModel = false;
    runPipeline(inputs);
    Feature::setAppVersion("0.1.0");
    runPipeline(inputs);
    // The version is not part of the inputs and outlasts a run, so it is put back to the value
    // that the first expected marker, and later tests, start from.
    Feature::setAppVersion("unknown");
    EXPECT_EQ(rig.sentinel.marked.value(),
              (std::vector<CrashSentinel>{{CrashSentinel::Stage::cleanup, Date(1000.5), "unknown"},
                                          {CrashSentinel::Stage::cleanup, Date(1000.5), "0.1.0"}}));
}

// With skipSmartCleanup set, the white space runs and the line break collapse to single spaces,
// the ends are trimmed and the dictionary turns KUBECTL into kubectl. Neither the ladder nor the
// marker is touched, which the two empty logs prove.
TEST(DictationPipeline, afterACrashInTheLadderTheRuleBasedCleanupRunsUnmarked)
{
    LogCapture logs;
    PipelineRig rig;
    auto inputs = rig.inputs("  please  run KUBECTL\n get pods ", "en-US");
    inputs.voice.proVoiceModel = false;
    inputs.skipSmartCleanup = true;
    EXPECT_EQ(runPipeline(inputs), std::vector<std::string>{"please run kubectl get pods"});
    EXPECT_EQ(rig.calls.all(), std::vector<std::string>{});
    EXPECT_EQ(rig.sentinel.log.all(), std::vector<std::string>{});
    EXPECT_TRUE(logs.contains("cleanup: ladder skipped (previous run crashed in it) → rule-based"));
}

// An empty ladder answer must not wipe out what the user said, so the text that went into the
// ladder is delivered.
TEST(DictationPipeline, anEmptyLadderAnswerDeliversTheWorkingText)
{
    PipelineRig rig;
    rig.ladder = [](const std::string&) { return std::string(); };
    auto inputs = rig.inputs("raw text", "en-US");
    EXPECT_EQ(runPipeline(inputs), std::vector<std::string>{"raw text"});
}

// Every stage's answer takes one road: the dictionary's spellings, the term passes, then the user's
// rules over the written text and the trailing space.
TEST(DictationPipeline, everyStageAnswerIsCleanedOnceWithTheDictationsBiasAndRules)
{
    struct Case {
        const char* name;
        bool proCleanup;
        bool skipLadder;
        // Null leaves the rig's default ladder in place; the rows with null never reach it.
        std::function<std::string(const std::string&)> ladder;
        std::string expected;
    };
    // GitHub is a bias word only, so the answer is repaired with the bias, not the dictionary.
    const Case cases[] = {
        {"the ladder's answer", false, false, [](const std::string& text) { return text; },
         "push to GitHub.hpp for kubectl "},
        {"an empty ladder answer: the working text", false, false, [](const std::string&) { return std::string(); },
         "push to GitHub.hpp for kubectl "},
        {"the collapsed transcript after a crash in the ladder", false, true, nullptr,
         "push to GitHub.hpp for kubectl "},
        {"the Pro cleanup's answer", true, false, nullptr, "Push to GitHub.hpp for kubectl. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineRig rig;
        rig.proCleanupAvailable = c.proCleanup;
        // Set for every row but asked for only where Pro cleanup is on. Its capital P and full
        // stop differ from the raw text, so the last row's expected text can only come from this
        // answer.
        rig.proCleaned = "Push to get hub dot h for KUBECTL.";
        if (c.ladder)
            rig.ladder = c.ladder;
        auto inputs = rig.inputs("push  to get hub dot h for KUBECTL", "en-US");
        inputs.voice.proVoiceModel = c.proCleanup;
        inputs.skipSmartCleanup = c.skipLadder;
        inputs.terms = CleanupTerms::ofDictation({"kubectl", "GitHub"}, {"kubectl"});
        // Shows the order of the passes: the spoken "get hub dot h" first becomes "GitHub.h", and
        // only then can this rule find it and write "GitHub.hpp". Were the rules run first, they
        // would have nothing to match.
        inputs.textRules = TextRules{}.upserting(
            TextRule{Uuid::random(), TextRule::Kind::transform, "GitHub.h", "GitHub.hpp", true});
        inputs.appendTrailingSpace = true;
        EXPECT_EQ(runPipeline(inputs), std::vector<std::string>{c.expected});
    }
}

// The budget is 1200 ms plus 15 ms per character, capped at 5000 ms. 100 characters give 1200 +
// 1500 = 2700; 253 give 4995, the last value below the cap; 254 would give 5010 and are cut to
// 5000.
TEST(DictationPipeline, proCleanupBudgetGrowsWithTheText)
{
    EXPECT_EQ(Feature::proCleanupBudget(0), 1200ms);
    EXPECT_EQ(Feature::proCleanupBudget(100), 2700ms);
    EXPECT_EQ(Feature::proCleanupBudget(253), 4995ms);
    EXPECT_EQ(Feature::proCleanupBudget(254), 5000ms);
    EXPECT_EQ(Feature::proCleanupBudget(100000), 5000ms);
}

// A call that ignores its cancellation and answers lateBy after it began.
template <class Answer>
std::function<Answer()> lateCall(const std::shared_ptr<TestClock>& clock, Clock::Duration lateBy, Answer answer)
{
    // Sleeps with a fresh token that nobody cancels, so the cancellation sent at the budget cannot
    // cut the sleep short.
    return [clock, lateBy, answer] {
        clock->sleep(lateBy, CancellationToken());
        return answer;
    };
}

// Pins two moments for each stage that has a budget: the log line appears at the budget itself,
// but the pipeline moves on only when the late call has returned. The late answer is then thrown
// away and the next stage's text, or the rule-based text, is delivered.
TEST(DictationPipelineBudgets, aStageLogsItsBudgetLineWhenTheBudgetPassesWhileTheLateCallRuns)
{
    struct Case {
        const char* name;
        std::string raw;
        bool proSpeech;
        bool proCleanup;
        bool lateLadder;
        std::chrono::milliseconds budget;
        std::string budgetLine;
        std::string delivered;
    };
    const std::string hundred(100, 'a');
    // The budgets follow from the stage: 2000 ms for Pro speech, 1200 + 100 × 15 = 2700 ms for Pro
    // cleanup of a hundred characters, 1200 ms for the ladder. The 12 characters in the ladder's
    // line count both spaces of "run  Kubectl", so the length is taken before white space
    // collapses.
    const Case cases[] = {
        {"Pro speech, 2.0 s", "raw text", true, false, false, 2000ms,
         "pro speech: budget hit at 2000ms → recogniser transcript", "ladder: raw text"},
        {"Pro cleanup of 100 characters, 2.7 s", hundred, false, true, false, 2700ms,
         "pro cleanup: budget hit at 2700ms → built-in", "ladder: " + hundred},
        {"the ladder, 1.2 s", "run  Kubectl", false, false, true, 1200ms,
         "cleanup: budget hit 1200ms (12 chars) → rule-based", "run kubectl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        PipelineRig rig;
        rig.proSpeechAvailable = c.proSpeech;
        rig.proCleanupAvailable = c.proCleanup;
        // Holds the clock time at which the rig's ladder was entered. It stays empty in the late
        // ladder row, which replaces that client altogether, so the last check skips that row.
        std::optional<Clock::Duration> ladderStarted;
        rig.ladder = [&](const std::string& text) {
            ladderStarted = rig.clock->now();
            return "ladder: " + text;
        };
        auto inputs = rig.inputs(c.raw, "en-US");
        inputs.voice.proVoiceModel = c.proSpeech || c.proCleanup;
        if (c.proSpeech) {
            // The answer type is spelled out because the string literal alone would make it a
            // character pointer.
            auto late = lateCall<ProSpeechClient::Transcript>(rig.clock, 8s, "too late");
            inputs.proSpeech.transcribe = [late](const std::vector<float>&) { return late(); };
        }
        if (c.proCleanup) {
            auto late = lateCall<std::optional<std::string>>(rig.clock, 8s, "too late");
            inputs.proCleanup.clean = [late](const std::string&, const VoiceSettings&, const ProCleanupClient::Locale&) {
                return late();
            };
        }
        if (c.lateLadder) {
            auto late = lateCall<std::string>(rig.clock, 8s, "too late");
            inputs.voiceClient.cleanupTranscript = [late](const std::string&, const VoiceSettings&) { return late(); };
        }

        auto run = startPipeline(inputs);
        // Stopping 1 ms short and then adding it pins the budget to the exact millisecond: at 1999
        // ms there is no line for Pro speech, at 2000 ms there is.
        rig.clock->advance(c.budget - 1ms);
        EXPECT_FALSE(logs.contains("budget hit"));
        rig.clock->advance(1ms);
        EXPECT_TRUE(logs.contains(c.budgetLine)) << "the line waits for the late call";
        // The late call has up to 8 s on the clock, so here the stage has given up on the answer
        // but is still waiting for the call to end.
        EXPECT_FALSE(run.finished());
        EXPECT_EQ(ladderStarted, std::nullopt);

        // An absolute time, the same for every row: the late call began at 0 and sleeps 8 s,
        // whatever the budget was.
        rig.clock->advanceTo(8s);
        run.done.get();
        EXPECT_EQ(run.sent->value(), std::vector<std::string>{c.delivered});
        if (!c.lateLadder) {
            EXPECT_EQ(ladderStarted, Clock::Duration(8s)) << "the next stage starts once the late call returned";
        }
    }
}

// The ladder answers after 500 ms of its 1200 ms, so its own text is used. The logged 12
// characters are those of "raw  kubectl", not the 13 of the answer.
TEST(DictationPipelineBudgets, aLadderWithinItsBudgetIsUsed)
{
    LogCapture logs;
    PipelineRig rig;
    auto inputs = rig.inputs("raw  kubectl", "en-US");
    inputs.voice.proVoiceModel = false;
    inputs.voiceClient.cleanupTranscript = [clock = rig.clock](const std::string&, const VoiceSettings&) {
        clock->sleep(500ms);
        return std::string("Model answer.");
    };
    auto run = startPipeline(inputs);
    rig.clock->advance(500ms);
    run.done.get();
    EXPECT_EQ(run.sent->value(), std::vector<std::string>{"Model answer."});
    EXPECT_TRUE(logs.contains("cleanup: ladder, 12 chars, 500ms"));
    // A budget sleep left behind would still count as a sleeper on the clock after the pipeline
    // ended.
    EXPECT_EQ(rig.clock->sleeperCount(), 0u) << "the budget's sleep ended with the answer";
}

// Unlike a late call, this ladder sleeps in a way that cancellation can end. The pipeline
// therefore finishes at 1200 ms, not at 5 s, and the marker is still cleared.
TEST(DictationPipelineBudgets, aMissedLadderBudgetCancelsTheLadderAndTheMinimalCleanupAnswers)
{
    PipelineRig rig;
    auto inputs = rig.inputs("run  Kubectl", "en-US");
    inputs.voice.proVoiceModel = false;
    // Three states in one value: empty if the ladder never ran, true if it slept the full 5 s,
    // false if the sleep was cut short. An empty value does not equal false, so the check below
    // also proves that the ladder ran.
    auto ladderSleptThrough = std::make_shared<std::optional<bool>>();
    inputs.voiceClient.cleanupTranscript = [clock = rig.clock, ladderSleptThrough](const std::string&,
                                                                                    const VoiceSettings&) {
        *ladderSleptThrough = clock->sleep(5s);
        return std::string("Model answer.");
    };
    auto run = startPipeline(inputs);
    rig.clock->advance(1199ms);
    EXPECT_FALSE(run.finished());
    rig.clock->advance(1ms);
    run.done.get();
    // White space collapsed, then the pipeline: the dictionary spellings.
    EXPECT_EQ(run.sent->value(), std::vector<std::string>{"run kubectl"});
    EXPECT_EQ(*ladderSleptThrough, false) << "the ladder was cancelled at the budget";
    EXPECT_EQ(rig.sentinel.log.all(), (std::vector<std::string>{"mark", "clear"}));
}

// The ladder outlives its budget by 100 ms. The marker has to stay until the call has really
// returned, because a crash in those 100 ms would still be a crash in the ladder.
TEST(DictationPipelineBudgets, aLateLadderIsAwaitedBeforeTheMarkerGoes)
{
    PipelineRig rig;
    auto inputs = rig.inputs("run  Kubectl", "en-US");
    inputs.voice.proVoiceModel = false;
    auto late = lateCall<std::string>(rig.clock, 1300ms, "too late");
    inputs.voiceClient.cleanupTranscript = [&, late](const std::string&, const VoiceSettings&) {
        // Runs on the worker as the ladder is entered: the marker must already be written, or a
        // crash inside the call would leave no trace.
        EXPECT_EQ(rig.sentinel.log.all(), std::vector<std::string>{"mark"});
        return late();
    };
    auto run = startPipeline(inputs);
    rig.clock->advance(1200ms);
    EXPECT_EQ(rig.sentinel.log.all(), std::vector<std::string>{"mark"});
    rig.clock->advance(100ms);
    run.done.get();
    EXPECT_EQ(run.sent->value(), std::vector<std::string>{"run kubectl"});
    EXPECT_EQ(rig.sentinel.log.all(), (std::vector<std::string>{"mark", "clear"}));
}

// With no characters the budget is its base of 1200 ms, and the call takes 1300 ms. One advance
// passes both moments, after which the ladder runs with the empty text and logs "ladder()". The
// replaced clean client logs nothing, so that is the only call.
TEST(DictationPipelineBudgets, aProCleanupPastItsBudgetFallsToTheLadder)
{
    LogCapture logs;
    PipelineRig rig;
    rig.proCleanupAvailable = true;
    auto inputs = rig.inputs("", "en-US");
    auto late = lateCall<std::optional<std::string>>(rig.clock, 1300ms, "too late");
    inputs.proCleanup.clean = [late](const std::string&, const VoiceSettings&, const ProCleanupClient::Locale&) {
        return late();
    };
    auto run = startPipeline(inputs);
    rig.clock->advance(1300ms);
    run.done.get();
    // An empty raw text still runs every stage; the empty answer stays empty.
    EXPECT_EQ(run.sent->value(), std::vector<std::string>{""});
    EXPECT_TRUE(logs.contains("pro cleanup: budget hit at 1200ms → built-in"));
    EXPECT_EQ(rig.calls.all(), std::vector<std::string>{"ladder()"});
}

// Two pipelines in the ladder at once: the one a newer dictation superseded ends first and must
// leave the newer marker on disk.
TEST(DictationPipelineMarker, aSupersededLadderLeavesTheNewerMarkerInPlace)
{
    FakeCrashSentinel sentinel;
    // Returns a promise and a shared future on it. The future is shared because the ladder's
    // lambda holds it by copy; the test opens the gate by setting the promise.
    auto gate = [] {
        auto promise = std::make_shared<std::promise<void>>();
        return std::make_pair(promise, promise->get_future().share());
    };
    auto [releaseFirst, firstReleased] = gate();
    auto [releaseSecond, secondReleased] = gate();
    auto ladderWaitingFor = [](std::shared_future<void> released) {
        VoiceClient client = VoiceClient::inert();
        client.cleanupTranscript = [released](const std::string& text, const VoiceSettings&) {
            released.wait();
            return text;
        };
        return client;
    };
    // Runs only the ladder stage on a worker under the given token. The returned future becomes
    // ready after the stage has returned, so by then any clearing of the marker is already in the
    // log.
    auto runLadder = [&](VoiceClient client, Date startedAt, CancellationToken token) {
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        dependency<WorkerPool>()->submit(
            [client, startedAt, store = sentinel.client(), done] {
                // A budget that never passes: the ladders end when the test releases them.
                Feature::cleanupLadderStage("text", VoiceSettings{}, client, store, startedAt,
                                            std::make_shared<TestClock>());
                done->set_value();
            },
            token);
        return finished;
    };
    // Waits for the total number of markers written so far, not for new ones: hence 1 after the
    // first start and 2 after the second.
    auto waitForMarks = [&](std::size_t n) {
        ASSERT_TRUE(testing::eventually([&] { return sentinel.marked.value().size() >= n; }));
    };

    CancellationToken first;
    auto firstDone = runLadder(ladderWaitingFor(firstReleased), Date(1), first);
    waitForMarks(1);
    // Cancelled while its ladder is held at the gate. The ladder does not watch the token, so the
    // first stage is still running when the second one writes its marker.
    first.cancel();
    auto secondDone = runLadder(ladderWaitingFor(secondReleased), Date(2), CancellationToken());
    waitForMarks(2);

    releaseFirst->set_value();
    firstDone.wait();
    // The first stage has ended, yet no "clear" was logged: the marker in place belongs to the run
    // started at Date(2). Clearing it would leave the second ladder, still running, without its
    // crash marker.
    EXPECT_EQ(sentinel.log.all(), (std::vector<std::string>{"mark", "mark"}));
    releaseSecond->set_value();
    secondDone.wait();
    EXPECT_EQ(sentinel.log.all(), (std::vector<std::string>{"mark", "mark", "clear"}));
}

} // namespace
} // namespace orvane
