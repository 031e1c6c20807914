/*
 * Drives the dictation reducer through a TestStore and checks its state changes, the actions its
 * effects send back and the calls that reach the fakes. On the usual path BeginDictation opens a
 * numbered capture, capture events return with that number, the final text is cleaned and
 * inserted, and a delegate action reports the result. Some tests walk this path from the start,
 * while others begin halfway with a state from `listening`. Timers run on the fakes' clock, so a
 * test decides when a timeout falls due.
 */
#include "OrvaneCore/Features/DictationFeature.hpp"

#include "Support/DictationFakes.hpp"
#include "OrvaneCore/Models/EnvironmentVocabulary.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/TestStore.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Feature = DictationFeature;
using Session = testing::DictationWithRecords;
using State = Session::State;
using Phase = Feature::Phase;
using CER = Feature::CaptureEventReceived;
using testing::DictationFakes;

const TargetApp editor{"org.gnome.TextEditor", "Text Editor", 4242, std::nullopt};
// The bundle ID comes from the state itself, because targetIsSelf has to recognise this app by it.
const TargetApp ownApp{Feature::State::ownBundleID(), "Orvane Dazav", 77, std::nullopt};
// The words gathered when dictionary, learned terms, app and screen add nothing.
const std::vector<std::string> baseTerms{"Orvane", "Parakeet"};

// Toggle activation is one way to be hands-free. The other is startedByClick, which derivedRules
// covers.
State handsFree(State state)
{
    state.settings.hotkeyBinding.activation = HotkeyActivation::toggle;
    return state;
}

// A dictation already listening to its capture number `capture`, with no effect running.
State listening(std::string partial, std::int64_t capture, bool handsFreeOn)
{
    State state;
    state.phase = Phase::listening(std::move(partial));
    state.capture = capture;
    // Target and bias are filled in as if TargetCaptured and ContextualWordsGathered had already
    // arrived, so tests that start from this state do not receive those two for the current
    // capture.
    state.target = editor;
    state.bias = baseTerms;
    return handsFreeOn ? handsFree(std::move(state)) : state;
}

// Shared setup for the store tests. `fakes` is declared before `store`, so the store is destroyed
// first and its effects do not outlive the fakes they use. Tests that loop over cases make their
// own fakes and store, to keep logs and cues from mixing.
class DictationFeatureTest : public ::testing::Test {
protected:
    DictationFakes fakes;
    std::unique_ptr<TestStore<Session>> store;

    // Called by each test rather than in a constructor, so that the fakes and the initial state
    // can be prepared first.
    void start(State initial)
    {
        store = std::make_unique<TestStore<Session>>(std::move(initial),
                                                     [this](DependencyValues& values) { fakes.install(values); });
    }
    void advance(std::chrono::nanoseconds by) { fakes.clock->advance(by); }
    // Waits for background tasks to come to rest. It does not move the fake clock, which only
    // `advance` does.
    void settle() { detail::TaskTracker::waitUntilQuiescent(2000ms); }

    // From cleaning to idle: the pipeline's text is inserted as it comes.
    void expectDelivered(const std::string& text, const std::optional<TargetApp>& target)
    {
        // `text` is the cleaned text, which can differ from the recognised one. The insertion step
        // resets the target, so the delegate action has to carry its own copy. This fits only an
        // outcome that shows no notice, since no notice is expected in the state.
        store->receive(Feature::Cleaned{text}, [&](State& s) { s.phase = Phase::inserting(text); });
        store->receive(Feature::Inserted{fakes.insertion.outcome}, [](State& s) {
            s.phase = Phase::idle();
            s.target.reset();
        });
        store->receive(Feature::Delegate{Feature::Dictated{text, target, fakes.insertion.outcome}});
    }
};

