/*
 * Runs the capture step of a dictation against recording fakes and checks what it calls, what it
 * hands to capture and which actions it sends back. For most tests runCapture turns a RunCase into
 * fakes and inputs, calls captureRun directly, waits for the detached work and returns a RunResult
 * to compare. The last test uses a TestStore instead, because it needs two overlapping runs and
 * the capture number that the reducer keeps.
 */
#include "OrvaneCore/Features/DictationFeature.hpp"

#include "Support/DictationFakes.hpp"
#include "OrvaneCore/Models/VocabularyPacks.hpp"
#include "Store/TestStore.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Feature = DictationFeature;
using testing::CallLog;
using testing::DictationFakes;
using testing::DictationWithRecords;

// What one run leaves behind. `words` and `domain` are the arguments that reached the capture
// client's start, so `domain` stays empty when start was not called.
struct RunResult {
    std::vector<std::string> calls;
    std::vector<std::string> words;
    std::optional<SpeechDomain> domain;
    std::vector<Feature::Action> sent;
};

// The tests fill this by position, as in {"Pro off", false, true, true, false, editor}. Four
// neighbouring bools mean that a changed field order still compiles but tests something else.
struct RunCase {
    const char* name;
    bool proVoiceModel;
    bool proSpeechAvailable;
    bool proCleanupAvailable;
    bool readScreenContext;
    std::optional<TargetApp> target;
};

// One capture run on a stream that ends at once, with every call it made.
RunResult runCapture(const RunCase& c)
{
    CallLog calls;
    LockIsolated<std::vector<std::string>> words;
    LockIsolated<std::optional<SpeechDomain>> domain;
    CaptureClient capture = CaptureClient::inert();
    capture.setProCapture = [&](bool on) { calls.add(on ? "setProCapture(true)" : "setProCapture(false)"); };
    capture.start = [&](const std::optional<std::string>&, const std::optional<std::string>&,
                        const std::vector<std::string>& contextual, SpeechDomain kind, CaptureOwner) {
        calls.add("start");
        words.setValue(contextual);
        domain.setValue(kind);
        return CaptureClient::Stream{};
    };
    InsertionClient insertion = InsertionClient::inert();
    insertion.frontmostApp = [&] { return c.target; };
    // The text holds one identifier, fetchUserProfile, which the dictionary in the inputs also
    // lists. Reading the screen therefore produces a duplicate that the run has to drop.
    insertion.focusedWindowText = [&](std::int32_t) -> std::optional<std::string> {
        calls.add("focusedWindowText");
        return "use fetchUserProfile here";
    };
    ProSpeechClient proSpeech = ProSpeechClient::unavailable();
    proSpeech.isAvailable = [&] {
        calls.add("proSpeech.isAvailable");
        return c.proSpeechAvailable;
    };
    proSpeech.prewarm = [&] { calls.add("proSpeech.prewarm"); };
    ProCleanupClient proCleanup = ProCleanupClient::inert();
    // The locale goes into the log entry, so the expected "(ko-KR)" also proves that the run
    // passes its own locale on to both cleanup calls.
    proCleanup.isAvailable = [&](const ProCleanupClient::Locale& locale) {
        calls.add("proCleanup.isAvailable(" + locale.value_or("none") + ")");
        return c.proCleanupAvailable;
    };
    proCleanup.prewarm = [&](const ProCleanupClient::Locale& locale) {
        calls.add("proCleanup.prewarm(" + locale.value_or("none") + ")");
    };

    // Capture number 7 has no meaning of its own. It has to come back in CaptureStarted and in the
    // closing ended event.
    Feature::CaptureRunInputs inputs{
        .proVoiceModel = c.proVoiceModel,
        .readScreenContext = c.readScreenContext,
        .customDictionary = {"fetchUserProfile", "Zoom"},
        .learnedTerms = {"standup"},
        .locale = "ko-KR",
        .micDeviceUID = std::nullopt,
        .capture = 7,
        .captureClient = capture,
        .insertion = insertion,
        .proSpeech = proSpeech,
        .proCleanup = proCleanup,
    };
    std::vector<Feature::Action> sent;
    // The token is new and nothing cancels it, so the run is free to reach its end.
    Send<Feature::Action> send([&](Feature::Action action) { sent.push_back(std::move(action)); }, CancellationToken());
    Feature::captureRun(inputs, send);
    // The warm-up closures hold references to the locals above. They must finish before this
    // function returns, and `calls` is complete only after they have.
    detail::TaskTracker::waitUntilQuiescent(2000ms);  // the detached warm-ups
    return {calls.all(), words.value(), domain.value(), std::move(sent)};
}

