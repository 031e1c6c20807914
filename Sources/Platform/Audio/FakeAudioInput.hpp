#pragma once

// A scripted microphone for tests: the test sets the devices and the format, and delivers buffers
// to the tap from a thread of its own with deliver().

#include <mutex>
#include <vector>

#include "Platform/Audio/AudioInput.hpp"

namespace orvane {

class FakeAudioInput : public AudioInput {
public:
    std::vector<AudioInputDevice> inputDevices() override;
    MicrophoneAccess access() override;
    bool selectDevice(const std::string& uid) override;
    AudioInputFormat inputFormat() override;
    std::optional<std::string> start(AudioTap tap) override;
    void stop() override;
    bool isRunning() override;
    void releaseIfIdle() override;

    // Delivers one buffer to the tap when running; false when it was not running.
    bool deliver(const std::vector<float>& samples);

    void setDevices(std::vector<AudioInputDevice> devices);
    void setFormat(AudioInputFormat format);
    void setAccess(MicrophoneAccess access);
    // Answers access() instead of the set value, e.g. to make the check slow or change over time.
    void setAccessHook(std::function<MicrophoneAccess()> hook);
    void setStartError(std::optional<std::string> error);

    int startCount() const;
    int releaseCount() const;   // how often an idle connection was dropped
    std::optional<std::string> selectedDevice() const;

private:
    mutable std::mutex mutex_;
    std::mutex tapMutex_;       // held while the tap runs, so stop() waits for it like the real thing
    std::vector<AudioInputDevice> devices_;
    AudioInputFormat format_{48000, 1};
    MicrophoneAccess access_ = MicrophoneAccess::granted;
    std::function<MicrophoneAccess()> accessHook_;
    std::optional<std::string> startError_;
    std::optional<std::string> selected_;
    AudioTap tap_;
    bool running_ = false;
    int startCount_ = 0;
    int releaseCount_ = 0;
};

} // namespace orvane