// One full dictation with a held key and many settings on at once. The final "please review my
// sig" becomes "please review Best, Ana ": the snippet replaces "my sig" and the trailing space
// setting adds the last blank.
TEST_F(DictationFeatureTest, holdToTalkRunsFromBeginToInsertion)
{
    LogCapture logs;
    State initial;
    initial.settings.appendTrailingSpace = true;
    initial.settings.voice.customDictionary = {"kubectl"};
    // A count of exactly minimumCount is enough for "GitHub" to be treated as learned, so it
    // appears in the gathered words.
    initial.learnedTerms = LearnedTerms{{{"GitHub", LearnedTerms::minimumCount}}};
    TextRules rules;
    rules = rules.upserting(TextRule{Uuid::random(), TextRule::Kind::snippet, "my sig", "Best, Ana", true});
    initial.textRules = rules;
    initial.settings.styleRules = initial.settings.styleRules.setting(StyleRules::Style::prose, *editor.bundleID);
    fakes.insertion.frontmost = editor;
    fakes.insertion.windowText = "see parseConfig and GitHub in HttpClient";
    LockIsolated<std::optional<VoiceSettings>> ladderSettings;
    // Returns the text unchanged, so the snippet and the trailing space in the result must come
    // from steps outside the ladder. The settings it receives are kept for the checks at the end.
    fakes.ladder = [&](const std::string& text, const VoiceSettings& voice) {
        ladderSettings.setValue(voice);
        return text;
    };
    start(initial);

    store->send(Feature::BeginDictation{}, [](State& s) {
        s.phase = Phase::listening("");
        s.capture = 1;
    });
    store->receive(Feature::TargetCaptured{editor}, [](State& s) { s.target = editor; });
    // A screen term that is already a learned term keeps its first place.
    const std::vector<std::string> words{"kubectl", "GitHub", "Orvane", "Parakeet", "parseConfig", "HttpClient"};
    // The state keeps the gathered list. Dictionary, learned and built-in words come first, and
    // only the two new screen terms follow.
    store->receive(Feature::ContextualWordsGathered{words}, [&](State& s) { s.bias = words; });
    store->receive(Feature::CaptureStarted{1});
    EXPECT_EQ(fakes.clock->sleeperCount(), 0u) << "a held key starts no hands-free timer";

    fakes.capture.yield(0, CaptureEvent::partial("please"));
    store->receive(CER{CaptureEvent::partial("please"), 1}, [](State& s) { s.phase = Phase::listening("please"); });
    // A stop only marks the request. The phase stays listening until the capture answers with its
    // final text.
    store->send(Feature::EndDictation{}, [](State& s) { s.stopRequested = true; });
    fakes.capture.yield(0, CaptureEvent::final("please review my sig"));
    store->receive(CER{CaptureEvent::final("please review my sig"), 1},
                   [](State& s) { s.phase = Phase::cleaning("please review my sig"); });
    expectDelivered("please review Best, Ana ", editor);
    fakes.capture.end(0);
    // The end of the stream arrives after delivery, when the dictation is already idle, and must
    // change nothing.
    store->receive(CER{CaptureEvent::ended(), 1});
    store->finish();

    EXPECT_EQ(fakes.capture.log.all(),
              (std::vector<std::string>{"setProCapture(false)", "start(en-US, none)", "stop"}));
    EXPECT_EQ(fakes.capture.contextualWords.value().at(0), words);
    EXPECT_EQ(fakes.insertion.log.all(),
              (std::vector<std::string>{"frontmostApp", "focusedWindowText(4242)", "insert(org.gnome.TextEditor)"}));
    EXPECT_EQ(fakes.insertion.insertedTexts.value(), std::vector<std::string>{"please review Best, Ana "});
    EXPECT_EQ(fakes.cues.all(), (std::vector<std::string>{"listeningBegan", "listeningEnded"}));

    // The ladder ran under the crash marker, with the app's prose style and no inline normalisation.
    EXPECT_EQ(fakes.sentinel.log.all(), (std::vector<std::string>{"mark", "clear"}));
    EXPECT_EQ(fakes.sentinel.marked.value().at(0), (CrashSentinel{CrashSentinel::Stage::cleanup, Date(0), "unknown"}));
    ASSERT_TRUE(ladderSettings.value());
    EXPECT_EQ(ladderSettings.value()->cleanupContext, CleanupContext::prose);
    EXPECT_FALSE(ladderSettings.value()->inlineNormalization);

    // "please review my sig" has 20 characters. The log may give the length but not the words.
    EXPECT_TRUE(logs.contains("final: 20 chars recognized"));
    EXPECT_TRUE(logs.contains("inserted via inserted(via: axInsert) → org.gnome.TextEditor"));
    // "please" is in both the recognised and the inserted text, so finding it in an entry would
    // mean that dictated words had leaked into the log.
    for (const auto& entry : logs.entries()) {
        EXPECT_EQ(entry.category, "dictation");
        EXPECT_EQ(entry.message.find("please"), std::string::npos) << "dictated text logged: " << entry.message;
    }
}