// With the Pro voice model off, neither availability is asked. With it on, the speech check comes
// before setProCapture because its answer is the argument. Missing Pro speech turns off only
// sample keeping and the speech warm-up; cleanup is still checked and warmed.
TEST(DictationCaptureRun, proSwitchDecidesSampleKeepingAndWarmUps)
{
    const TargetApp editor{"org.gnome.TextEditor", "Text Editor", 4242, std::nullopt};
    struct Case {
        RunCase run;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{"Pro off", false, true, true, false, editor}, {"setProCapture(false)", "start"}},
        {{"Pro speech unavailable", true, false, true, false, editor},
         {"proSpeech.isAvailable", "setProCapture(false)", "proCleanup.isAvailable(ko-KR)",
          "proCleanup.prewarm(ko-KR)", "start"}},
        {{"both available", true, true, true, false, editor},
         {"proSpeech.isAvailable", "setProCapture(true)", "proCleanup.isAvailable(ko-KR)", "proSpeech.prewarm",
          "proCleanup.prewarm(ko-KR)", "start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.name);
        auto result = runCapture(c.run);
        // Warm-ups run beside the run: their presence is certain, their place is not.
        auto split = [](const std::vector<std::string>& calls, bool warmUps) {
            // Separates the warm-ups from the other calls by the word "prewarm". For "both
            // available" that gives two warm-ups and four other calls, and each group is compared
            // with the same group of the expected list.
            std::vector<std::string> picked;
            for (const auto& call : calls)
                if ((call.find("prewarm") != std::string::npos) == warmUps)
                    picked.push_back(call);
            std::sort(picked.begin(), picked.end(), [&](auto& a, auto& b) { return warmUps && a < b; });
            return picked;
        };
        EXPECT_EQ(split(result.calls, false), split(c.calls, false));
        EXPECT_EQ(split(result.calls, true), split(c.calls, true));
    }
}

// Words are gathered in a fixed order: dictionary, learned terms, the two built-in names, then the
// app's pack or the screen terms. A word met again is dropped and keeps its first place.
TEST(DictationCaptureRun, contextualWordsComeFromDictionaryLearnedTermsPackAndScreen)
{
    const TargetApp zoom{"us.zoom.xos", "Zoom", 900, std::nullopt};
    const TargetApp editor{"org.gnome.TextEditor", "Text Editor", 4242, std::nullopt};
    // This target has a bundle ID but process 0. The run must report it as the target and still
    // not try to read a window.
    const TargetApp noProcess{"org.gnome.TextEditor", "Text Editor", 0, std::nullopt};

    auto meeting = runCapture({"meeting app, screen off", false, false, false, false, zoom});
    std::vector<std::string> expected{"fetchUserProfile", "Zoom", "standup", "Orvane", "Parakeet"};
    // The pack's own terms extend the expected list under the same rule of first place wins, so
    // the test holds when the pack's content changes.
    for (const auto& term : VocabularyPacks::terms(VocabularyDomain::meeting))
        if (std::find(expected.begin(), expected.end(), term) == expected.end())
            expected.push_back(term);
    // If the pack added nothing to the first five words, the comparison below would pass without
    // showing that a pack was used.
    EXPECT_GT(expected.size(), 5u);
    EXPECT_EQ(meeting.words, expected);
    EXPECT_EQ(std::count(meeting.calls.begin(), meeting.calls.end(), "focusedWindowText"), 0);

    // The screen's only term is already a dictionary word: it keeps its dictionary place.
    auto screen = runCapture({"screen on", false, false, false, true, editor});
    EXPECT_EQ(screen.words, (std::vector<std::string>{"fetchUserProfile", "Zoom", "standup", "Orvane", "Parakeet"}));
    EXPECT_EQ(std::count(screen.calls.begin(), screen.calls.end(), "focusedWindowText"), 1);

    for (const auto& target : {std::optional<TargetApp>(noProcess), std::optional<TargetApp>()}) {
        auto unread = runCapture({"no process or no app", false, false, false, true, target});
        EXPECT_EQ(std::count(unread.calls.begin(), unread.calls.end(), "focusedWindowText"), 0);
        ASSERT_FALSE(unread.sent.empty());
        // The target is sent first, even when it is empty, so the reducer learns that nothing was
        // focused.
        EXPECT_EQ(unread.sent.front(), Feature::Action(Feature::TargetCaptured{target}));
    }
    // The stream finished without its ended event: the run supplies it.
    // The words reach the reducer before capture starts, so every later capture and the cleanup use them.
    EXPECT_EQ(screen.sent, (std::vector<Feature::Action>{Feature::TargetCaptured{editor},
                                                         Feature::ContextualWordsGathered{screen.words},
                                                         Feature::CaptureStarted{7},
                                                         Feature::CaptureEventReceived{CaptureEvent::ended(), 7}}));
}

// The domain follows from the target alone here, as every other switch is off. Both
// developer-tools apps give coding, while another category, no category and no app at all give
// prose.
TEST(DictationCaptureRun, terminalsAndCodeEditorsAreDictatedAsCodingEverythingElseAsProse)
{
    const char* developerTools = "public.app-category.developer-tools";
    struct Case {
        const char* name;
        std::optional<TargetApp> target;
        SpeechDomain domain;
    };
    const Case cases[] = {
        {"terminal", TargetApp{"org.gnome.Terminal", "Terminal", 31, developerTools}, SpeechDomain::coding},
        {"code editor", TargetApp{"code", "Visual Studio Code", 32, developerTools}, SpeechDomain::coding},
        {"text editor", TargetApp{"org.gnome.TextEditor", "Text Editor", 33, "public.app-category.productivity"},
         SpeechDomain::prose},
        {"app without a category", TargetApp{"mystery", "Mystery", 34, std::nullopt}, SpeechDomain::prose},
        {"nothing focused", std::nullopt, SpeechDomain::prose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runCapture({c.name, false, false, false, false, c.target}).domain, c.domain);
    }
}

// The first run is held inside frontmostApp while a second BeginDictation replaces it. When the
// first run is let go, it must notice that it was replaced and open no stream.
TEST(DictationCaptureRun, aRunSupersededWhileFindingItsTargetNeverStartsCapture)
{
    DictationFakes fakes;
    auto gate = Channel<int>::make();
    // The flag and the consumer are held by shared_ptr, so each copy of the closure works on the
    // same ones and the gate blocks one call in total.
    auto firstCall = std::make_shared<std::atomic<bool>>(true);
    auto consumer = std::make_shared<ChannelConsumer<int>>(std::move(gate.consumer));
    TestStore<DictationWithRecords> store(DictationWithRecords::State{}, [&](DependencyValues& values) {
        fakes.install(values);
        InsertionClient insertion = fakes.insertion.client();
        insertion.frontmostApp = [firstCall, consumer]() -> std::optional<TargetApp> {
            // exchange(false) returns true to the first caller only, and later callers pass
            // straight through. The wait uses its own token, so cancelling the run does not
            // release it; the gate does.
            if (firstCall->exchange(false))
                consumer->next(CancellationToken());
            return std::nullopt;
        };
        values.set<InsertionClient>(insertion);
    });
    store.send(Feature::BeginDictation{}, [](DictationWithRecords::State& s) {
        s.phase = Feature::Phase::listening("");
        s.capture = 1;
    });
    // The first run should reach the gate before the second begins. Otherwise the second run could
    // make the first frontmostApp call and be the one that blocks.
    detail::TaskTracker::waitUntilQuiescent(2000ms);
    // The phase is already listening with empty text, so the new capture number is the only
    // change.
    store.send(Feature::BeginDictation{}, [](DictationWithRecords::State& s) { s.capture = 2; });
    store.receive(Feature::TargetCaptured{std::nullopt});
    store.receive(Feature::ContextualWordsGathered{{"Orvane", "Parakeet"}},
                  [](DictationWithRecords::State& s) { s.bias = {"Orvane", "Parakeet"}; });
    store.receive(Feature::CaptureStarted{2});
    gate.producer.yield(1);
    detail::TaskTracker::waitUntilQuiescent(2000ms);
    // One stream after the gate has opened means that the released run started nothing. The silent
    // event sent on stream 0 then arrives as capture 2, which shows that the stream belongs to the
    // second run.
    EXPECT_EQ(fakes.capture.streamCount(), 1u);
    fakes.capture.yield(0, CaptureEvent::silent());
    store.receive(Feature::CaptureEventReceived{CaptureEvent::silent(), 2},
                  [](DictationWithRecords::State& s) { s.phase = Feature::Phase::idle(); });
    fakes.capture.end(0);
    store.receive(Feature::CaptureEventReceived{CaptureEvent::ended(), 2});
}

} // namespace
} // namespace orvane
