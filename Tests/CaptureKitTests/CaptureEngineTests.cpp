/*
 * Drives a CaptureEngine through whole captures with a fake microphone, a fake recogniser and a
 * clock that moves when told to. A capture usually runs from start through audio and partial
 * results to a stop, and then resolves by a final result, an error or the end of a 0.7 s grace
 * period. Starting again supersedes the open capture. The events on its stream are the main
 * evidence, backed by the state of the fakes. The order of sends, stops and clock steps is what
 * each test is about, so it must not be rearranged.
 */
#include "CaptureKit/CaptureEngine.hpp"
#include "CaptureKit/CaptureClient.hpp"

#include "Support/CaseNames.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Audio/FakeAudioInput.hpp"
#include "Platform/Speech/FakeSpeechRecognizer.hpp"
#include "CollectEvents.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/TestClock.hpp"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<CaptureEvent>;

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it stands in the named namespace, between
// the two unnamed ones. Failed comparisons then print readable events.
void PrintTo(const CaptureEvent& event, std::ostream* os)
{
    *os << description(event);
}

namespace {

const std::string micNeverDelivered = "The microphone never delivered audio to this app";
const std::string heardNothing = "Heard you, but nothing was recognized \u2014 the speech model may still be downloading";

SpeechResult partialResult(std::string text)
{
    SpeechResult r;
    r.text = std::move(text);
    return r;
}

// The text is also stored as the sole transcription, which is why the candidates expected below
// repeat the final text.
SpeechResult finalResult(std::string text, std::vector<SpeechSegment> segments = {})
{
    SpeechResult r;
    r.isFinal = true;
    r.text = text;
    r.segments = std::move(segments);
    r.transcriptions = {text};
    return r;
}

// One sample carries the level and the rest are silent, so the peak is the absolute level. It sits
// at index 0 because the meter does not read every frame. At least one frame is needed, since
// index 0 is written unconditionally.
std::vector<float> buffer(float level, std::size_t frames = 1024)
{
    std::vector<float> samples(frames, 0.0f);
    samples[0] = level;
    return samples;
}

// Each test gets new fakes, clock and engine, so task numbers start from 0. The engine is declared
// last because its initializer uses the four members above it, and members are built in order of
// declaration.
class CaptureEngineTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAudioInput> audio = std::make_shared<FakeAudioInput>();
    std::shared_ptr<FakeSpeechEngine> speech = std::make_shared<FakeSpeechEngine>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(100s);
    std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>();
    std::shared_ptr<CaptureEngine> engine = CaptureEngine::make(audio, speech, clock, workers);

    CaptureEngineTest() { audio->setDevices({{"mic-1", "Desk Mic", true}, {"mic-2", "Headset", false}}); }

    // Returns after the background work has settled, so a test can use the recogniser's task and
    // the running microphone straight away. Tests that need a capture still waiting for permission
    // call the engine directly.
    ChannelConsumer<CaptureEvent> start(std::vector<std::string> contextual = {})
    {
        auto stream = engine->start("en-US", std::nullopt, contextual);
        settle();
        return stream;
    }

    // Lets the capture's background work reach its next wait.
    void settle() { clock->advance(0s); }
    // The cast truncates to the clock's tick, so fractions such as 0.69 can be passed as plain
    // seconds.
    void advance(double seconds) { clock->advance(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds))); }

    static Events collect(ChannelConsumer<CaptureEvent>& stream) { return testing::collectEvents(stream, std::chrono::seconds(5)); }
};

