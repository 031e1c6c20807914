/*
 * Drives a dictation from its start to the inserted text. The phase moves from idle through
 * listening, cleaning and inserting back to idle, or to failed. reduce() picks a handler for an
 * action; the handler changes the state at once and returns effects, which report back as further
 * actions. Answers from capture, cleanup and insertion count only in the phase that waits for
 * them, and capture events must also carry the current capture number. A hands-free dictation may
 * span several captures, whose finals are kept as segments until it ends.
 */
#include "OrvaneCore/Features/DictationFeature.hpp"

#include "Base/AppIdentifier.hpp"
#include "Base/KeyNames.hpp"
#include "Base/Text.hpp"
#include "HotkeyKit/HotkeyActivation.hpp"
#include "OrvaneCore/Clients/SecureInputClient.hpp"
#include "OrvaneCore/Features/DictationSupport.hpp"
#include "OrvaneCore/Features/HandsFreeStop.hpp"
#include "OrvaneCore/Models/RecognitionBias.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/Clock.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/Store.hpp"

#include <algorithm>
#include <utility>

namespace orvane {

namespace dictation {

namespace {

const Logger& dictationLog()
{
    static const Logger logger("dictation");
    return logger;
}

} // namespace

void logLine(const std::string& message)
{
    dictationLog().notice(message);
}

std::string count(std::size_t n)
{
    return std::to_string(n);
}

} // namespace dictation

namespace {

using dictation::count;
using dictation::forward;
using dictation::logLine;
using Feature = DictationFeature;
using Action = Feature::Action;
using State = Feature::State;
using Records = Feature::Records;
using Phase = Feature::Phase;
using E = Effect<Action>;

// Private to the session: no other feature can cancel its effects.
enum class CancelID { pipeline, notice, silence, ceiling, captureRestart };

const std::string typedNotice = "Typed it — if nothing appeared, press " + keyNames::paste() + " (" +
                                keyNames::paste(true) + " in terminals).";
const std::string clipboardNotice = "Couldn't type here — your words are on the clipboard, press " + keyNames::paste() +
                                    " (" + keyNames::paste(true) + " in terminals).";
const char* const tapRestartedNotice = "Hotkey listener restarted.";

const std::vector<std::string>& customDictionary(const Records& records)
{
    return records.settings.voice.customDictionary;
}

E soundCueEffect(const Records& records, SoundCue cue)
{
    // With cues switched off there is no effect at all; otherwise the chime plays in an effect and
    // not while reducing.
    if (!records.settings.playSoundCues)
        return E::none();
    return E::run([client = dependency<SoundCueClient>(), cue](Send<Action>) { client.play(cue); });
}

// Sleeps on the injected clock, then sends; a cancelled sleep sends nothing.
E timerEffect(std::chrono::nanoseconds duration, Action action)
{
    return E::run([clock = dependency<Clock>(), duration, action](Send<Action> send, const CancellationToken& token) {
        if (!clock->sleep(duration, token))
            return;
        send(action);
    });
}

E noticeExpiryEffect()
{
    // All notices share one timer id, so a new notice's timer replaces the old one and cannot be
    // cut short by it.
    return timerEffect(Feature::noticeLifetime, Feature::NoticeExpired{}).cancellable(CancelID::notice, true);
}

E stopEffect()
{
    return E::run([capture = dependency<CaptureClient>()](Send<Action>) { capture.stop(CaptureOwner::dictation()); });
}

// The timers of a hands-free dictation end with it, so none of them can end the next one.
E cancelHandsFreeTimers()
{
    return E::merge({E::cancel(CancelID::silence), E::cancel(CancelID::ceiling)});
}

bool holdsSegments(const State& state)
{
    // Blank segments do not count: captures that heard nothing leave no text worth delivering.
    return std::any_of(state.handsFreeSegments.begin(), state.handsFreeSegments.end(),
                       [](const std::string& segment) { return !text::isBlankText(segment); });
}

// The kept segments and the last final, trimmed, blanks dropped, joined with one space.
std::string rawTranscript(const std::vector<std::string>& segments, const std::string& last)
{
    // Segments " one ", " " and "two" with a last final of "three " give "one two three"; blanks
    // alone give an empty string.
    std::vector<std::string> pieces;
    for (const auto& segment : segments)
        if (auto piece = text::trimmed(segment); !piece.empty())
            pieces.push_back(std::move(piece));
    if (auto piece = text::trimmed(last); !piece.empty())
        pieces.push_back(std::move(piece));
    return text::joined(pieces, " ");
}

// Leaves listening for cleaning and starts the pipeline on the joined transcript.
E finish(State& state, const Records& records, const std::string& last)
{
    // Joined before the segments are cleared, as they are its source.
    std::string raw = rawTranscript(state.handsFreeSegments, last);
    state.handsFreeSegments.clear();
    state.restartPending = false;
    // The phase takes a copy here because the text itself is moved into the inputs next.
    state.phase = Feature::Phase::cleaning(raw);

    // The pipeline runs outside the reducer, so everything it needs from state, settings and
    // dependencies is copied in now; later changes do not reach it.
    Feature::PipelineInputs inputs{
        .raw = std::move(raw),
        .voice = records.settings.voice,
        .terms = CleanupTerms::ofDictation(state.bias, customDictionary(records)),
        .textRules = records.textRules,
        .appendTrailingSpace = records.settings.appendTrailingSpace,
        .locale = records.settings.recognitionLocale(),
        .skipSmartCleanup = records.settings.skipSmartCleanup,
        .startedAt = dependency<DateGenerator>()(),
        .captureClient = dependency<CaptureClient>(),
        .proSpeech = dependency<ProSpeechClient>(),
        .proCleanup = dependency<ProCleanupClient>(),
        .voiceClient = dependency<VoiceClient>(),
        .crashSentinel = dependency<CrashSentinelStore>(),
        .budgetClock = std::make_shared<LiveClock>(),
    };
    // The two voice fields set below override the settings for this run. A target without a bundle
    // id, or no target, still goes through the style rules, with nothing as the id.
    const auto bundleID = state.target ? state.target->bundleID : std::nullopt;
    inputs.voice.cleanupContext = records.settings.styleRules.prefersProse(bundleID) ? CleanupContext::prose : CleanupContext::coding;
    inputs.voice.inlineNormalization = false;

    // The hands-free timers stop here, since listening is over. The pipeline shares its id with
    // the capture run but, without the true flag, does not cut that run short; the next
    // beginDictation() cancels whatever is left under the id.
    return E::merge({
        cancelHandsFreeTimers(),
        E::run([inputs = std::move(inputs)](Send<Action> send) { Feature::cleanupPipeline(inputs, send); })
            .cancellable(CancelID::pipeline),
    });
}

// A stream that ended while listening: the segments held still become the dictation's text.
E finishOrGoIdle(State& state, const Records& records)
{
    // There is no last final in this case, so the text is made of the segments alone.
    if (holdsSegments(state))
        return finish(state, records, "");
    // Nothing was said, so the session goes back to idle without an insertion and without a notice
    // to the user.
    state.phase = Feature::Phase::idle();
    state.target.reset();
    state.handsFreeSegments.clear();
    state.restartPending = false;
    return cancelHandsFreeTimers();
}

// May be called in any phase. It resets what the last dictation left behind, and its run under the
// pipeline id replaces a capture, cleanup or insertion still under way. Raising the capture
// number, say from 4 to 5, makes captureEvent() drop events of the old capture that are still
// queued.
E beginDictation(State& state, const Records& records, bool startedByClick)
{
    state.startedByClick = startedByClick;
    state.capturingToScratchpad = records.scratchpadFocused;
    state.phase = Feature::Phase::listening("");
    // The old target must not linger: it would steer the text to the previous app until
    // TargetCaptured arrives.
    state.target.reset();
    state.notice.reset();
    state.handsFreeSegments.clear();
    state.stopRequested = false;
    state.captureRestarts = 0;
    state.restartPending = false;
    state.capture += 1;
    // The capture run gathers this dictation's words before its capture starts.
    state.bias.clear();

    // Copies for the capture run, including the new capture number, so this comes after the reset
    // above.
    Feature::CaptureRunInputs inputs{
        .proVoiceModel = records.settings.voice.proVoiceModel,
        .readScreenContext = records.settings.readScreenContext,
        .customDictionary = customDictionary(records),
        .learnedTerms = records.learnedTerms.topTerms(LearnedTerms::minimumCount, LearnedTerms::maximumTerms),
        .locale = records.settings.recognitionLocale(),
        .micDeviceUID = records.settings.micDeviceUID,
        .capture = state.capture,
        .captureClient = dependency<CaptureClient>(),
        .insertion = dependency<InsertionClient>(),
        .proSpeech = dependency<ProSpeechClient>(),
        .proCleanup = dependency<ProCleanupClient>(),
    };
    // Depends on startedByClick, which must already be set for this dictation.
    const bool handsFree = Feature::isHandsFree(state, records.settings);
    // Timers of the last dictation go first, or an old silence timer could end this one. Only a
    // hands-free dictation gets a ceiling. Its silence timer is not started here but with the
    // first partial.
    return E::merge({
        E::cancel(CancelID::notice),
        E::cancel(CancelID::captureRestart),
        E::cancel(CancelID::silence),
        soundCueEffect(records, SoundCue::listeningBegan),
        handsFree ? timerEffect(HandsFreeStop::ceiling, Feature::HandsFreeTimeout{}).cancellable(CancelID::ceiling, true)
                  : E::cancel(CancelID::ceiling),
        E::run([inputs = std::move(inputs)](Send<Action> send) { Feature::captureRun(inputs, send); })
            .cancellable(CancelID::pipeline, true),
    });
}

// Requests the end instead of making it: the phase stays listening until the capture answers the
// stop with a final or an end. Meanwhile stopRequested makes finalTranscript() finish instead of
// opening another round. Outside listening it does nothing, so a second stop after the end has no
// effect.
E endDictation(State& state, const Records& records)
{
    if (!state.phase.is<Phase::Listening>())
        return E::none();
    state.stopRequested = true;
    // No capture runs while an empty final waits out its restart delay, so no final will come.
    if (state.restartPending)
        return E::merge({
            soundCueEffect(records, SoundCue::listeningEnded),
            E::cancel(CancelID::captureRestart),
            finish(state, records, ""),
        });
    return E::merge({soundCueEffect(records, SoundCue::listeningEnded), stopEffect()});
}

// Opens the next capture of the same hands-free dictation. Unlike captureRun() it gathers nothing
// again but reuses the words and target found at the beginning. finalTranscript() has already
// raised the capture number, so events from the new stream count as current.
E restartCapture(State& state, const Records& records)
{
    if (!state.phase.is<Phase::Listening>() || state.stopRequested)
        return E::none();
    // From here a capture is on its way, so a later stop must go to the capture client again.
    state.restartPending = false;
    return E::run([capture = dependency<CaptureClient>(), locale = records.settings.recognitionLocale(),
                   mic = records.settings.micDeviceUID, bias = state.bias,
                   domain = RecognitionBias::speechDomain(state.target),
                   generation = state.capture](Send<Action> send) {
               auto stream = capture.start(locale, mic, bias, domain, CaptureOwner::dictation());
               forward(std::move(stream), generation, send);
           })
        .cancellable(CancelID::captureRestart, true);
}

// Decides what a recognised final means. In a hands-free dictation that was not stopped it becomes
// a segment and listening goes on; otherwise it is the last piece and cleaning starts.
// captureRestarts is compared before it is raised: with a limit of 2, the first three finals would
// restart capture and the fourth would finish.
E finalTranscript(State& state, const Records& records, const std::string& text)
{
    logLine("final: " + count(text::graphemeCount(text)) + " chars recognized");
    if (!(Feature::isHandsFree(state, records.settings) && !state.stopRequested &&
          state.captureRestarts <= Feature::restartLimit))
        return finish(state, records, text);

    auto& segments = state.handsFreeSegments;
    // A final that equals the previous segment after trimming is taken for a repeat: "yes"
    // followed by " yes" is kept once. A blank final may be stored, but rawTranscript() drops it.
    if (segments.empty() || text::trimmed(segments.back()) != text::trimmed(text))
        segments.push_back(text);
    state.captureRestarts += 1;
    // This stream is done; whatever it still sends (its ended) belongs to no capture now.
    state.capture += 1;
    // Text restarts capture at once and stays visible as the partial.
    if (!text.empty()) {
        state.phase = Feature::Phase::listening(text);
        return E::send(Feature::RestartCapture{});
    }
    // An empty final waits first, so a capture that keeps ending with nothing is not restarted in
    // a tight loop. The flag tells endDictation() that no capture is running to answer a stop.
    state.restartPending = true;
    return timerEffect(Feature::restartDelay, Feature::RestartCapture{}).cancellable(CancelID::captureRestart, true);
}

E captureEvent(State& state, const Records& records, const Feature::CaptureEventReceived& received)
{
    // Drops events of an older capture. This is what keeps a hands-free dictation alive after a
    // final: the final moved the number from 5 to 6, and the Ended that follows it still says 5.
    if (received.capture != state.capture || !state.phase.is<Phase::Listening>())
        return E::none();
    return std::visit(
        overloaded{
            [&](const CaptureEvent::Partial& partial) {
                // A partial replaces the text shown so far; it is not added to it.
                state.phase = Feature::Phase::listening(partial.text);
                // Each partial pushes the silence deadline back, because its timer replaces the
                // running one. Before the first partial only the ceiling can time the dictation
                // out.
                if (Feature::isHandsFree(state, records.settings))
                    return timerEffect(HandsFreeStop::silence, Feature::HandsFreeTimeout{})
                        .cancellable(CancelID::silence, true);
                return E::none();
            },
            [&](const CaptureEvent::Candidates& candidates) {
                state.candidates = candidates.candidates;
                return E::none();
            },
            [&](const CaptureEvent::Final& final) { return finalTranscript(state, records, final.text); },
            [&](const CaptureEvent::Failed& failed) {
                logLine("capture FAILED: " + failed.reason);
                // A failure does not cost the user the segments already recognised: they go on to
                // cleaning, and the failure is only logged.
                if (holdsSegments(state))
                    return finish(state, records, "");
                state.phase = Feature::Phase::failed(failed.reason);
                state.target.reset();
                // The expiry timer also ends the failed phase, since NoticeExpired turns it back
                // to idle.
                return E::merge(
                    {cancelHandsFreeTimers(), soundCueEffect(records, SoundCue::needsAttention), noticeExpiryEffect()});
            },
            [&](const CaptureEvent::Silent&) {
                logLine("silent dictation — nothing said, nothing to report");
                // Earlier hands-free segments still count here, so a silent last round can end in
                // cleaning.
                return finishOrGoIdle(state, records);
            },
            [&](const CaptureEvent::Ended&) { return finishOrGoIdle(state, records); },
        },
        received.event.value);
}

E cleaned(State& state, const std::string& text)
{
    // A result that arrives once the phase has moved on, for example after a new dictation began,
    // is dropped.
    if (!state.phase.is<Phase::Cleaning>())
        return E::none();
    // Decided once: the session's destination when it began, and the app's own window in front.
    const bool intoScratchpad = state.capturingToScratchpad && Feature::targetIsSelf(state);
    state.phase = Feature::Phase::inserting(text, intoScratchpad);

    // Nothing is inserted into another app here. The text reaches the parent through the delegate
    // action, and inserted() shows no clipboard notice for this outcome.
    if (intoScratchpad)
        return E::send(Feature::Inserted{InsertionOutcome::copiedOnly()});
    // Runs under the pipeline id, so starting a new dictation also cancels an insertion still
    // waiting.
    return E::run([insertion = dependency<InsertionClient>(), text,
                   target = state.target](Send<Action> send) { send(Feature::Inserted{insertion.insert(text, target)}); })
        .cancellable(CancelID::pipeline);
}

// Ends the dictation whatever the outcome: the phase returns to idle, the parent gets the text,
// and a notice is added where the user may have to act.
E inserted(State& state, const Records& records, const InsertionOutcome& outcome)
{
    if (!state.phase.is<Phase::Inserting>())
        return E::none();
    // This reference points into the phase and is dead once the phase is reassigned, so text, flag
    // and target are copied out first.
    const auto& inserting = std::get<Phase::Inserting>(state.phase.value);
    std::string text = inserting.text;
    const bool toScratchpad = inserting.intoScratchpad;
    std::optional<TargetApp> target = state.target;
    logLine("inserted via " + description(outcome) + " → " +
            (target && target->bundleID ? *target->bundleID : std::string("?")));
    state.phase = Feature::Phase::idle();
    state.target.reset();

    // Made once and returned on each path below, a blocked insertion included, so the parent
    // receives the text even when no app did.
    E delegate = E::send(Feature::Delegate{Feature::Dictated{std::move(text), std::move(target), outcome, toScratchpad}});
    return std::visit(
        overloaded{
            [&](const InsertionOutcome::Inserted& inserted) {
                // Of the insertion routes only typed keystrokes get a notice, which tells the user
                // how to paste if nothing appeared.
                if (inserted.via != InsertionRoute::typeKeystrokes)
                    return delegate;
                state.notice = typedNotice;
                return E::merge({std::move(delegate), noticeExpiryEffect()});
            },
            [&](const InsertionOutcome::BlockedBySecureInput&) {
                // The advice is built from the current holder of secure input, asked for at this
                // moment.
                auto secureInput = dependency<SecureInputClient>();
                state.notice = secureInput.advice(secureInput.holderName());
                return E::merge(
                    {std::move(delegate), soundCueEffect(records, SoundCue::needsAttention), noticeExpiryEffect()});
            },
            [&](const InsertionOutcome::CopiedOnly&) {
                // For the scratchpad this outcome is the normal one, so neither notice nor warning
                // chime follows.
                if (toScratchpad)
                    return delegate;
                state.notice = clipboardNotice;
                return E::merge(
                    {std::move(delegate), soundCueEffect(records, SoundCue::needsAttention), noticeExpiryEffect()});
            },
        },
        outcome.value);
}

} // namespace

// ---- state ---------------------------------------------------------------------------------

const std::string& DictationFeature::State::ownBundleID()
{
    // Built on first use and kept for the life of the process, so the returned reference stays
    // valid.
    static const std::string identifier(appIdentifier);
    return identifier;
}

bool DictationFeature::isHandsFree(const State& state, const OrvaneSettings& settings)
{
    // The activation mode is read from the settings at each call, so changing it affects a
    // dictation already running, while startedByClick is fixed at the start.
    return HandsFreeStop::isHandsFree(settings.hotkeyBinding.activation == HotkeyActivation::toggle,
                                      state.startedByClick);
}

bool DictationFeature::targetIsSelf(const State& state)
{
    // No target, or one without a bundle id, is never taken for the app itself.
    return state.target && state.target->bundleID && *state.target->bundleID == State::ownBundleID();
}

// ---- reducer -------------------------------------------------------------------------------

Effect<DictationFeature::Action> DictationFeature::reduce(State& state, const Action& action, const Records& records)
{
    return std::visit(
        overloaded{
            [&](const BeginDictation& begin) { return beginDictation(state, records, begin.startedByClick); },
            [&](const HandsFreeTimeout&) {
                // Timeouts take the same route as a stop by the user, through EndDictation. One
                // that arrives after listening has ended is ignored.
                return state.phase.is<Phase::Listening>() ? E::send(EndDictation{}) : E::none();
            },
            [&](const RestartCapture&) { return restartCapture(state, records); },
            [&](const EndDictation&) { return endDictation(state, records); },
            [&](const TapNeedsRestart&) {
                state.notice = tapRestartedNotice;
                return noticeExpiryEffect();
            },
            [&](const TargetCaptured& captured) {
                // Captured once near the start and kept, so the text goes to the app that was in
                // front then, even if the user switches while speaking. Once listening is over a
                // late answer changes nothing.
                if (state.phase.is<Phase::Listening>())
                    state.target = captured.target;
                return E::none();
            },
            [&](const ContextualWordsGathered& gathered) {
                // Kept for two later uses: restarted captures pass the words on again, and
                // finish() builds the cleanup terms from them.
                if (state.phase.is<Phase::Listening>())
                    state.bias = gathered.words;
                return E::none();
            },
            [&](const CaptureStarted& started) {
                // A stop that ran before the start found nothing to stop: ask again now.
                if (state.phase.is<Phase::Listening>() && started.capture == state.capture && state.stopRequested)
                    return stopEffect();
                return E::none();
            },
            [&](const CaptureEventReceived& received) { return captureEvent(state, records, received); },
            [&](const Cleaned& c) { return cleaned(state, c.text); },
            [&](const Inserted& i) { return inserted(state, records, i.outcome); },
            [&](const NoticeExpired&) {
                // The shared timer clears the notice and is also the way out of the failed phase;
                // other phases are left as they are.
                state.notice.reset();
                if (state.phase.is<Phase::Failed>())
                    state.phase = Phase::idle();
                return E::none();
            },
            [&](const Delegate&) { return E::none(); },
        },
        action);
}

// ---- printing ------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const DictationFeature::Phase& phase)
{
    // Prints the dictated text in full, so the output holds what the user said.
    std::visit(overloaded{
                   [&](const Phase::Idle&) { out << "idle"; },
                   [&](const Phase::Listening& p) { out << "listening(\"" << p.partial << "\")"; },
                   [&](const Phase::Cleaning& p) { out << "cleaning(\"" << p.raw << "\")"; },
                   [&](const Phase::Inserting& p) { out << "inserting(\"" << p.text << "\")"; },
                   [&](const Phase::Failed& p) { out << "failed(\"" << p.reason << "\")"; },
               },
               phase.value);
    return out;
}

std::ostream& operator<<(std::ostream& out, const DictationFeature::State& s)
{
    // A missing target prints as "none", one without a bundle id as "(no id)".
    out << "{phase " << s.phase << ", target " << (s.target ? s.target->bundleID.value_or("(no id)") : "none")
        << ", segments [";
    for (std::size_t i = 0; i < s.handsFreeSegments.size(); ++i)
        out << (i ? ", " : "") << '"' << s.handsFreeSegments[i] << '"';
    // Word lists are printed as counts only.
    out << "], stopRequested " << s.stopRequested << ", restarts " << s.captureRestarts << ", capture " << s.capture
        << ", restartPending " << s.restartPending << ", notice " << (s.notice ? '"' + *s.notice + '"' : "none")
        << ", bias " << s.bias.size() << " words, candidates " << s.candidates.words.size() << " words}";
    return out;
}

std::ostream& operator<<(std::ostream& out, const DictationFeature::Action& action)
{
    std::visit(overloaded{
                   [&](const Feature::BeginDictation& a) { out << (a.startedByClick ? "beginDictation(click)" : "beginDictation"); },
                   [&](const Feature::HandsFreeTimeout&) { out << "handsFreeTimeout"; },
                   [&](const Feature::RestartCapture&) { out << "restartCapture"; },
                   [&](const Feature::EndDictation&) { out << "endDictation"; },
                   [&](const Feature::TapNeedsRestart&) { out << "tapNeedsRestart"; },
                   [&](const Feature::TargetCaptured& a) {
                       out << "targetCaptured(" << (a.target ? a.target->bundleID.value_or("(no id)") : "none") << ")";
                   },
                   [&](const Feature::ContextualWordsGathered& a) {
                       out << "contextualWordsGathered(" << a.words.size() << " words)";
                   },
                   [&](const Feature::CaptureStarted& a) { out << "captureStarted(" << a.capture << ")"; },
                   [&](const Feature::CaptureEventReceived& a) {
                       // The capture number is printed so that a dropped event can be matched
                       // against the one in the state.
                       out << "captureEvent(" << description(a.event) << ", capture " << a.capture << ")";
                   },
                   [&](const Feature::Cleaned& a) { out << "cleaned(\"" << a.text << "\")"; },
                   [&](const Feature::Inserted& a) { out << "inserted(" << description(a.outcome) << ")"; },
                   [&](const Feature::NoticeExpired&) { out << "noticeExpired"; },
                   [&](const Feature::Delegate& a) {
                       // std::get throws for an alternative other than Dictated, so a further
                       // delegate action would need its own case here.
                       const auto& dictated = std::get<Feature::Dictated>(a.action);
                       out << "delegate(dictated \"" << dictated.text << "\", " << description(dictated.outcome) << ")";
                   },
               },
               action);
    return out;
}

} // namespace orvane
