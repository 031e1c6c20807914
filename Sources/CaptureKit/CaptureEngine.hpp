#pragma once

// The one capture engine of the process: it owns the microphone and the recogniser, opens one
// capture at a time, meters the input, keeps 16 kHz samples on request, ends audio on stop and
// resolves every capture exactly once into its last events.
//
// Threads: callers of the client, the audio thread (tap), the recogniser's thread (results),
// pool tasks (the capture's start, the stop deadline, the idle release). The tap takes no lock.
// Two locks: startLock_
// serialises starts, stops, tear-downs and changes of the audio input; lock_ guards the capture
// state. startLock_ is taken before lock_, never after it, and no stream is yielded to or
// finished, and no recogniser task cancelled, while either is held by the same call.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Base/SpscRing.hpp"
#include "CaptureKit/CaptureAuthorization.hpp"
#include "CaptureKit/CaptureEvent.hpp"
#include "CaptureKit/CaptureOwner.hpp"
#include "CaptureKit/DictationFinalizer.hpp"
#include "Platform/Audio/AudioInput.hpp"
#include "Platform/Speech/SpeechRecognizer.hpp"
#include "Store/Channel.hpp"
#include "Store/Clock.hpp"
#include "Store/WorkerPool.hpp"

namespace orvane {

class Resampler;

class CaptureEngine : public std::enable_shared_from_this<CaptureEngine> {
public:
    static constexpr std::size_t maxContextualStrings = 200;
    static constexpr float speechThreshold = 0.01f;
    static constexpr std::size_t meterStride = 64;
    static constexpr double proSampleRate = 16000;
    static constexpr std::size_t proSampleCap = 1'920'000;   // 120 s at 16 kHz
    static constexpr double captureTimeout = 0.7;
    static constexpr double initialTimeout = 2.0;
    static constexpr double releaseDelay = 3.0;
    static constexpr const char* noSpeechReason = "No speech detected";

    // The capture, its deadlines and the device's release run on workers.
    static std::shared_ptr<CaptureEngine> make(std::shared_ptr<AudioInput> audio, std::shared_ptr<SpeechEngine> speech,
                                               std::shared_ptr<Clock> clock, std::shared_ptr<WorkerPool> workers);

    CaptureAuthorization authorization();
    bool requestAuthorization();
    std::vector<CaptureLocale> supportedLocales();
    std::vector<AudioInputDevice> inputDevices();

    // Opens a capture for its owner; an open one ends first, its stream finished without events. No
    // locale means the user's locale, no device the current one.
    ChannelConsumer<CaptureEvent> start(const std::optional<std::string>& locale,
                                        const std::optional<std::string>& deviceUID,
                                        const std::vector<std::string>& contextualStrings,
                                        CaptureOwner owner = CaptureOwner::dictation(),
                                        SpeechDomain domain = SpeechDomain::prose);
    void setProCapture(bool enabled);
    std::vector<float> takeProSamples();
    float takeInputLevel();
    // Stops the open capture; with an owner, only when that owner opened it.
    void stop(std::optional<CaptureOwner> owner = std::nullopt);

    std::int64_t generation() const;
    std::vector<std::string> contextualStrings() const;

    ~CaptureEngine();

private:
    CaptureEngine(std::shared_ptr<AudioInput> audio, std::shared_ptr<SpeechEngine> speech, std::shared_ptr<Clock> clock,
                  std::shared_ptr<WorkerPool> workers);

    // What a tear-down leaves to dispose of outside the locks.
    struct Leftovers {
        std::unique_ptr<SpeechRecognitionTask> task;
        std::optional<ChannelProducer<CaptureEvent>> stream;
    };

    double uptime() const;
    void runCapture(const std::string& locale, std::int64_t generation);
    void startSpeechRequest(const std::string& locale, std::int64_t generation);
    void handleSpeechResult(std::int64_t generation, const std::optional<SpeechResult>& result,
                            const std::optional<std::string>& error);
    void resolve(const std::optional<DictationOutcome>& outcome, std::string reason, std::int64_t generation);
    void resolveStartFailure(const std::string& reason, std::int64_t generation);
    bool isCurrentLocked(std::int64_t generation) const;
    Leftovers tearDownLocked(bool finishStream);
    void tearDown(bool finishStream, std::optional<std::int64_t> onlyGeneration = std::nullopt);
    static void dispose(Leftovers leftovers);
    void scheduleEngineRelease();
    // The recogniser has decoded every sample up to the stop: the grace period starts now.
    void recognizerCaughtUp(std::int64_t generation);
    void scheduleDeadline(double due, std::int64_t generation);
    void tap(const float* samples, std::size_t frames, double sampleRate);
    static TranscriptCandidates candidates(const SpeechResult& result);

    const std::shared_ptr<AudioInput> audio_;
    const std::shared_ptr<SpeechEngine> speech_;
    const std::shared_ptr<Clock> clock_;
    const std::shared_ptr<WorkerPool> workers_;

    mutable std::mutex lock_;
    std::recursive_mutex startLock_;   // re-entered when finishing a stream runs its termination handler

    // Guarded by lock_.
    std::optional<CancellationToken> engineRelease_;
    DictationFinalizer finalizer_{initialTimeout};
    std::optional<ChannelProducer<CaptureEvent>> continuation_;
    std::int64_t generation_ = 0;
    CaptureOwner owner_;
    std::shared_ptr<SpeechRecognizer> recognizer_;
    std::unique_ptr<SpeechRecognitionTask> task_;
    std::vector<std::string> contextualStrings_;
    SpeechDomain domain_ = SpeechDomain::prose;

    // Written by the tap, which takes no lock: its meters are atomics and the kept 16 kHz samples
    // pass through a ring with the tap as its one producer. proConsumer_ makes the callers that
    // switch and take the samples one consumer.
    std::atomic<bool> proCaptureEnabled_{false};
    std::atomic<bool> sawAudioEnergy_{false};
    std::atomic<std::int64_t> audioBufferCount_{0};
    std::atomic<float> meterPeak_{0};
    SpscRing<float> proSamples_{proSampleCap};
    std::mutex proConsumer_;

    // Set under startLock_ while no audio runs; read by the tap.
    std::unique_ptr<Resampler> resampler_;
    SpeechRecognitionTask* tapTask_ = nullptr;

    std::mutex askedMutex_;
    bool askedOnce_ = false;
};

} // namespace orvane
