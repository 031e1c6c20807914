/*
 * Gathers what the recogniser should know about a dictation, then runs its capture and feeds the
 * results back as actions. captureRun() keeps a fixed order: capture mode and warm-ups, target
 * app, screen and vocabulary words, and capture last, since start() needs both the words and the
 * speech domain of the target. forward() tags what it sends with the capture number, by which the
 * reducer tells current events from old ones.
 */
#include "OrvaneCore/Features/DictationFeature.hpp"

#include "OrvaneCore/Features/DictationSupport.hpp"
#include "OrvaneCore/Models/EnvironmentVocabulary.hpp"
#include "OrvaneCore/Models/RecognitionBias.hpp"
#include "OrvaneCore/Models/VocabularyPacks.hpp"
#include "Store/WorkerPool.hpp"

#include <utility>

namespace orvane {

namespace dictation {

// Relays a stream and makes sure it ends for the reducer: when the last event was not Ended, or
// there was none, one is added, so listening cannot hang on a stream that just stops.
// CaptureStarted goes first, which lets the reducer repeat a stop that was requested too early.
void forward(CaptureClient::Stream stream, std::int64_t capture, const Send<DictationFeature::Action>& send)
{
    send(DictationFeature::CaptureStarted{capture});
    bool ended = false;
    for (auto& event : stream) {
        // Must be read before the event is moved into the action.
        ended = event.is<CaptureEvent::Ended>();
        send(DictationFeature::CaptureEventReceived{std::move(event), capture});
    }
    if (!ended)
        send(DictationFeature::CaptureEventReceived{CaptureEvent::ended(), capture});
}

} // namespace dictation

void DictationFeature::captureRun(const CaptureRunInputs& in, const Send<Action>& send)
{
    const bool proCapture = in.proVoiceModel && in.proSpeech.isAvailable();
    in.captureClient.setProCapture(proCapture);
    // Warm-ups run beside the dictation and never delay the start of capture.
    if (proCapture)
        dependency<WorkerPool>()->submit([proSpeech = in.proSpeech] { proSpeech.prewarm(); });
    if (in.proVoiceModel && in.proCleanup.isAvailable(in.locale))
        dependency<WorkerPool>()->submit(
            [proCleanup = in.proCleanup, locale = in.locale] { proCleanup.prewarm(locale); });

    const std::optional<TargetApp> target = in.insertion.frontmostApp();
    send(TargetCaptured{target});

    std::vector<std::string> screenTerms;
    // The window is read only with the setting on and a known process; id 0 counts as unknown.
    if (in.readScreenContext && target && target->processID != 0)
        if (auto windowText = in.insertion.focusedWindowText(target->processID))
            screenTerms = ScreenContextVocabulary::terms(*windowText, screenTermLimit);

    std::vector<std::string> packWords =
        VocabularyPacks::biasTerms(target ? target->bundleID : std::nullopt, target ? target->category : std::nullopt);
    packWords.insert(packWords.end(), screenTerms.begin(), screenTerms.end());
    auto contextualWords = RecognitionBias::merge(in.customDictionary, in.learnedTerms, packWords);
    send(ContextualWordsGathered{contextualWords});

    // A superseded run must not start capture after the dictation that replaced it did.
    if (send.isCancelled())
        return;
    dictation::forward(in.captureClient.start(in.locale, in.micDeviceUID, contextualWords,
                                              RecognitionBias::speechDomain(target), CaptureOwner::dictation()),
                       in.capture, send);
}

} // namespace orvane
