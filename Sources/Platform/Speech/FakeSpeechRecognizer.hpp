#pragma once

// A scripted recogniser for tests: tasks record what they receive, and the test answers through
// their handlers from a thread of its own.

#include <map>
#include <mutex>

#include "Platform/Speech/SpeechRecognizer.hpp"

namespace orvane {

class FakeSpeechTask;

struct FakeSpeechTaskRecord {
    std::vector<std::string> contextualStrings;
    SpeechDomain domain = SpeechDomain::prose;
    SpeechResultHandler handler;
    std::size_t samples = 0;
    bool ended = false;
    bool cancelled = false;
    std::function<void()> audioTaken;   // held while the engine is behind (see setBehind)
};

class FakeSpeechEngine : public SpeechEngine, public std::enable_shared_from_this<FakeSpeechEngine> {
public:
    std::vector<CaptureLocale> supportedLocales() override;
    std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeIdentifier) override;
    std::string defaultLocale() override { return "en-US"; }
    SpeechAccess access() override;

    void setLocales(std::vector<CaptureLocale> locales);
    void setAvailable(bool available);
    void setAccess(SpeechAccess access);
    // A recogniser that is behind the microphone: the end of audio is taken only when the test says
    // so (takeAudio). Otherwise every task takes its audio at once.
    void setBehind(bool behind);
    // The task has decoded everything appended before its end of audio; false when nothing waited.
    bool takeAudio(std::size_t index);

    // Tasks in the order they were started.
    std::size_t taskCount() const;
    FakeSpeechTaskRecord task(std::size_t index) const;
    // Answers through a task's handler as the recogniser would, unless that task was cancelled.
    void send(std::size_t index, const std::optional<SpeechResult>& result,
              const std::optional<std::string>& error = std::nullopt);

    // Used by the fake's tasks and recognisers.
    std::size_t addTask(std::vector<std::string> contextualStrings, SpeechDomain domain, SpeechResultHandler handler);
    bool available() const;

private:
    mutable std::mutex mutex_;
    std::mutex sendMutex_;      // held while a handler runs, so cancel() waits for it
    std::vector<CaptureLocale> locales_{{"en-US", true}};
    bool available_ = true;
    SpeechAccess access_ = SpeechAccess::granted;
    bool behind_ = false;
    std::vector<FakeSpeechTaskRecord> tasks_;
    friend class FakeSpeechTask;
};

} // namespace orvane