// Follows one hands-free dictation over three captures. The fake numbers its streams from 0 and
// the reducer numbers captures from 1, so stream 2 delivers the events of capture 3.
TEST_F(DictationFeatureTest, handsFreeKeepsSegmentsAcrossRestartsUntilSilenceEndsIt)
{
    State initial = handsFree(State{});
    initial.settings.readScreenContext = false;
    fakes.insertion.frontmost = editor;
    start(initial);

    store->send(Feature::BeginDictation{}, [](State& s) {
        s.phase = Phase::listening("");
        s.capture = 1;
    });
    store->receive(Feature::TargetCaptured{editor}, [](State& s) { s.target = editor; });
    store->receive(Feature::ContextualWordsGathered{baseTerms}, [](State& s) { s.bias = baseTerms; });
    store->receive(Feature::CaptureStarted{1});

    fakes.capture.yield(0, CaptureEvent::partial("alpha"));
    store->receive(CER{CaptureEvent::partial("alpha"), 1}, [](State& s) { s.phase = Phase::listening("alpha"); });
    // The recogniser closes a segment while the user goes on: keep it and listen again at once.
    fakes.capture.yield(0, CaptureEvent::final("alpha "));
    // One final event does four things: it stores the segment, counts a restart, takes the next
    // capture number and leaves the phase listening with the segment's text on show. Changing the
    // number here is what makes later events of the old stream stale.
    store->receive(CER{CaptureEvent::final("alpha "), 1}, [](State& s) {
        s.handsFreeSegments = {"alpha "};
        s.captureRestarts = 1;
        s.capture = 2;
        s.phase = Phase::listening("alpha ");
    });
    store->receive(Feature::RestartCapture{});
    store->receive(Feature::CaptureStarted{2});
    // The old stream's end belongs to no capture any more.
    fakes.capture.end(0);
    store->receive(CER{CaptureEvent::ended(), 1});

    // A repeat of the last segment is kept once, but still counts as a restart.
    fakes.capture.yield(1, CaptureEvent::final(" alpha"));
    store->receive(CER{CaptureEvent::final(" alpha"), 2}, [](State& s) {
        s.captureRestarts = 2;
        s.capture = 3;
        s.phase = Phase::listening(" alpha");
    });
    store->receive(Feature::RestartCapture{});
    store->receive(Feature::CaptureStarted{3});
    // Index 2 is the third start. It got the same words although no second ContextualWordsGathered
    // was received.
    EXPECT_EQ(fakes.capture.contextualWords.value().at(2), baseTerms);

    // Silence is measured from the last partial text: partials at 5 s and 10 s push it to 18 s.
    advance(5s);
    fakes.capture.yield(2, CaptureEvent::partial("beta"));
    store->receive(CER{CaptureEvent::partial("beta"), 3}, [](State& s) { s.phase = Phase::listening("beta"); });
    advance(5s);
    fakes.capture.yield(2, CaptureEvent::partial("beta gamma"));
    store->receive(CER{CaptureEvent::partial("beta gamma"), 3},
                   [](State& s) { s.phase = Phase::listening("beta gamma"); });
    advance(7900ms);
    EXPECT_EQ(fakes.clock->sleeperCount(), 2u) << "silence and ceiling still waiting at 17.9 s";
    advance(100ms);
    // The clock is at 5 + 5 + 7.9 + 0.1 = 18 s, which is 8 s after the last partial. The timeout
    // only asks for an EndDictation; the text still waits for the capture's final.
    store->receive(Feature::HandsFreeTimeout{});
    store->receive(Feature::EndDictation{}, [](State& s) { s.stopRequested = true; });

    fakes.capture.yield(2, CaptureEvent::final("beta gamma"));
    // The held segment "alpha " and the last final "beta gamma" are joined with a single space.
    // The repeated " alpha" is missing because it matched the segment before it apart from the
    // blanks.
    store->receive(CER{CaptureEvent::final("beta gamma"), 3}, [](State& s) {
        s.handsFreeSegments.clear();
        s.phase = Phase::cleaning("alpha beta gamma");
    });
    expectDelivered("alpha beta gamma", editor);
    fakes.capture.end(2);
    store->receive(CER{CaptureEvent::ended(), 3});
    // The ceiling ended with the dictation: nothing is left to end the next one.
    EXPECT_EQ(fakes.clock->sleeperCount(), 0u);
    store->finish();
    // Only the end of the dictation stops the capture. The two restarts did not call stop.
    EXPECT_EQ(fakes.capture.log.countOf("stop"), 1u);
}

