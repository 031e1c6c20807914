// The session's own work for one dictation: from the final transcript to the insertion call,
// through its stages (the ladder's floor, which only collapses the text for the session), the
// cleanup pipeline against a bias and spellings of 2,000 dictionary words and the text rules.

#include "OrvaneCore/Features/DictationFeature.hpp"

#include "Support/DictationFakes.hpp"

#include "OrvaneCore/Clients/SecureInputClient.hpp"
#include "OrvaneCore/Models/RecognitionBias.hpp"
#include "Store/MainQueue.hpp"
#include "Store/Store.hpp"
#include "Base/Text.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Feature = DictationFeature;

// The session with the records the root would lend it.
using Session = testing::DictationWithRecords;

// Builds words that are all different although the eight stems repeat, because the index is
// appended: i = 9 takes stem 9 % 8 = 1 and gives "deployNode9".
std::vector<std::string> dictionary(std::size_t count)
{
    static const char* const stems[] = {"kube", "deploy", "vector", "parse", "render", "token", "shard", "cache"};
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(std::string(stems[i % 8]) + "Node" + std::to_string(i));
    return words;
}

const std::string transcript =
    "okay so please run kubectl get pods in the staging namespace then open the deploy script and check "
    "whether the render cache is warm before we push the token shard to main and tell the team in slack";

void BM_FinalTranscriptToInsertion(benchmark::State& bench)
{
    // The insert closure keeps its own reference to this flag, and the loop below clears it before
    // each pass and polls it to know when the text has arrived.
    auto inserted = std::make_shared<std::atomic<bool>>(false);
    auto values = DependencyValues::makeRoot(DependencyContext::test);
    VoiceClient voice = VoiceClient::inert();
    // Cleanup does nothing but collapse whitespace here, so no model's time enters the result.
    voice.cleanupTranscript = [](const std::string& text, const VoiceSettings&) {
        return text::collapsedWhitespace(text);
    };
    values->set<VoiceClient>(voice);
    InsertionClient insertion = InsertionClient::inert();
    insertion.insert = [inserted](std::string, std::optional<TargetApp>) {
        inserted->store(true);
        return InsertionOutcome::inserted(InsertionRoute::axInsert);
    };
    values->set<InsertionClient>(insertion);
    values->set<CaptureClient>(CaptureClient::inert());
    values->set<CrashSentinelStore>(CrashSentinelStore::inert());
    values->set<SoundCueClient>(SoundCueClient::inert());
    // Stays in place until the function returns, so each store in the loop is created, run and
    // destroyed within it.
    DependencyScope scope(values);

    Session::State listening;
    listening.phase = Feature::Phase::listening("");
    // Must equal the number in the CaptureEventReceived sent below, which is also 1.
    listening.capture = 1;
    listening.target = TargetApp{"org.gnome.TextEditor", "Text Editor", 4242, std::nullopt};
    listening.settings.voice.customDictionary = dictionary(2000);
    listening.settings.appendTrailingSpace = true;
    listening.learnedTerms = LearnedTerms{{{"GitHub", 5}, {"kubectl", 4}, {"staging", 3}}};
    // Merged once, ahead of the loop, so the timed part uses the finished bias but does not pay
    // for building it.
    listening.bias = RecognitionBias::merge(listening.settings.voice.customDictionary,
                                            listening.learnedTerms.topTerms(LearnedTerms::minimumCount,
                                                                            LearnedTerms::maximumTerms),
                                            {"Orvane", "Parakeet"});
    // upserting returns the new set, so its result has to be assigned back. Odd i gives a snippet
    // and even i a transform, ten of each, and none of the shortcuts occurs in the transcript.
    TextRules rules;
    for (int i = 0; i < 20; ++i)
        rules = rules.upserting(TextRule{Uuid::random(), i % 2 ? TextRule::Kind::snippet : TextRule::Kind::transform,
                                         "shortcut" + std::to_string(i), "expansion " + std::to_string(i), true});
    listening.textRules = rules;

    for (auto _ : bench) {
        // Each pass needs a fresh store in the listening phase and a cleared flag. With the flag
        // still set from the pass before, runUntil would find its condition already met and the
        // timing would mean nothing.
        bench.PauseTiming();
        inserted->store(false);
        auto queue = std::make_shared<ManualMainQueue>();
        auto store = std::make_unique<Store<Session>>(listening, queue);
        bench.ResumeTiming();

        // The timed part runs from this send until the insert closure sets the flag, with the
        // queue pumped by hand on this thread and five seconds as the limit.
        store->send(Feature::CaptureEventReceived{CaptureEvent::final(transcript), 1});
        const bool done = queue->runUntil([&] { return inserted->load(); }, std::chrono::seconds(5));

        bench.PauseTiming();
        // Teardown is kept out of the timing. The store goes first, then the queue runs what is
        // still pending before the next pass makes a new pair.
        store.reset();
        queue->runUntilIdle();
        if (!done) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            bench.SkipWithError("the text never reached the insertion call");
            break;
        }
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_FinalTranscriptToInsertion)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10);

} // namespace
} // namespace orvane