TEST_F(CaptureEngineTest, RecognisesPartialsThenFinalWithCandidates)
{
    auto stream = start({"Orvane", "kubectl"});
    ASSERT_EQ(speech->taskCount(), 1u);
    EXPECT_EQ(speech->task(0).contextualStrings, (std::vector<std::string>{"Orvane", "kubectl"}));
    ASSERT_TRUE(audio->isRunning());
    EXPECT_TRUE(audio->deliver(buffer(0.5, 4800)));
    speech->send(0, partialResult("hello"));
    // The stop ends audio and tells the recogniser that no more will come, but the stream stays
    // open: the final result sent after it is still accepted.
    engine->stop();
    EXPECT_FALSE(audio->isRunning());
    EXPECT_TRUE(speech->task(0).ended);
    // 4800 / 3 gives 1600 samples; the lower bound leaves room for a few that the resampler may
    // not have given out.
    EXPECT_GT(speech->task(0).samples, 1500u);   // 4800 frames at 48 kHz resampled to 16 kHz
    speech->send(0, finalResult("hello world", {{"hello", 0.9, {"yellow"}}, {"world", 0.0, {}}}));

    // The second word was sent with confidence 0.0 and is expected as 1.0, while 0.9 passes
    // through unchanged.
    TranscriptCandidates candidates{{{"hello", 0.9, {"yellow"}}, {"world", 1.0, {}}}, {"hello world"}};
    EXPECT_EQ(collect(stream), (Events{CaptureEvent::partial("hello"), CaptureEvent::withCandidates(candidates),
                                       CaptureEvent::final("hello world"), CaptureEvent::ended()}));
    EXPECT_TRUE(speech->task(0).cancelled);   // torn down after resolution
}

TEST_F(CaptureEngineTest, EachCaptureGivesTheRecogniserItsOwnDomain)
{
    CaptureClient client = CaptureClient::live(engine);
    const SpeechDomain domains[] = {SpeechDomain::coding, SpeechDomain::prose, SpeechDomain::coding};
    for (std::size_t i = 0; i < std::size(domains); ++i) {
        // No stop comes between the rounds. Each start supersedes the one before and adds a
        // recogniser task, so round i reads task i.
        auto stream = client.start("en-US", std::nullopt, {"kubectl"}, domains[i], CaptureOwner::dictation());
        settle();
        ASSERT_EQ(speech->taskCount(), i + 1);
        EXPECT_EQ(speech->task(i).domain, domains[i]) << i;
        EXPECT_EQ(speech->task(i).contextualStrings, std::vector<std::string>{"kubectl"});
    }
    // A capture opened without one, as the microphone check's is, is prose.
    start();
    EXPECT_EQ(speech->task(std::size(domains)).domain, SpeechDomain::prose);
}

TEST_F(CaptureEngineTest, EmptyFinalFallsBackToPartial)
{
    auto stream = start();
    speech->send(0, partialResult("xyz"));
    // The empty final still ends the capture and still yields candidates, but its text must not
    // wipe out the partial. The four events are the partial, the candidates, the final "xyz" and
    // the end.
    speech->send(0, finalResult(""));
    Events events = collect(stream);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[1].is<CaptureEvent::Candidates>()) << description(events[1]);
    EXPECT_EQ(events[2], CaptureEvent::final("xyz"));
}

TEST_F(CaptureEngineTest, ANewStartSupersedesTheOpenCapture)
{
    // Read before the starts, because the count is compared as a difference: each start raises it
    // by one.
    const auto before = engine->generation();
    auto first = start();
    auto second = start();
    EXPECT_EQ(engine->generation(), before + 2);
    // A superseded stream closes without an ended event, so a consumer must treat the closing of
    // the stream as an end too.
    EXPECT_EQ(collect(first), Events{});   // finished at once, not even ended
    ASSERT_EQ(speech->taskCount(), 2u);
    EXPECT_TRUE(speech->task(0).cancelled);

    speech->send(1, partialResult("second"));
    speech->send(1, finalResult("second"));
    Events events = collect(second);
    EXPECT_EQ(events.front(), CaptureEvent::partial("second"));
    EXPECT_EQ(events.back(), CaptureEvent::ended());
}

// A stop names its owner: a level meter's late clean-up must not end the capture that replaced its own,
// whether another meter's or a dictation's; the owner's own stop still ends it.
TEST_F(CaptureEngineTest, AStopEndsOnlyTheCaptureItsOwnerOpened)
{
    const auto meter = CaptureOwner::unique();
    const auto nextMeter = CaptureOwner::unique();
    for (auto successor : {nextMeter, CaptureOwner::dictation()}) {
        engine->start(std::nullopt, std::nullopt, {}, meter);
        settle();
        auto current = engine->start("en-US", std::nullopt, {}, successor);
        settle();
        ASSERT_TRUE(audio->isRunning());
        // The meter's stop arrives after its capture was replaced. The owner does not match the
        // running capture, so the microphone stays on.
        engine->stop(meter);
        EXPECT_TRUE(audio->isRunning()) << successor;
        engine->stop(successor);
        EXPECT_FALSE(audio->isRunning()) << successor;
        // Three seconds is well past the grace period, so the stopped capture resolves and its
        // stream can be read to the end.
        advance(3);
        collect(current);
    }
}

