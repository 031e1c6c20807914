/*
 * Runs one dictation capture at a time, from microphone to recogniser to a stream of events.
 * start() replaces the open capture and leaves the slow setup to a worker; tap() then feeds audio
 * to the recognition task, whose results come back through handleSpeechResult(). Final results,
 * errors, failed starts and expired deadlines all end in resolve(), which closes the stream and
 * tears down. Every capture has a generation number, and late callbacks carrying an older one are
 * dropped. startLock_ orders starting and stopping, lock_ guards the shared fields; where both are
 * needed, startLock_ is taken first.
 */
#include "CaptureKit/CaptureEngine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Platform/Audio/Resampler.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/WorkerPool.hpp"

namespace orvane {

namespace {

constexpr std::size_t maxTapFrames = 65536;

// The user's locale as a language tag ("en_US.UTF-8" → "en-US"), or nothing for C and POSIX.
std::optional<std::string> userLocale()
{
    // The first variable that is set and not empty decides. LC_ALL=C therefore ends the search
    // with nothing, even when LANG names a language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string tag = value;
        // Cuts the encoding or modifier: "de_DE@euro" becomes "de_DE", then "de-DE" below. Without
        // either sign the whole value stays.
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag == "C" || tag == "POSIX" || tag.empty()) return std::nullopt;
        std::replace(tag.begin(), tag.end(), '_', '-');
        return tag;
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<CaptureEngine> CaptureEngine::make(std::shared_ptr<AudioInput> audio, std::shared_ptr<SpeechEngine> speech,
                                                   std::shared_ptr<Clock> clock, std::shared_ptr<WorkerPool> workers)
{
    return std::shared_ptr<CaptureEngine>(
        new CaptureEngine(std::move(audio), std::move(speech), std::move(clock), std::move(workers)));
}

CaptureEngine::CaptureEngine(std::shared_ptr<AudioInput> audio, std::shared_ptr<SpeechEngine> speech,
                             std::shared_ptr<Clock> clock, std::shared_ptr<WorkerPool> workers)
    : audio_(std::move(audio)), speech_(std::move(speech)), clock_(std::move(clock)), workers_(std::move(workers))
{
}

// By now the weak pointers held by callbacks and queued jobs can no longer be locked, so those
// drop out by themselves. What is left is to stop the audio and cancel the pending device release
// and the recognition task.
CaptureEngine::~CaptureEngine()
{
    audio_->stop();
    std::optional<CancellationToken> release;
    {
        std::lock_guard guard(lock_);
        release = engineRelease_;
    }
    if (release) release->cancel();
    if (task_) task_->cancel();
}

// Seconds on the injected clock. Stop times and deadlines use this scale, and scheduleDeadline()
// converts back from it, so they must not be mixed with another clock.
double CaptureEngine::uptime() const
{
    return std::chrono::duration<double>(clock_->now()).count();
}

CaptureAuthorization CaptureEngine::authorization()
{
    return {CaptureAuthorization::microphoneStatus(audio_->access()),
            CaptureAuthorization::speechStatus(speech_->access())};
}

bool CaptureEngine::requestAuthorization()
{
    // Linux asks for no consent: the answer is whether the facilities work.
    if (audio_->access() != MicrophoneAccess::granted) return false;
    return speech_->access() == SpeechAccess::granted;
}

std::vector<CaptureLocale> CaptureEngine::supportedLocales() { return speech_->supportedLocales(); }

std::vector<AudioInputDevice> CaptureEngine::inputDevices() { return audio_->inputDevices(); }

std::int64_t CaptureEngine::generation() const
{
    std::lock_guard guard(lock_);
    return generation_;
}

std::vector<std::string> CaptureEngine::contextualStrings() const
{
    std::lock_guard guard(lock_);
    return contextualStrings_;
}

// Returns the stream at once; authorization, recogniser and audio are dealt with later on a
// worker, so a failure to start arrives as an event on the stream and not as a return value.
ChannelConsumer<CaptureEvent> CaptureEngine::start(const std::optional<std::string>& locale,
                                                   const std::optional<std::string>& deviceUID,
                                                   const std::vector<std::string>& contextualStrings,
                                                   CaptureOwner owner, SpeechDomain domain)
{
    Leftovers leftovers;
    auto channel = Channel<CaptureEvent>::make();
    std::int64_t generation = 0;
    std::string captureLocale;
    {
        std::lock_guard start(startLock_);
        // Ends the earlier capture before its fields are overwritten. Its task and stream are only
        // collected here and are disposed of at the end.
        leftovers = tearDownLocked(true);
        if (deviceUID) audio_->selectDevice(*deviceUID);   // an unknown uid keeps the current device
        captureLocale = locale.value_or(userLocale().value_or(speech_->defaultLocale()));
        {
            std::lock_guard guard(lock_);
            // Keeps the first maxContextualStrings entries; the min keeps the end iterator inside
            // a shorter list.
            contextualStrings_.assign(contextualStrings.begin(),
                                      contextualStrings.begin() +
                                          static_cast<std::ptrdiff_t>(std::min(contextualStrings.size(), maxContextualStrings)));
            domain_ = domain;
            continuation_ = channel.producer;
            finalizer_ = DictationFinalizer(captureTimeout);
            sawAudioEnergy_.store(false, std::memory_order_relaxed);
            audioBufferCount_.store(0, std::memory_order_relaxed);
            // From here on, callbacks of the earlier capture are stale: if that was 4 and this is
            // 5, a late result carrying 4 is discarded by the comparison with generation_.
            generation = ++generation_;
            owner_ = owner;
        }
        std::weak_ptr<CaptureEngine> weak = weak_from_this();
        // The handler carries its generation, so dropping an old stream can't tear down a newer
        // capture. It passes false because the stream has already ended.
        channel.producer.onTermination([weak, generation](ChannelTermination) {
            if (auto self = weak.lock()) self->tearDown(false, generation);
        });
        workers_->submit([weak, captureLocale, generation] {
            if (auto self = weak.lock()) self->runCapture(captureLocale, generation);
        });
    }
    // Runs after startLock_ is released: ending the old stream may run its termination handler,
    // which takes startLock_ itself.
    dispose(std::move(leftovers));
    return std::move(channel.consumer);
}

// Asks for authorization at most once per engine, and only if the first capture finds a status
// undetermined. The statuses are read again after asking, as the first reading is out of date by
// then.
void CaptureEngine::runCapture(const std::string& locale, std::int64_t generation)
{
    CaptureAuthorization auth = authorization();
    bool ask = false;
    {
        std::lock_guard asked(askedMutex_);
        if (!askedOnce_) {
            askedOnce_ = true;
            ask = auth.microphone == CaptureAuthorization::Status::undetermined ||
                  auth.speech == CaptureAuthorization::Status::undetermined;
        }
    }
    if (ask) {
        requestAuthorization();
        auth = authorization();
    }
    if (auto refusal = captureRefusal(auth)) {
        resolveStartFailure(*refusal, generation);
        return;
    }
    startSpeechRequest(locale, generation);
}

// Runs in two stages: the recogniser is made without startLock_, so a stop or a new start needn't
// wait for it, and then the audio is started under startLock_ after a second look at whether this
// capture is still wanted.
void CaptureEngine::startSpeechRequest(const std::string& locale, std::int64_t generation)
{
    {
        std::lock_guard guard(lock_);
        if (!isCurrentLocked(generation)) return;
    }
    std::shared_ptr<SpeechRecognizer> recognizer = speech_->recognizer(locale);
    // A locale without a recogniser falls back to the engine's default locale; only if that fails
    // too, or the recogniser isn't available, does the capture fail.
    if (!recognizer) recognizer = speech_->recognizer(speech_->defaultLocale());
    std::vector<std::string> contextual;
    SpeechDomain domain = SpeechDomain::prose;
    {
        std::lock_guard guard(lock_);
        recognizer_ = recognizer;
        contextual = contextualStrings_;
        domain = domain_;
    }
    if (!recognizer || !recognizer->isAvailable()) {
        resolveStartFailure("Speech recognition is unavailable", generation);
        return;
    }

    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    std::unique_ptr<SpeechRecognitionTask> stale;
    std::optional<std::string> failure;
    {
        std::lock_guard start(startLock_);
        {
            std::lock_guard guard(lock_);
            // A stop or a newer capture while the recogniser was made: start no audio.
            if (!isCurrentLocked(generation)) return;
        }
        const AudioInputFormat format = audio_->inputFormat();
        if (!format.isUsable()) {
            failure = "No microphone is available \u2014 plug one in, or choose another in Settings under Dictation, "
                      "then try again.";
        } else {
            // Task, resampler and tapTask_ must be in place before audio_->start(), because tap()
            // reads them without a lock as soon as samples arrive. The resampler is made anew for
            // each capture since the input rate can change with the device.
            auto task = recognizer->startTask(contextual, domain, [weak, generation](const auto& result, const auto& error) {
                if (auto self = weak.lock()) self->handleSpeechResult(generation, result, error);
            });
            resampler_ = std::make_unique<Resampler>(format.sampleRate, proSampleRate, maxTapFrames);
            tapTask_ = task.get();
            {
                std::lock_guard guard(lock_);
                task_ = std::move(task);
            }
            auto error = audio_->start([weak](const float* samples, std::size_t frames, double rate) {
                if (auto self = weak.lock()) self->tap(samples, frames, rate);
            });
            if (error) {
                failure = "Audio input failed: " + *error;
                tapTask_ = nullptr;
                resampler_.reset();
                std::lock_guard guard(lock_);
                // Moved out under the lock and cancelled only after both locks are released.
                stale = std::move(task_);
            }
        }
    }
    if (stale) stale->cancel();
    // Must come after startLock_ is released, since resolving ends in tearDown(), which takes it.
    if (failure) resolveStartFailure(*failure, generation);
}

// Called by the audio input for each buffer. It takes no mutex, so it can't be held up by a start
// or stop in progress; meters and flags are atomics, while resampler_ and tapTask_ are changed
// only around a stopped input.
void CaptureEngine::tap(const float* samples, std::size_t frames, double sampleRate)
{
    if (!samples || frames == 0) return;
    float peak = 0;
    // Looks at every meterStride-th sample only, so the peak is an estimate that can miss a spike
    // between two of them.
    for (std::size_t i = 0; i < frames; i += meterStride) peak = std::max(peak, std::fabs(samples[i]));
    audioBufferCount_.fetch_add(1, std::memory_order_relaxed);
    float metered = meterPeak_.load(std::memory_order_relaxed);
    // Raises the stored peak but doesn't lower it: with 0.2 stored, 0.5 replaces it and 0.1 does
    // not. A failed exchange reloads `metered`, so the loop ends once the stored value is at least
    // as high.
    while (peak > metered && !meterPeak_.compare_exchange_weak(metered, peak, std::memory_order_relaxed)) {
    }
    if (peak > speechThreshold) sawAudioEnergy_.store(true, std::memory_order_relaxed);
    // Input below proSampleRate still goes to the recogniser but isn't kept for the pro store. The
    // acquire pairs with the release in setProCapture().
    const bool keep = proCaptureEnabled_.load(std::memory_order_acquire) && sampleRate >= proSampleRate;
    if (!resampler_) return;
    std::span<const float> converted = resampler_->process(samples, frames);
    // A full store keeps the first 120 s and drops the rest.
    if (keep && !converted.empty()) proSamples_.push(converted.data(), converted.size());
    if (tapTask_ && !converted.empty()) tapTask_->append(converted.data(), converted.size());
}

// Handles a final result, a partial one, or an error, and one call may carry both a result and an
// error. Events are sent with lock_ released, so the generation is compared again each time the
// lock is retaken.
void CaptureEngine::handleSpeechResult(std::int64_t generation, const std::optional<SpeechResult>& result,
                                       const std::optional<std::string>& error)
{
    if (result && result->isFinal) {
        std::optional<ChannelProducer<CaptureEvent>> stream;
        {
            std::lock_guard guard(lock_);
            if (generation != generation_) return;
            if (!finalizer_.isResolved()) stream = continuation_;
        }
        // The candidates must go out before resolve(), which sends the final text and closes the
        // stream. If the capture is already resolved, for instance by its deadline, they are
        // skipped.
        if (stream) stream->yield(CaptureEvent::withCandidates(candidates(*result)));
        std::optional<DictationOutcome> outcome;
        {
            std::lock_guard guard(lock_);
            if (generation != generation_) return;
            outcome = finalizer_.receiveFinal(result->text);
        }
        resolve(outcome, noSpeechReason, generation);
    } else if (result) {
        std::optional<ChannelProducer<CaptureEvent>> stream;
        {
            std::lock_guard guard(lock_);
            if (generation != generation_) return;
            finalizer_.receivePartial(result->text);
            stream = continuation_;
        }
        if (stream) stream->yield(CaptureEvent::partial(result->text));
    }
    if (error) {
        std::optional<DictationOutcome> outcome;
        {
            std::lock_guard guard(lock_);
            if (generation != generation_) return;
            outcome = finalizer_.receiveError();
        }
        resolve(outcome, "Recognition failed", generation);
    }
}

TranscriptCandidates CaptureEngine::candidates(const SpeechResult& result)
{
    TranscriptCandidates c;
    for (const auto& segment : result.segments) {
        // A confidence of zero or less is taken as full confidence: 0 becomes 1.0, while 0.4 stays
        // 0.4.
        c.words.push_back({segment.text, segment.confidence > 0 ? segment.confidence : 1.0, segment.alternatives});
    }
    c.hypotheses = result.transcriptions;
    return c;
}

// Ends a capture that never got going by giving the finaliser an empty final text. Should that
// yield no outcome, nothing() stands in, so that resolve() doesn't return early. With no buffers
// counted, resolve() reports a failure with this reason and not silence.
void CaptureEngine::resolveStartFailure(const std::string& reason, std::int64_t generation)
{
    std::optional<DictationOutcome> outcome;
    {
        std::lock_guard guard(lock_);
        // A failure of an older capture's start must not end the one open now.
        if (generation != generation_) return;
        outcome = finalizer_.receiveFinal("");
    }
    resolve(outcome.value_or(DictationOutcome::nothing()), reason, generation);
}

// The one place where a capture's closing events are sent. Whoever takes continuation_ under the
// lock sends them; a later call for the same generation finds it empty and sends none. An empty
// outcome means there is nothing to decide yet.
void CaptureEngine::resolve(const std::optional<DictationOutcome>& outcome, std::string reason, std::int64_t generation)
{
    if (!outcome) return;
    std::optional<ChannelProducer<CaptureEvent>> stream;
    bool sawEnergy = false;
    std::int64_t buffers = 0;
    std::optional<double> stoppedAt;
    {
        std::lock_guard guard(lock_);
        if (generation != generation_) return;
        // Recovers the stop time for the log, which holds only while the deadline is the stop time
        // plus the timeout: a deadline of 12.0 with a timeout of 2.0 gives 10.0.
        if (auto deadline = finalizer_.deadline()) stoppedAt = *deadline - finalizer_.timeout();
        stream = std::move(continuation_);
        // A moved-from optional still counts as filled, so without the reset the capture would go
        // on looking open.
        continuation_.reset();
        sawEnergy = sawAudioEnergy_.load(std::memory_order_relaxed);
        buffers = audioBufferCount_.load(std::memory_order_relaxed);
    }
    // Only the general reason is made more precise; a specific one, such as a failed audio start,
    // is passed on. Buffers without energy mean silence, which is sent as its own event without a
    // reason.
    if (reason == noSpeechReason) {
        if (sawEnergy) reason = "Heard you, but nothing was recognized \u2014 the speech model may still be downloading";
        else if (buffers == 0) reason = "The microphone never delivered audio to this app";
    }
    // Counts, durations and failure reasons only: never the recognised text.
    static const Logger log("capture");
    // "partial": the grace period ran out, or the recogniser failed, before its final result came.
    const char* kind = outcome->kind == DictationOutcome::Kind::nothing      ? (sawEnergy || buffers == 0 ? "failed" : "silent")
                       : outcome->kind == DictationOutcome::Kind::bestEffort ? "partial"
                                                                             : "final";
    std::string afterStop;
    if (stoppedAt) afterStop = ", " + std::to_string(std::lround((uptime() - *stoppedAt) * 1000)) + " ms after the stop";
    log.info(std::string("capture ") + std::to_string(generation) + " resolved " + kind + " after " +
             std::to_string(buffers) + " buffers" + afterStop + (std::string(kind) == "failed" ? ": " + reason : std::string()));
    if (stream) {
        switch (outcome->kind) {
        case DictationOutcome::Kind::finalized:
        case DictationOutcome::Kind::bestEffort: stream->yield(CaptureEvent::final(outcome->text)); break;
        case DictationOutcome::Kind::nothing:
            if (sawEnergy || buffers == 0) stream->yield(CaptureEvent::failed(reason));
            else stream->yield(CaptureEvent::silent());
            break;
        }
        stream->yield(CaptureEvent::ended());
        stream->finish();
    }
    // The stream is already finished, hence false. The generation protects a capture that was
    // started in the meantime.
    tearDown(false, generation);
}

// The caller holds lock_. A deadline is set once a stop has begun its grace period, so a capture
// that is stopping no longer counts as current and gets no new audio.
bool CaptureEngine::isCurrentLocked(std::int64_t generation) const
{
    return generation == generation_ && continuation_ && !finalizer_.deadline() && !finalizer_.isResolved();
}

// The caller holds startLock_ but not lock_, which is taken here. Task and stream are handed back
// so that the caller can end them with both locks free.
CaptureEngine::Leftovers CaptureEngine::tearDownLocked(bool finishStream)
{
    // Audio stops before the two lines below, because tap() uses tapTask_ and resampler_ without a
    // lock.
    audio_->stop();
    tapTask_ = nullptr;
    resampler_.reset();
    Leftovers leftovers;
    {
        std::lock_guard guard(lock_);
        leftovers.task = std::move(task_);
        recognizer_.reset();
        if (finishStream && continuation_) {
            leftovers.stream = std::move(continuation_);
            continuation_.reset();
        }
    }
    scheduleEngineRelease();
    return leftovers;
}

void CaptureEngine::tearDown(bool finishStream, std::optional<std::int64_t> onlyGeneration)
{
    Leftovers leftovers;
    {
        std::lock_guard start(startLock_);
        // The comparison is made under startLock_, which start() also holds while it raises
        // generation_, so no new capture can slip in between the check and the teardown.
        if (onlyGeneration) {
            std::lock_guard guard(lock_);
            if (*onlyGeneration != generation_) return;
        }
        leftovers = tearDownLocked(finishStream);
    }
    dispose(std::move(leftovers));
}

void CaptureEngine::dispose(Leftovers leftovers)
{
    if (leftovers.task) {
        leftovers.task->endAudio();
        leftovers.task->cancel();
    }
    if (leftovers.stream) leftovers.stream->finish();
}

// Begins the end of a capture but doesn't tear it down: task and stream stay so that the final
// result can still come. With an owner given, a capture opened by another owner is left alone;
// without one, any capture is stopped.
void CaptureEngine::stop(std::optional<CaptureOwner> owner)
{
    const double now = uptime();
    std::optional<double> deadline;
    std::int64_t generation = 0;
    bool nothingToWaitFor = false;
    bool waitsForRecognizer = false;
    {
        std::lock_guard start(startLock_);
        SpeechRecognitionTask* task = nullptr;
        {
            std::lock_guard guard(lock_);
            if (owner && *owner != owner_) return;
            finalizer_.stop(now);
            nothingToWaitFor = finalizer_.isResolved() && !finalizer_.deadline();
            deadline = finalizer_.deadline();
            generation = generation_;
            // The raw pointer stays valid below because task_ is replaced or moved out only under
            // startLock_, which is held until the end of this block.
            task = task_.get();
        }
        // Audio stops first so the recogniser receives everything up to the stop.
        audio_->stop();
        tapTask_ = nullptr;
        if (task && deadline && !nothingToWaitFor) {
            // The grace period counts from the moment the recogniser has taken in all the audio, not
            // from the stop: on a busy machine it can be seconds behind, and a deadline counted from
            // the stop would hand out a partial text that lacks the end of the sentence.
            waitsForRecognizer = true;
            std::weak_ptr<CaptureEngine> weak = weak_from_this();
            task->endAudio([weak, generation] {
                if (auto self = weak.lock()) self->recognizerCaughtUp(generation);
            });
        } else if (task) {
            task->endAudio();
        }
    }
    scheduleEngineRelease();
    // When the recogniser is still working through its audio, recognizerCaughtUp() sets the
    // deadline instead. The timer is started here only if there was no task to wait for.
    if (nothingToWaitFor || !deadline || waitsForRecognizer) return;
    scheduleDeadline(*deadline, generation);
}

void CaptureEngine::recognizerCaughtUp(std::int64_t generation)
{
    double due = 0;
    {
        std::lock_guard guard(lock_);
        if (generation != generation_ || finalizer_.isResolved() || !finalizer_.deadline()) return;
        // Takes the later of the two times. With a stop at 10.0 and a timeout of 2.0, the deadline
        // is 12.0; a recogniser that catches up at 13.0 moves the wake-up to 15.0. The finaliser's
        // own deadline stays unchanged.
        due = std::max(*finalizer_.deadline(), uptime() + finalizer_.timeout());
    }
    scheduleDeadline(due, generation);
}

// Waits on a worker without a lock and without keeping the engine alive; the clock is captured
// separately for that reason. A cancelled sleep resolves nothing.
void CaptureEngine::scheduleDeadline(double due, std::int64_t generation)
{
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    auto clock = clock_;
    workers_->submit([weak, clock, due, generation] {
        auto at = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(due));
        if (!clock->sleepUntil(at, currentCancellation())) return;
        auto self = weak.lock();
        if (!self) return;
        std::optional<DictationOutcome> outcome;
        {
            std::lock_guard guard(self->lock_);
            // The finaliser belongs to the newest capture; an older capture's deadline must not
            // resolve it, or that capture's own deadline finds it resolved and its stream never ends.
            if (generation != self->generation_) return;
            outcome = self->finalizer_.checkDeadline(self->uptime());
        }
        self->resolve(outcome, noSpeechReason, generation);
    });
}

// Lets go of the input device after releaseDelay without a newer request; each call cancels the
// countdown before it. Takes lock_, so it must be called with that lock free.
void CaptureEngine::scheduleEngineRelease()
{
    CancellationToken token;
    std::optional<CancellationToken> previous;
    {
        std::lock_guard guard(lock_);
        previous = engineRelease_;
        engineRelease_ = token;
    }
    if (previous) previous->cancel();
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    auto clock = clock_;
    workers_->submit(
        [weak, clock, token] {
            if (!clock->sleep(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(releaseDelay)), token)) return;
            auto self = weak.lock();
            if (!self) return;
            // Keeps a start from slipping in between the check and the release. start() schedules
            // a release too, through tearDownLocked(), so the countdown can run out during a
            // capture.
            std::lock_guard start(self->startLock_);
            // A running capture keeps its input; an idle one lets go of the device.
            if (!self->audio_->isRunning()) self->audio_->releaseIfIdle();
        },
        token);
}

void CaptureEngine::setProCapture(bool enabled)
{
    // Any switch starts a new dictation's store, so samples an earlier dictation left behind
    // (one that failed or was never transcribed) never reach the next one.
    std::lock_guard consumer(proConsumer_);
    proCaptureEnabled_.store(enabled, std::memory_order_release);
    proSamples_.discard();
}

std::vector<float> CaptureEngine::takeProSamples()
{
    // Makes this drain and the discard in setProCapture() take turns; tap() pushes without this
    // lock.
    std::lock_guard consumer(proConsumer_);
    std::vector<float> samples;
    proSamples_.drainInto(samples);
    return samples;
}

// Reading also resets the meter, so the result is the highest peak since the previous call, or 0
// if no audio came. Two readers would take peaks from each other.
float CaptureEngine::takeInputLevel()
{
    return meterPeak_.exchange(0.0f, std::memory_order_relaxed);
}

} // namespace orvane