// The words are gathered once, where the screen is read: a restarted capture and the cleanup get the
// same list as the first capture, screen words included.
TEST_F(DictationFeatureTest, aRestartedSegmentAndTheCleanupUseTheWordsReadFromTheScreen)
{
    fakes.insertion.frontmost = editor;
    fakes.insertion.windowText = "see parseConfig in HttpClient";
    LockIsolated<std::vector<CleanupTerms>> prepared;
    store = std::make_unique<TestStore<Session>>(handsFree(State{}), [&](DependencyValues& values) {
        fakes.install(values);
        // Set after fakes.install, so this recording version is the one in force. It keeps each
        // list of terms that the cleanup asks for and returns a result prepared from that list.
        values.set<CleanupTermsCache>({.prepare = [&](const CleanupTerms& terms) {
            prepared.withValue([&](auto& all) { all.push_back(terms); });
            return std::make_shared<const PreparedCleanupTerms>(terms);
        }});
    });
    const std::vector<std::string> words{"Orvane", "Parakeet", "parseConfig", "HttpClient"};

    store->send(Feature::BeginDictation{}, [](State& s) {
        s.phase = Phase::listening("");
        s.capture = 1;
    });
    store->receive(Feature::TargetCaptured{editor}, [](State& s) { s.target = editor; });
    store->receive(Feature::ContextualWordsGathered{words}, [&](State& s) { s.bias = words; });
    store->receive(Feature::CaptureStarted{1});
    fakes.capture.yield(0, CaptureEvent::final("alpha"));
    // This final comes without a stop request, so it closes a segment and restarts. The later
    // "beta" comes after EndDictation and therefore finishes the dictation.
    store->receive(CER{CaptureEvent::final("alpha"), 1}, [](State& s) {
        s.handsFreeSegments = {"alpha"};
        s.captureRestarts = 1;
        s.capture = 2;
        s.phase = Phase::listening("alpha");
    });
    store->receive(Feature::RestartCapture{});
    store->receive(Feature::CaptureStarted{2});
    fakes.capture.end(0);
    store->receive(CER{CaptureEvent::ended(), 1});

    store->send(Feature::EndDictation{}, [](State& s) { s.stopRequested = true; });
    fakes.capture.yield(1, CaptureEvent::final("beta"));
    store->receive(CER{CaptureEvent::final("beta"), 2}, [](State& s) {
        s.handsFreeSegments.clear();
        s.phase = Phase::cleaning("alpha beta");
    });
    expectDelivered("alpha beta", editor);
    fakes.capture.end(1);
    store->receive(CER{CaptureEvent::ended(), 2});
    store->finish();

    // Two equal entries, one for each capture. The cleanup then prepares its terms once, from the
    // same list.
    EXPECT_EQ(fakes.capture.contextualWords.value(), (std::vector<std::vector<std::string>>{words, words}));
    ASSERT_EQ(prepared.value().size(), 1u);
    EXPECT_EQ(prepared.value()[0].vocabulary, words);
}

TEST_F(DictationFeatureTest, theCeilingEndsAHandsFreeDictationWithoutPartials)
{
    start(handsFree(State{}));
    store->send(Feature::BeginDictation{}, [](State& s) {
        s.phase = Phase::listening("");
        s.capture = 1;
    });
    // No app is in front in these fakes, so the target stays empty and the state does not change.
    store->receive(Feature::TargetCaptured{std::nullopt});
    store->receive(Feature::ContextualWordsGathered{baseTerms}, [](State& s) { s.bias = baseTerms; });
    store->receive(Feature::CaptureStarted{1});
    advance(179900ms);
    // Only the ceiling is waiting. The silence timer starts with the first partial, and none has
    // come. The ceiling falls due at 179.9 + 0.1 = 180 s.
    EXPECT_EQ(fakes.clock->sleeperCount(), 1u);
    advance(100ms);
    store->receive(Feature::HandsFreeTimeout{});
    store->receive(Feature::EndDictation{}, [](State& s) { s.stopRequested = true; });
    fakes.capture.yield(0, CaptureEvent::silent());
    // A silent capture with no segments held has nothing to clean or insert, so the dictation goes
    // straight to idle.
    store->receive(CER{CaptureEvent::silent(), 1}, [](State& s) { s.phase = Phase::idle(); });
    fakes.capture.end(0);
    store->receive(CER{CaptureEvent::ended(), 1});
    store->finish();
    EXPECT_EQ(fakes.cues.all(), (std::vector<std::string>{"listeningBegan", "listeningEnded"}));
}