TEST_F(CaptureEngineTest, LateReportsOfAnOlderCaptureAreDropped)
{
    auto first = start();
    auto second = start();
    // The first task was cancelled, but a recogniser might still call back for it.
    FakeSpeechTaskRecord old = speech->task(0);
    // The handler is called directly, as a recogniser that ignores the cancel would do. A final
    // and an error would each resolve a capture, so taking either for the current one would end it
    // before "fresh" arrives.
    old.handler(finalResult("stale"), std::nullopt);
    old.handler(std::nullopt, std::string("late error"));
    speech->send(1, finalResult("fresh"));
    Events events = collect(second);
    ASSERT_GE(events.size(), 2u);
    // The last event is the end marker, so the outcome is the one before it.
    EXPECT_EQ(events[events.size() - 2], CaptureEvent::final("fresh"));
}

TEST_F(CaptureEngineTest, LateStartFailureOfOlderCaptureDoesNotEndTheNewOne)
{
    // The first capture's permission check takes 5 s and then refuses; later checks pass at once.
    std::atomic<int> calls{0};
    // A lambda cannot capture a member by name, so the shared pointer is copied into a local
    // first. The hook then holds the clock without going through the fixture.
    auto testClock = clock;
    audio->setAccessHook([&calls, testClock] {
        // The old value decides: the first call sees 0 and sleeps, later calls see 1 or more and
        // pass. The counter is atomic because a second check can run while the first still sleeps.
        if (calls++ == 0) {
            testClock->sleep(5s, CancellationToken());
            return MicrophoneAccess::noSoundServer;
        }
        return MicrophoneAccess::granted;
    });
    auto first = engine->start("en-US", std::nullopt, {});
    settle();
    auto second = start();
    EXPECT_EQ(collect(first), Events{});
    advance(5);   // the refusal of the first capture arrives now
    // Task 0 belongs to the second capture, as the first was superseded while it waited for
    // permission and did not reach the recogniser.
    speech->send(0, partialResult("still here"));
    engine->stop();
    speech->send(0, finalResult("still here"));
    EXPECT_EQ(collect(second), (Events{CaptureEvent::partial("still here"),
                                       CaptureEvent::withCandidates({{}, {"still here"}}),
                                       CaptureEvent::final("still here"), CaptureEvent::ended()}));
}

TEST_F(CaptureEngineTest, StopBeforeTheRecogniserStartedStartsNoAudio)
{
    auto testClock = clock;
    std::atomic<bool> refused{false};
    audio->setAccessHook([testClock, &refused] {
        testClock->sleep(5s, CancellationToken());
        refused = true;
        return MicrophoneAccess::noSoundServer;
    });
    auto stream = engine->start("en-US", std::nullopt, {});
    // The stop comes while the permission check is still pending. The capture resolves 0.7 s later
    // without waiting for that check.
    engine->stop();
    advance(0.7);
    EXPECT_EQ(collect(stream), (Events{CaptureEvent::failed(micNeverDelivered), CaptureEvent::ended()}));
    advance(5);
    // Shows that the check did run to its end, so the zero counts below are not just those of a
    // check that is still asleep.
    EXPECT_TRUE(refused);
    EXPECT_EQ(audio->startCount(), 0);
    EXPECT_EQ(speech->taskCount(), 0u);
}

// One outcome at the deadline. Levels and partial are what the capture took in before the stop;
// expected lists the whole stream, including the echoed partial.
struct DeadlineCase {
    const char* name;
    std::vector<float> levels;          // one buffer per level
    std::optional<std::string> partial;
    Events expected;
    const char* logged;   // how the diagnostic log names the outcome
};

class CaptureDeadline : public CaptureEngineTest, public ::testing::WithParamInterface<DeadlineCase> {};

