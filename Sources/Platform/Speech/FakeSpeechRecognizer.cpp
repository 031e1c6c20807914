/*
 * Stands in for a speech recogniser by keeping a record of each task in the engine, which the
 * tasks reach by index. Audio calls flow from a task into its record, and results flow back when
 * send calls the handler stored there. One mutex guards the engine's settings and records, and a
 * second is held while a handler runs. Where both are needed, the send mutex is taken first.
 */
#include "Platform/Speech/FakeSpeechRecognizer.hpp"


namespace orvane {

namespace {
// Per thread, so only a cancel made from within a handler skips the wait; a cancel on another
// thread still sees false and blocks.
thread_local bool insideHandler = false;
}

class FakeSpeechTask : public SpeechRecognitionTask {
public:
    FakeSpeechTask(std::shared_ptr<FakeSpeechEngine> engine, std::size_t index) : engine_(std::move(engine)), index_(index) {}

    // Only the count is kept: appends of 160 and 80 leave samples at 240.
    void append(const float*, std::size_t count) override
    {
        std::lock_guard lock(engine_->mutex_);
        engine_->tasks_[index_].samples += count;
    }
    void endAudio(std::function<void()> audioTaken) override
    {
        {
            std::lock_guard lock(engine_->mutex_);
            auto& task = engine_->tasks_[index_];
            task.ended = true;
            if (!audioTaken) return;
            // While behind, the callback is parked in the record for takeAudio. Otherwise it runs
            // below, after the lock is released, so it can call back into the engine.
            if (engine_->behind_) {
                task.audioTaken = std::move(audioTaken);
                return;
            }
        }
        audioTaken();
    }
    void cancel() override
    {
        // This thread already holds the send mutex through send, and locking it again would
        // deadlock.
        if (insideHandler) {
            std::lock_guard lock(engine_->mutex_);
            engine_->tasks_[index_].cancelled = true;
            return;
        }
        // Waits for a running handler to finish. Once this returns, send finds the task cancelled
        // and doesn't call its handler.
        std::lock_guard sendLock(engine_->sendMutex_);
        std::lock_guard lock(engine_->mutex_);
        engine_->tasks_[index_].cancelled = true;
    }

private:
    std::shared_ptr<FakeSpeechEngine> engine_;
    std::size_t index_;
};

class FakeRecognizer : public SpeechRecognizer {
public:
    explicit FakeRecognizer(std::shared_ptr<FakeSpeechEngine> engine) : engine_(std::move(engine)) {}
    bool isAvailable() override { return engine_->available(); }
    std::unique_ptr<SpeechRecognitionTask> startTask(const std::vector<std::string>& contextualStrings, SpeechDomain domain,
                                                     SpeechResultHandler handler) override
    {
        std::size_t index = engine_->addTask(contextualStrings, domain, std::move(handler));
        return std::make_unique<FakeSpeechTask>(engine_, index);
    }

private:
    std::shared_ptr<FakeSpeechEngine> engine_;
};

std::vector<CaptureLocale> FakeSpeechEngine::supportedLocales()
{
    std::lock_guard lock(mutex_);
    return locales_;
}

std::shared_ptr<SpeechRecognizer> FakeSpeechEngine::recognizer(const std::string& localeIdentifier)
{
    std::lock_guard lock(mutex_);
    for (const auto& locale : locales_) {
        // shared_from_this needs the engine to be owned by a shared_ptr already.
        if (locale.identifier == localeIdentifier) return std::make_shared<FakeRecognizer>(shared_from_this());
    }
    return nullptr;
}

SpeechAccess FakeSpeechEngine::access()
{
    std::lock_guard lock(mutex_);
    return access_;
}

void FakeSpeechEngine::setLocales(std::vector<CaptureLocale> locales)
{
    std::lock_guard lock(mutex_);
    locales_ = std::move(locales);
}

void FakeSpeechEngine::setAvailable(bool available)
{
    std::lock_guard lock(mutex_);
    available_ = available;
}

void FakeSpeechEngine::setAccess(SpeechAccess access)
{
    std::lock_guard lock(mutex_);
    access_ = access;
}

void FakeSpeechEngine::setBehind(bool behind)
{
    std::lock_guard lock(mutex_);
    behind_ = behind;
}

bool FakeSpeechEngine::takeAudio(std::size_t index)
{
    std::function<void()> taken;
    {
        std::lock_guard lock(mutex_);
        taken = std::move(tasks_.at(index).audioTaken);
        // A moved-from std::function has an unspecified state, so it is cleared to make a second
        // call return false.
        tasks_.at(index).audioTaken = nullptr;
    }
    if (!taken) return false;
    taken();
    return true;
}

bool FakeSpeechEngine::available() const
{
    std::lock_guard lock(mutex_);
    return available_;
}

std::size_t FakeSpeechEngine::taskCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

FakeSpeechTaskRecord FakeSpeechEngine::task(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    return tasks_.at(index);
}

void FakeSpeechEngine::send(std::size_t index, const std::optional<SpeechResult>& result,
                            const std::optional<std::string>& error)
{
    std::lock_guard sendLock(sendMutex_);
    SpeechResultHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.at(index).cancelled) return;
        // Copied so that the handler runs without the state mutex and can append audio or start
        // tasks.
        handler = tasks_.at(index).handler;
    }
    insideHandler = true;
    handler(result, error);
    insideHandler = false;
}

std::size_t FakeSpeechEngine::addTask(std::vector<std::string> contextualStrings, SpeechDomain domain, SpeechResultHandler handler)
{
    std::lock_guard lock(mutex_);
    tasks_.push_back({std::move(contextualStrings), domain, std::move(handler), 0, false, false, {}});
    // Records are never removed, so an index stays valid while the vector grows.
    return tasks_.size() - 1;
}

} // namespace orvane