// The limit is 100 restarts. At 99 a final still restarts and brings the count to 100; at 100 the
// same final ends the dictation with what is held, here "a" and "b" as "a b".
TEST_F(DictationFeatureTest, theRestartLimitFinishesTheDictation)
{
    for (std::int64_t restarts : {99, 100}) {
        SCOPED_TRACE(restarts);
        DictationFakes local;
        State initial = listening("b", 1, true);
        initial.handsFreeSegments = {"a"};
        initial.captureRestarts = restarts;
        TestStore<Session> limited(initial, [&](DependencyValues& values) { local.install(values); });
        if (restarts == 99) {
            // The phase is not in the expected changes because it already reads listening with
            // "b".
            limited.send(CER{CaptureEvent::final("b"), 1}, [](State& s) {
                s.handsFreeSegments = {"a", "b"};
                s.captureRestarts = 100;
                s.capture = 2;
            });
            limited.receive(Feature::RestartCapture{});
            limited.receive(Feature::CaptureStarted{2});
            // The restarted capture is still open at this point, and the case ends without closing
            // it.
            limited.skipInFlightEffects();
        } else {
            limited.send(CER{CaptureEvent::final("b"), 1}, [](State& s) {
                s.handsFreeSegments.clear();
                s.phase = Phase::cleaning("a b");
            });
            limited.receive(Feature::Cleaned{"a b"}, [](State& s) { s.phase = Phase::inserting("a b"); });
            limited.receive(Feature::Inserted{local.insertion.outcome}, [](State& s) {
                s.phase = Phase::idle();
                s.target.reset();
            });
            limited.receive(Feature::Delegate{Feature::Dictated{"a b", editor, local.insertion.outcome}});
        }
    }
}

TEST_F(DictationFeatureTest, anEmptyFinalRestartsAfterTheDelayAndAStopDuringItStillFinishes)
{
    State initial = listening("alpha", 2, true);
    initial.handsFreeSegments = {"alpha"};
    initial.captureRestarts = 1;
    start(initial);

    // An empty final is stored as an empty segment and counts as a restart. Instead of an
    // immediate RestartCapture it sets restartPending and waits, so a recogniser that keeps
    // returning nothing is not restarted in a tight loop.
    store->send(CER{CaptureEvent::final(""), 2}, [](State& s) {
        s.handsFreeSegments = {"alpha", ""};
        s.captureRestarts = 2;
        s.capture = 3;
        s.restartPending = true;
    });
    advance(500ms);
    // The one sleeper is the restart delay, still running after 500 ms.
    EXPECT_EQ(fakes.clock->sleeperCount(), 1u);
    // No capture runs to answer this stop with a final: finish with what is held.
    store->send(Feature::EndDictation{}, [](State& s) {
        s.stopRequested = true;
        s.restartPending = false;
        s.handsFreeSegments.clear();
        // The segments "alpha" and "" join to "alpha", since the empty one adds no space.
        s.phase = Phase::cleaning("alpha");
    });
    expectDelivered("alpha", editor);
    advance(1s);
    store->finish();
    // The empty log shows that the stop was not passed to the capture client either.
    EXPECT_EQ(fakes.capture.log.all(), std::vector<std::string>{}) << "no restart after the stop";
    EXPECT_EQ(fakes.cues.all(), std::vector<std::string>{"listeningEnded"});
}

TEST_F(DictationFeatureTest, segmentsHeldSurviveARestartThatEndsWithoutText)
{
    // The restarted capture hears nothing, fails or just ends: the segments are still dictated.
    for (auto last : {CaptureEvent::silent(), CaptureEvent::failed("The microphone went away."), CaptureEvent::ended()}) {
        SCOPED_TRACE(description(last));
        DictationFakes local;
        State initial = listening("alpha", 2, true);
        initial.handsFreeSegments = {"alpha", ""};
        initial.captureRestarts = 2;
        TestStore<Session> restarted(initial, [&](DependencyValues& values) { local.install(values); });
        // All three events lead to the same result. Held segments go to cleaning, and the
        // failure's message is not shown while there is text to deliver.
        restarted.send(CER{last, 2}, [](State& s) {
            s.handsFreeSegments.clear();
            s.phase = Phase::cleaning("alpha");
        });
        restarted.receive(Feature::Cleaned{"alpha"}, [](State& s) { s.phase = Phase::inserting("alpha"); });
        restarted.receive(Feature::Inserted{local.insertion.outcome}, [](State& s) {
            s.phase = Phase::idle();
            s.target.reset();
        });
        restarted.receive(Feature::Delegate{Feature::Dictated{"alpha", editor, local.insertion.outcome}});
        restarted.finish();
        // No cue plays, not even needsAttention for the failed capture.
        EXPECT_EQ(local.cues.all(), std::vector<std::string>{});
    }
}