TEST_P(CaptureDeadline, ResolvesFromWhatWasHeard)
{
    const auto& c = GetParam();
    auto stream = start();
    for (float level : c.levels) audio->deliver(buffer(level));
    if (c.partial) speech->send(0, partialResult(*c.partial));
    // Placed after the setup and before the stop, so the log line about the resolution falls
    // inside the captured span.
    LogCapture log;
    engine->stop();
    // The first step stays inside the grace period, and the second reaches its end at exactly 0.7
    // s.
    advance(0.69);
    advance(0.01);
    EXPECT_EQ(collect(stream), c.expected) << c.name;
    EXPECT_TRUE(log.contains(std::string("resolved ") + c.logged + " after")) << c.name;
}

// A partial decides before the audio level does. Without one, the loudest level chooses: no
// buffers means the microphone never delivered, up to and including 0.01 is silence, and above it
// speech was heard but not recognised. So 0.01 is silent and 0.0101 fails. Unlike a final result,
// a partial taken at the deadline brings no candidates.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureDeadline,
    ::testing::Values(
        DeadlineCase{"last partial", {0.5f}, "abc",
                     {CaptureEvent::partial("abc"), CaptureEvent::final("abc"), CaptureEvent::ended()}, "partial"},
        DeadlineCase{"loud audio, nothing recognised", {0.5f}, std::nullopt,
                     {CaptureEvent::failed(heardNothing), CaptureEvent::ended()}, "failed"},
        DeadlineCase{"no audio at all", {}, std::nullopt, {CaptureEvent::failed(micNeverDelivered), CaptureEvent::ended()}, "failed"},
        DeadlineCase{"quiet audio", {0.001f, 0.005f}, std::nullopt, {CaptureEvent::silent(), CaptureEvent::ended()}, "silent"},
        DeadlineCase{"exactly the threshold is quiet", {0.01f}, std::nullopt, {CaptureEvent::silent(), CaptureEvent::ended()}, "silent"},
        DeadlineCase{"just above the threshold is speech", {0.0101f}, std::nullopt,
                     {CaptureEvent::failed(heardNothing), CaptureEvent::ended()}, "failed"}),
    testing::CaseName());

TEST_F(CaptureEngineTest, FinalJustBeforeTheDeadlineWins)
{
    auto stream = start();
    speech->send(0, partialResult("abc"));
    engine->stop();
    advance(0.69);
    // If this restarted the grace period, repeated stops could hold a capture open indefinitely.
    engine->stop();   // a second stop keeps the first deadline
    LogCapture log;
    speech->send(0, finalResult("abc def"));
    // Runs past the first deadline, which must find the capture already resolved and add nothing
    // after its end.
    advance(1);
    Events events = collect(stream);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], CaptureEvent::final("abc def"));
    EXPECT_TRUE(log.contains("resolved final after"));
}

TEST_F(CaptureEngineTest, AnOlderCapturesDeadlineNeverResolvesTheNewerOne)
{
    auto first = start();
    engine->stop();          // its deadline falls due in 0.7 s
    auto second = start();   // supersedes the first before that
    speech->send(1, partialResult("second words"));
    engine->stop();          // same moment: both deadlines fall due together, the first one's first
    // One step fires both deadlines. The first belongs to a superseded capture; if it were applied
    // to the current one, it would end it in the older one's name.
    advance(0.7);
    EXPECT_EQ(collect(first), Events{});
    EXPECT_EQ(collect(second), (Events{CaptureEvent::partial("second words"), CaptureEvent::final("second words"),
                                       CaptureEvent::ended()}));
}

// A busy machine leaves the recogniser seconds behind the microphone: the grace period starts once
// it has taken in everything up to the stop, so the end of the sentence is never cut off.
TEST_F(CaptureEngineTest, ARecogniserBehindTheMicrophoneKeepsTheWholeSentence)
{
    // While behind, the fake has not taken in the delivered audio. takeAudio below marks the
    // moment it catches up.
    speech->setBehind(true);
    auto stream = start();
    speech->send(0, partialResult("the weather"));
    engine->stop();
    advance(5);   // far past the grace period counted from the stop
    speech->send(0, partialResult("the weather today is sunny"));
    // The grace period is counted from here, not from the stop five seconds earlier. The longer
    // partial that came in between is therefore the one kept as final.
    ASSERT_TRUE(speech->takeAudio(0));
    advance(0.69);
    advance(0.01);
    EXPECT_EQ(collect(stream), (Events{CaptureEvent::partial("the weather"),
                                       CaptureEvent::partial("the weather today is sunny"),
                                       CaptureEvent::final("the weather today is sunny"), CaptureEvent::ended()}));
}

