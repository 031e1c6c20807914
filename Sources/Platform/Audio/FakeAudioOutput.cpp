/*
 * Imitates a playback stream that must be prepared before it plays, and keeps a copy of each
 * accepted sound.
 */
#include "Platform/Audio/FakeAudioOutput.hpp"

namespace orvane {

AudioOutputFormat FakeAudioOutput::prepare()
{
    std::lock_guard guard(mutex_);
    ++prepares_;
    // Builds only when no stream lives and the format is usable, so two calls in a row count as
    // two prepares but one stream.
    if (!alive_ && format_.isUsable()) {
        alive_ = true;
        ++streams_;
    }
    return alive_ ? format_ : AudioOutputFormat{};
}

bool FakeAudioOutput::play(const std::vector<float>& interleaved)
{
    std::lock_guard guard(mutex_);
    // A rejected sound is not recorded.
    if (!alive_) return false;
    played_.push_back(interleaved);
    return true;
}

void FakeAudioOutput::setFormat(AudioOutputFormat format)
{
    std::lock_guard guard(mutex_);
    format_ = format;
}

void FakeAudioOutput::killStream()
{
    std::lock_guard guard(mutex_);
    alive_ = false;
}

int FakeAudioOutput::prepareCount() const
{
    std::lock_guard guard(mutex_);
    return prepares_;
}

int FakeAudioOutput::streamsBuilt() const
{
    std::lock_guard guard(mutex_);
    return streams_;
}

std::vector<std::vector<float>> FakeAudioOutput::played() const
{
    std::lock_guard guard(mutex_);
    return played_;
}

} // namespace orvane