TEST_F(DictationFeatureTest, aStreamThatEndsWithNothingHeldReturnsToIdle)
{
    start(listening("", 1, true));
    // Without held segments the ended event finishes the dictation at once. The target is cleared
    // as well, so that the next dictation does not inherit it.
    store->send(CER{CaptureEvent::ended(), 1}, [](State& s) {
        s.phase = Phase::idle();
        s.target.reset();
    });
    // A stale stream's events never reach a newer capture.
    store->send(CER{CaptureEvent::partial("late"), 0});
}

TEST_F(DictationFeatureTest, aStreamThatStopsWithoutItsEndStillEndsTheDictation)
{
    start(State{});
    store->send(Feature::BeginDictation{}, [](State& s) {
        s.phase = Phase::listening("");
        s.capture = 1;
    });
    store->receive(Feature::TargetCaptured{std::nullopt});
    store->receive(Feature::ContextualWordsGathered{baseTerms}, [](State& s) { s.bias = baseTerms; });
    store->receive(Feature::CaptureStarted{1});
    // Closes the stream with no ended event on it. The ended action received next comes from the
    // capture run itself; without it the phase would stay listening.
    fakes.capture.stream(0).finish();
    store->receive(CER{CaptureEvent::ended(), 1}, [](State& s) { s.phase = Phase::idle(); });
}

TEST_F(DictationFeatureTest, aFailedCaptureShowsItsReasonWithTheErrorCueForFourSeconds)
{
    start(listening("", 1, false));
    store->send(CER{CaptureEvent::failed("No microphone is connected."), 1}, [](State& s) {
        s.phase = Phase::failed("No microphone is connected.");
        s.target.reset();
    });
    // Late events of the failed dictation change nothing.
    store->send(CER{CaptureEvent::final("late"), 1});
    store->send(Feature::EndDictation{});
    advance(3900ms);
    EXPECT_EQ(fakes.clock->sleeperCount(), 1u);
    // The failure is shown for 3.9 + 0.1 = 4 s, counted from the failed event. The EndDictation in
    // between neither shortened that time nor reached the capture client.
    advance(100ms);
    store->receive(Feature::NoticeExpired{}, [](State& s) { s.phase = Phase::idle(); });
    store->finish();
    EXPECT_EQ(fakes.cues.all(), std::vector<std::string>{"needsAttention"});
    EXPECT_EQ(fakes.capture.log.all(), std::vector<std::string>{});
}