TEST_F(CaptureEngineTest, AFinalResultOfASlowRecogniserWins)
{
    speech->setBehind(true);
    auto stream = start();
    speech->send(0, partialResult("rerun the"));
    engine->stop();
    // No outcome is forced during these ten seconds, since the recogniser has not caught up. The
    // final result then resolves the capture by itself, without takeAudio.
    advance(10);
    speech->send(0, finalResult("rerun the linter on the utils folder"));
    Events events = collect(stream);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], CaptureEvent::final("rerun the linter on the utils folder"));
}

// Like the deadline cases, but expected leaves out the echoed partial and lists just what follows
// the error.
struct ErrorCase {
    const char* name;
    std::vector<float> levels;
    std::optional<std::string> partial;
    Events expected;
};

class CaptureRecogniserError : public CaptureEngineTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CaptureRecogniserError, KeepsWhatWasRecognised)
{
    const auto& c = GetParam();
    auto stream = start();
    for (float level : c.levels) audio->deliver(buffer(level));
    if (c.partial) speech->send(0, partialResult(*c.partial));
    speech->send(0, std::nullopt, std::string("decoder failed"));
    Events events = collect(stream);
    // The partial was sent before the error, so its echo is the first event. Removing it leaves
    // the outcome for comparison.
    if (c.partial) events.erase(events.begin());
    EXPECT_EQ(events, c.expected) << c.name;
}

// Here a recognised partial also wins and quiet audio is also silent, but no audio and loud audio
// share one reason: the error explains both, so the microphone is not blamed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureRecogniserError,
    ::testing::Values(
        ErrorCase{"partial kept", {0.5f}, "abc", {CaptureEvent::final("abc"), CaptureEvent::ended()}},
        ErrorCase{"loud audio", {0.5f}, std::nullopt, {CaptureEvent::failed("Recognition failed"), CaptureEvent::ended()}},
        ErrorCase{"no audio", {}, std::nullopt, {CaptureEvent::failed("Recognition failed"), CaptureEvent::ended()}},
        ErrorCase{"quiet audio", {0.001f}, std::nullopt, {CaptureEvent::silent(), CaptureEvent::ended()}}),
    testing::CaseName());

TEST_F(CaptureEngineTest, StartFailuresEndWithTheirReason)
{
    const std::string micOff = refusalText::microphoneNoSoundServer();
    struct Row {
        const char* name;
        // Receives both fakes, so a row can break either side while the other keeps its defaults.
        std::function<void(FakeAudioInput&, FakeSpeechEngine&)> setUp;
        std::string reason;
    };
    // Each row breaks one step of the start. A format of zero rate and zero channels stands for a
    // machine without a microphone, and an empty locale list gives the same reason as an
    // unavailable recogniser.
    const Row rows[] = {
        {"no sound server", [](auto& a, auto&) { a.setAccess(MicrophoneAccess::noSoundServer); }, micOff},
        {"recogniser unavailable", [](auto&, auto& s) { s.setAvailable(false); }, "Speech recognition is unavailable"},
        {"no recogniser for any locale", [](auto&, auto& s) { s.setLocales({}); }, "Speech recognition is unavailable"},
        {"no microphone", [](auto& a, auto&) { a.setFormat({0, 0}); },
         "No microphone is available \u2014 plug one in, or choose another in Settings under Dictation, then try again."},
        {"audio start error", [](auto& a, auto&) { a.setStartError("device busy"); }, "Audio input failed: device busy"},
    };
    // The fakes and the engine are new for each row, since a broken setting would otherwise carry
    // over into the next. The clock and the worker pool hold no such setting and are shared.
    for (const auto& row : rows) {
        auto a = std::make_shared<FakeAudioInput>();
        auto s = std::make_shared<FakeSpeechEngine>();
        row.setUp(*a, *s);
        auto e = CaptureEngine::make(a, s, clock, workers);
        auto stream = e->start("en-US", std::nullopt, {});
        settle();
        EXPECT_EQ(collect(stream), (Events{CaptureEvent::failed(row.reason), CaptureEvent::ended()})) << row.name;
        EXPECT_FALSE(a->isRunning()) << row.name;
    }
}

