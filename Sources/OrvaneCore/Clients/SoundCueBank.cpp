#include "OrvaneCore/Clients/SoundCueBank.hpp"

#include "OrvaneCore/Clients/DictationTones.hpp"

namespace orvane {

SoundCueBank::SoundCueBank(std::shared_ptr<AudioOutput> output) : output_(std::move(output)) {}

const std::vector<float>* SoundCueBank::bufferFor(SoundCue cue, const AudioOutputFormat& format)
{
    if (!format.isUsable()) return nullptr;
    if (format != format_) {
        // The output changed under us: chimes made for the old format would play at the wrong pitch.
        buffers_.clear();
        format_ = format;
    }
    if (auto found = buffers_.find(cue); found != buffers_.end()) return &found->second;
    const auto mono = DictationTones::samples(cue, format.sampleRate);
    if (mono.empty()) return nullptr;
    const auto channels = static_cast<std::size_t>(format.channels);
    std::vector<float> frames(mono.size() * channels);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        for (std::size_t c = 0; c < channels; ++c) frames[i * channels + c] = mono[i];
    }
    return &buffers_.emplace(cue, std::move(frames)).first->second;
}

const std::vector<float>* SoundCueBank::buffer(SoundCue cue) { return bufferFor(cue, output_->prepare()); }

void SoundCueBank::play(SoundCue cue)
{
    // prepare() rebuilds a dead stream first, so a chime never starts on one.
    if (const auto* frames = buffer(cue)) output_->play(*frames);
}

} // namespace orvane