// Pairs each insertion outcome with what the user sees and hears. Typed text gets a notice but no
// cue, while the two outcomes that leave the text uninserted get both.
TEST_F(DictationFeatureTest, eachOutcomeShowsItsNoticeAndCue)
{
    struct Case {
        const char* name;
        InsertionOutcome outcome;
        std::optional<std::string> notice;
        std::vector<std::string> cues;
    };
    const Case cases[] = {
        {"accessibility", InsertionOutcome::inserted(InsertionRoute::axInsert), std::nullopt, {}},
        {"typed", InsertionOutcome::inserted(InsertionRoute::typeKeystrokes),
         "Typed it — if nothing appeared, press Ctrl+V (Shift+Insert in terminals).", {}},
        {"copied only", InsertionOutcome::copiedOnly(),
         "Couldn't type here — your words are on the clipboard, press Ctrl+V (Shift+Insert in terminals).", {"needsAttention"}},
        {"secure input", InsertionOutcome::blockedBySecureInput(), "advice for KeePassXC", {"needsAttention"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationFakes local;
        local.insertion.outcome = c.outcome;
        // The notice for secure input names the program that holds the input, so this name has to
        // turn up in the expected text.
        local.secureInputHolder = "KeePassXC";
        State initial = listening("", 1, false);
        initial.phase = Phase::cleaning("hello");
        TestStore<Session> outcome(initial, [&](DependencyValues& values) { local.install(values); });
        outcome.send(Feature::Cleaned{"hello"}, [](State& s) { s.phase = Phase::inserting("hello"); });
        outcome.receive(Feature::Inserted{c.outcome}, [&](State& s) {
            s.phase = Phase::idle();
            s.target.reset();
            s.notice = c.notice;
        });
        outcome.receive(Feature::Delegate{Feature::Dictated{"hello", editor, c.outcome}});
        if (c.notice) {
            // Notices after an insertion last 4 s, the same as the failure message.
            local.clock->advance(4s);
            outcome.receive(Feature::NoticeExpired{}, [](State& s) { s.notice.reset(); });
        }
        outcome.finish();
        EXPECT_EQ(local.cues.all(), c.cues);
        // The fake records the text whatever outcome it returns. This shows one attempt for each
        // case, not that the text arrived.
        EXPECT_EQ(local.insertion.insertedTexts.value(), std::vector<std::string>{"hello"});
    }
}

TEST_F(DictationFeatureTest, theTextIsCleanedOnceBeforeItIsInserted)
{
    // A second repair would take the written "GitHub.h" for a sound-alike of "GitHub" and drop the ".h".
    State initial = listening("", 1, false);
    // The bias word is what "get hub" is repaired to, and the spoken "dot h" becomes ".h".
    initial.bias = {"GitHub"};
    start(initial);
    store->send(CER{CaptureEvent::final("push it to get hub dot h"), 1},
                [](State& s) { s.phase = Phase::cleaning("push it to get hub dot h"); });
    expectDelivered("push it to GitHub.h", editor);
    store->finish();
    EXPECT_EQ(fakes.insertion.insertedTexts.value(), std::vector<std::string>{"push it to GitHub.h"});
}

// Text for the scratchpad skips the insertion client and is reported as copiedOnly. That outcome
// normally brings a notice and a cue, but here both must stay away because the text has reached
// its place.
TEST_F(DictationFeatureTest, theScratchpadTakesADictationIntoTheAppItself)
{
    State initial = listening("", 1, false);
    initial.phase = Phase::cleaning("note this");
    initial.target = ownApp;
    initial.capturingToScratchpad = true;
    start(initial);
    // The true in the inserting phase marks the scratchpad, and the delegate action below carries
    // the same mark.
    store->send(Feature::Cleaned{"note this"}, [](State& s) { s.phase = Phase::inserting("note this", true); });
    store->receive(Feature::Inserted{InsertionOutcome::copiedOnly()}, [](State& s) {
        s.phase = Phase::idle();
        s.target.reset();
    });
    store->receive(Feature::Delegate{Feature::Dictated{"note this", ownApp, InsertionOutcome::copiedOnly(), true}});
    store->finish();
    EXPECT_EQ(fakes.insertion.log.all(), std::vector<std::string>{});
    EXPECT_EQ(fakes.cues.all(), std::vector<std::string>{});
}

TEST_F(DictationFeatureTest, aQuickTapStopsCaptureOnceItHasStarted)
{
    auto gate = Channel<int>::make();
    // The gate holds the fake's start call open, which leaves room for the key to be released
    // before the capture runs.
    fakes.capture.startGate = std::make_shared<ChannelConsumer<int>>(std::move(gate.consumer));
    start(State{});
    store->send(Feature::BeginDictation{}, [](State& s) {
        s.phase = Phase::listening("");
        s.capture = 1;
    });
    store->receive(Feature::TargetCaptured{std::nullopt});
    store->receive(Feature::ContextualWordsGathered{baseTerms}, [](State& s) { s.bias = baseTerms; });
    // Released before the capture client has answered start: this stop finds nothing to stop.
    store->send(Feature::EndDictation{}, [](State& s) { s.stopRequested = true; });
    // Lets the first stop reach the log before the gate opens, so that the expected order is
    // fixed.
    settle();
    gate.producer.yield(1);
    store->receive(Feature::CaptureStarted{1});
    // CaptureStarted arrives with stopRequested already set, so the reducer sends a second stop.
    // Without it the capture would go on listening after the key was released. This wait lets that
    // stop reach the log.
    settle();
    EXPECT_EQ(fakes.capture.log.all(),
              (std::vector<std::string>{"setProCapture(false)", "stop", "start(en-US, none)", "stop"}));
    fakes.capture.yield(0, CaptureEvent::silent());
    store->receive(CER{CaptureEvent::silent(), 1}, [](State& s) { s.phase = Phase::idle(); });
    fakes.capture.end(0);
    store->receive(CER{CaptureEvent::ended(), 1});
}

// The ladder is held at a gate while a second dictation begins. Its late result must neither
// produce a Cleaned action nor be inserted.
TEST_F(DictationFeatureTest, aNewBeginDropsTheRunningPipeline)
{
    auto release = Channel<int>::make();
    auto gate = std::make_shared<ChannelConsumer<int>>(std::move(release.consumer));
    fakes.ladder = [gate](const std::string& text, const VoiceSettings&) {
        // The wait uses a token of its own, so the ladder cannot be cut short and really does
        // return late.
        gate->next(CancellationToken());
        return text + " (late)";
    };
    start(listening("", 1, false));
    store->send(CER{CaptureEvent::final("first"), 1}, [](State& s) { s.phase = Phase::cleaning("first"); });
    // A new dictation clears the target and words of the old one and takes the next capture
    // number, although the old text is still being cleaned.
    store->send(Feature::BeginDictation{}, [](State& s) {
        s.phase = Phase::listening("");
        s.target.reset();
        s.capture = 2;
        s.bias.clear();
    });
    store->receive(Feature::TargetCaptured{std::nullopt});
    store->receive(Feature::ContextualWordsGathered{baseTerms}, [](State& s) { s.bias = baseTerms; });
    store->receive(Feature::CaptureStarted{2});
    release.producer.yield(1);
    settle();
    fakes.capture.yield(0, CaptureEvent::silent());
    store->receive(CER{CaptureEvent::silent(), 2}, [](State& s) { s.phase = Phase::idle(); });
    fakes.capture.end(0);
    store->receive(CER{CaptureEvent::ended(), 2});
    store->finish();
    EXPECT_EQ(fakes.insertion.log.all(), std::vector<std::string>{"frontmostApp"}) << "the first text is never inserted";
    // The crash marker is cleared even though the pipeline was dropped. If it stayed, a cleanup
    // that merely finished late would look like a crash.
    EXPECT_EQ(fakes.sentinel.log.all(), (std::vector<std::string>{"mark", "clear"}));
}

TEST_F(DictationFeatureTest, onlyTheNewestNoticeExpires)
{
    start(State{});
    store->send(Feature::TapNeedsRestart{}, [](State& s) { s.notice = "Hotkey listener restarted."; });
    advance(3s);
    // The notice text is the same, so no state change is expected, yet the timer must start over.
    store->send(Feature::TapNeedsRestart{});
    advance(3900ms);
    EXPECT_EQ(fakes.clock->sleeperCount(), 1u);
    advance(100ms);
    store->receive(Feature::NoticeExpired{}, [](State& s) { s.notice.reset(); });
    EXPECT_EQ(fakes.cues.all(), std::vector<std::string>{});
}

// Checks the small rules that the reducer builds on. Hands-free follows from a click or from
// toggle activation, and phases compare by their text as well as by their kind.
TEST(DictationState, derivedRules)
{
    State state;
    EXPECT_FALSE(Feature::isHandsFree(state, state.settings));
    state.startedByClick = true;
    EXPECT_TRUE(Feature::isHandsFree(state, state.settings));
    const State toggled = handsFree(State{});
    EXPECT_TRUE(Feature::isHandsFree(toggled, toggled.settings));

    EXPECT_FALSE(Feature::targetIsSelf(state));
    // The name "Orvane" is not enough to count as this app. A missing bundle ID and one that is
    // not exactly the app's own both give false.
    state.target = TargetApp{std::nullopt, "Orvane", 1, std::nullopt};
    EXPECT_FALSE(Feature::targetIsSelf(state));
    state.target = TargetApp{"AI.zudavezovav.orvane", "Orvane", 1, std::nullopt};
    EXPECT_FALSE(Feature::targetIsSelf(state));
    state.target = ownApp;
    EXPECT_TRUE(Feature::targetIsSelf(state));

    // The store tests rely on this: a listening phase with new partial text has to count as a
    // change of state.
    EXPECT_NE(Phase::listening("a"), Phase::listening("b"));
    EXPECT_EQ(Phase::failed("x"), Phase::failed("x"));
    EXPECT_NE(Phase::idle(), Phase::cleaning(""));
}

} // namespace
} // namespace orvane