TEST_F(CaptureEngineTest, AbandonedStreamTearsDownAtOnce)
{
    auto stream = start();
    ASSERT_TRUE(audio->isRunning());
    // Here the consumer walks away from the stream, rather than asking the engine to stop. There
    // is nobody left to receive a result, so no grace period is needed and the clock does not
    // move.
    stream.stop();
    EXPECT_FALSE(audio->isRunning());
    EXPECT_TRUE(speech->task(0).cancelled);
    speech->send(0, finalResult("ignored"));   // dropped: the task was cancelled
}

TEST_F(CaptureEngineTest, OnlyTheFirst200ContextualStringsAreUsed)
{
    std::vector<std::string> many;
    // The numbered words show which end is kept: 250 go in, and w0 to w199 come out in order.
    for (int i = 0; i < 250; ++i) many.push_back("w" + std::to_string(i));
    auto stream = start(many);
    auto used = speech->task(0).contextualStrings;
    ASSERT_EQ(used.size(), 200u);
    EXPECT_EQ(used.front(), "w0");
    EXPECT_EQ(used.back(), "w199");
}

TEST_F(CaptureEngineTest, ChosenDeviceIsSelectedAndUnknownOneIgnored)
{
    auto stream = engine->start("en-US", std::string("mic-2"), {});
    settle();
    EXPECT_EQ(audio->selectedDevice(), "mic-2");
    auto next = engine->start("en-US", std::string("unplugged"), {});
    settle();
    // An unknown uid neither fails the capture nor changes the device: the choice made by the
    // previous capture is still in place.
    EXPECT_EQ(audio->selectedDevice(), "mic-2");
}

TEST_F(CaptureEngineTest, StopWithoutCaptureEmitsNothing)
{
    // With nothing open there is nothing to resolve, and the three seconds let any deadline or
    // release run out. The capture after it must work as usual.
    engine->stop();
    advance(3);
    auto stream = start();
    speech->send(0, finalResult("ok"));
    EXPECT_EQ(collect(stream).back(), CaptureEvent::ended());
}

TEST_F(CaptureEngineTest, InputLevelReportsPeakSinceLastRead)
{
    auto stream = start();
    audio->deliver(buffer(0.3f));
    // The negative sample is the louder one, so the level is taken from absolute values. Reading
    // it also resets it, hence 0 on the second read.
    audio->deliver(buffer(-0.6f));
    EXPECT_FLOAT_EQ(engine->takeInputLevel(), 0.6f);
    EXPECT_FLOAT_EQ(engine->takeInputLevel(), 0.0f);
}

TEST_F(CaptureEngineTest, ProSamplesAreKeptAt16kHzOnRequest)
{
    engine->setProCapture(true);
    auto stream = start();
    for (int i = 0; i < 10; ++i) audio->deliver(buffer(0.2f, 4800));   // 1 s at 48 kHz
    auto samples = engine->takeProSamples();
    // Ten buffers of 4800 make 48000 frames, which is 16000 samples at a third of the rate. The
    // margin of 400 allows for what resampling holds back or adds.
    EXPECT_NEAR(static_cast<double>(samples.size()), 16000.0, 400.0);
    EXPECT_TRUE(engine->takeProSamples().empty());
    audio->deliver(buffer(0.2f, 4800));
    // Turning the capture off throws away what was collected and not yet taken, here about 1600
    // samples.
    engine->setProCapture(false);
    EXPECT_TRUE(engine->takeProSamples().empty());
}

TEST_F(CaptureEngineTest, ProSamplesOfOneDictationDoNotLeakIntoTheNext)
{
    engine->setProCapture(true);
    auto first = start();
    audio->deliver(buffer(0.2f, 4800));
    engine->stop();
    advance(1);   // the dictation ended silent-less without anyone taking the samples
    // The setting is already on at this point. Switching it on again and starting anew must still
    // clear the samples left by the first dictation.
    engine->setProCapture(true);
    auto second = start();
    EXPECT_TRUE(engine->takeProSamples().empty());
}

