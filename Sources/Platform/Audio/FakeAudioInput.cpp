/*
 * Plays the part of a microphone whose devices, format, access and failures are set by the test.
 * Audio moves when the test calls deliver(), which runs the tap on the calling thread. One mutex
 * guards the state and a second is held for as long as the tap runs, which makes start() and
 * stop() wait for a buffer in progress. Where both are needed, the tap mutex is taken first; the
 * reverse order could deadlock.
 */
#include "Platform/Audio/FakeAudioInput.hpp"

namespace orvane {

std::vector<AudioInputDevice> FakeAudioInput::inputDevices()
{
    std::lock_guard lock(mutex_);
    return devices_;
}

MicrophoneAccess FakeAudioInput::access()
{
    std::function<MicrophoneAccess()> hook;
    {
        std::lock_guard lock(mutex_);
        if (!accessHook_) return access_;
        // Copied so that the hook runs without the lock: a slow hook then blocks no other call,
        // and it may itself call methods such as setAccess.
        hook = accessHook_;
    }
    return hook();
}

void FakeAudioInput::setAccessHook(std::function<MicrophoneAccess()> hook)
{
    std::lock_guard lock(mutex_);
    accessHook_ = std::move(hook);
}

bool FakeAudioInput::selectDevice(const std::string& uid)
{
    std::lock_guard lock(mutex_);
    for (const auto& device : devices_) {
        // The uid must match exactly; without a match the earlier choice stays.
        if (device.uid == uid) {
            selected_ = uid;
            return true;
        }
    }
    return false;
}

AudioInputFormat FakeAudioInput::inputFormat()
{
    std::lock_guard lock(mutex_);
    return format_;
}

std::optional<std::string> FakeAudioInput::start(AudioTap tap)
{
    std::lock_guard tapLock(tapMutex_);
    std::lock_guard lock(mutex_);
    // A scripted error leaves the tap, the running flag and the start count untouched.
    if (startError_) return startError_;
    tap_ = std::move(tap);
    running_ = true;
    ++startCount_;
    return std::nullopt;
}

void FakeAudioInput::stop()
{
    // Waits until a deliver() in progress has left the tap. A tap must therefore not call stop()
    // itself, as this mutex is not recursive.
    std::lock_guard tapLock(tapMutex_);
    std::lock_guard lock(mutex_);
    running_ = false;
    tap_ = nullptr;
}

bool FakeAudioInput::isRunning()
{
    std::lock_guard lock(mutex_);
    return running_;
}

void FakeAudioInput::releaseIfIdle()
{
    std::lock_guard lock(mutex_);
    // A running capture keeps the device choice, and the call is not counted as a release.
    if (running_) return;
    selected_.reset();
    ++releaseCount_;
}

bool FakeAudioInput::deliver(const std::vector<float>& samples)
{
    std::lock_guard tapLock(tapMutex_);
    AudioTap tap;
    double rate = 0;
    {
        std::lock_guard lock(mutex_);
        if (!running_) return false;
        // The tap is called on a copy with the state mutex released, so it can query isRunning()
        // or inputFormat(); the tap mutex stays held until it returns.
        tap = tap_;
        rate = format_.sampleRate;
    }
    tap(samples.data(), samples.size(), rate);
    return true;
}

void FakeAudioInput::setDevices(std::vector<AudioInputDevice> devices)
{
    std::lock_guard lock(mutex_);
    devices_ = std::move(devices);
}

void FakeAudioInput::setFormat(AudioInputFormat format)
{
    std::lock_guard lock(mutex_);
    format_ = format;
}

void FakeAudioInput::setAccess(MicrophoneAccess access)
{
    std::lock_guard lock(mutex_);
    access_ = access;
}

void FakeAudioInput::setStartError(std::optional<std::string> error)
{
    std::lock_guard lock(mutex_);
    startError_ = std::move(error);
}

int FakeAudioInput::startCount() const
{
    std::lock_guard lock(mutex_);
    return startCount_;
}

int FakeAudioInput::releaseCount() const
{
    std::lock_guard lock(mutex_);
    return releaseCount_;
}

std::optional<std::string> FakeAudioInput::selectedDevice() const
{
    std::lock_guard lock(mutex_);
    return selected_;
}

} // namespace orvane
