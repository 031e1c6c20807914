#pragma once

// The on-device speech recogniser: a task per capture, fed 16 kHz mono audio while it arrives,
// answering with partial results and, after the end of audio, one final result.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Speech/CaptureLocale.hpp"

namespace orvane {

struct SpeechSegment {
    std::string text;
    double confidence = 0;      // 0 when the recogniser has none
    std::vector<std::string> alternatives;
};

struct SpeechResult {
    bool isFinal = false;
    std::string text;                          // the best transcription
    std::vector<SpeechSegment> segments;       // of the best transcription, final results only
    std::vector<std::string> transcriptions;   // best first, final results only
};

// What a dictation is written into: a terminal or code editor takes commands and instructions to
// coding agents, anything else prose. The recogniser lets its model of coding instructions count
// only as much as the domain calls for, so that it cannot turn prose into commands.
enum class SpeechDomain { prose, coding };

// Called on the recogniser's own thread. A result, an error text, or both (the result first).
using SpeechResultHandler =
    std::function<void(const std::optional<SpeechResult>& result, const std::optional<std::string>& error)>;

class SpeechRecognitionTask {
public:
    virtual ~SpeechRecognitionTask() = default;
    // Audio-thread safe: copies into memory prepared when the task was made; never blocks.
    virtual void append(const float* samples16k, std::size_t count) = 0;
    // No more audio: the final result follows. `audioTaken`, when given, runs once on the recogniser's
    // thread as soon as every sample appended before this call has been decoded, before the final
    // result is made; a busy machine can leave the recogniser seconds behind the microphone. A later
    // call without a callback keeps the earlier one.
    virtual void endAudio(std::function<void()> audioTaken = {}) = 0;
    // Stops recognition; the handler is not called again once this returns (unless it is called
    // from inside the handler, where the current call simply finishes).
    virtual void cancel() = 0;
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    virtual bool isAvailable() = 0;
    // Contextual strings are words and phrases the speaker is likely to say; they bias recognition.
    virtual std::unique_ptr<SpeechRecognitionTask> startTask(const std::vector<std::string>& contextualStrings,
                                                             SpeechDomain domain, SpeechResultHandler handler) = 0;
};

// Whether recognition can run. Linux asks no consent: access is whether a model is installed.
enum class SpeechAccess {
    unknown,       // not checked
    modelMissing,  // no recognition model is installed
    granted,
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual std::vector<CaptureLocale> supportedLocales() = 0;
    // A recogniser for the locale, or nothing when no model serves it.
    virtual std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeIdentifier) = 0;
    virtual std::string defaultLocale() = 0;
    virtual SpeechAccess access() = 0;
};

// Pocketsphinx with the installed models.
std::shared_ptr<SpeechEngine> makeSystemSpeechEngine();

} // namespace orvane