TEST_F(CaptureEngineTest, ProSamplesNeedAtLeast16kHzAndStopAtTheCap)
{
    // Audio below 16 kHz is not kept at all, rather than being stretched up to the rate.
    audio->setFormat({8000, 1});
    engine->setProCapture(true);
    {
        auto stream = start();
        audio->deliver(buffer(0.2f, 1024));
        EXPECT_TRUE(engine->takeProSamples().empty());
    }
    audio->setFormat({48000, 1});
    auto stream = start();
    const std::vector<float> block = buffer(0.2f, 65536);
    // 95 blocks of 65536 frames are 6225920 frames, or about 2.08 million samples at 16 kHz.
    for (int i = 0; i < 95; ++i) audio->deliver(block);   // about 130 s
    auto samples = engine->takeProSamples();
    EXPECT_GE(samples.size(), CaptureEngine::proSampleCap);
    // A block adds about 65536 / 3 = 21845 samples. The total may pass the cap by less than one
    // such block, so the cap is a stopping point and not an exact length.
    EXPECT_LT(samples.size(), CaptureEngine::proSampleCap + 22000);
}

// The audio thread hands samples and levels over without a lock while the session takes them:
// nothing is lost, doubled or reordered, and the loudest level is not missed. Under
// ThreadSanitizer any state the tap shares unguarded with the takers is a race.
TEST_F(CaptureEngineTest, TheAudioThreadHandsSamplesOverWhileTheyAreTaken)
{
    constexpr std::size_t buffers = 400, frames = 160;   // 4 s at 16 kHz, kept as delivered
    // Gives each sample its own value, index / 64000, rising from 0 to just under 1. A lost,
    // doubled or swapped sample then shows up as a wrong value at its index.
    const auto sampleAt = [&](std::size_t index) { return static_cast<float>(index) / (buffers * frames); };
    // The device already runs at the target rate, so samples pass without resampling and can be
    // compared for exact equality.
    audio->setFormat({16000, 1});
    engine->setProCapture(true);
    auto stream = start();
    ASSERT_TRUE(audio->isRunning());

    std::atomic<bool> delivered = false;
    std::thread audioThread([&] {
        std::vector<float> samples(frames);
        for (std::size_t b = 0; b < buffers; ++b) {
            for (std::size_t i = 0; i < frames; ++i) samples[i] = sampleAt(b * frames + i);
            audio->deliver(samples);
        }
        // Set after the last delivery, so the loop below cannot stop before every buffer has been
        // handed over.
        delivered = true;
    });
    std::vector<float> taken;
    float loudest = 0;
    const auto take = [&] {
        const auto part = engine->takeProSamples();
        taken.insert(taken.end(), part.begin(), part.end());
        // Each read resets the level, so the maximum over all reads is kept here.
        loudest = std::max(loudest, engine->takeInputLevel());
    };
    while (!delivered) take();
    audioThread.join();
    // Collects what arrived between the last take in the loop and the flag being set. After the
    // join no more can come.
    take();

    ASSERT_EQ(taken.size(), buffers * frames);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) wrong += taken[i] != sampleAt(i);
    EXPECT_EQ(wrong, 0u);
    // The meter reads every 64th frame: the last buffer's frame 128 is the loudest it saw.
    EXPECT_EQ(loudest, sampleAt((buffers - 1) * frames + 128));
}

TEST_F(CaptureEngineTest, IdleAudioIsReleasedThreeSecondsAfterTheLastStop)
{
    auto stream = start();
    engine->stop();
    // The release is due 3 s after the stop, so at 2.9 s the audio is still held.
    advance(2.9);
    EXPECT_EQ(audio->releaseCount(), 0);
    auto running = start();   // re-arms the release; it finds this capture running
    // The clock now stands at 6.0 s, past the release due from the first stop, but a capture is
    // running and must not lose its microphone.
    advance(3.1);
    EXPECT_EQ(audio->releaseCount(), 0);
    speech->send(1, finalResult("done"));   // resolution tears down, then the stop re-arms once more
    engine->stop();
    advance(2.9);
    EXPECT_EQ(audio->releaseCount(), 0);
    // The last stop was at 6.0 s, so its release is due at 9.0 s and the clock now reads 9.1 s. A
    // count of exactly one shows that the earlier, superseded timers released nothing.
    advance(0.2);
    EXPECT_EQ(audio->releaseCount(), 1);
}

} // namespace
} // namespace orvane
