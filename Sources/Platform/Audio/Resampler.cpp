/*
 * Converts mono float audio between two fixed rates with libsamplerate, or copies it when the
 * rates are equal. Both paths write into one buffer sized at construction, so each result
 * overwrites the last.
 */
#include "Platform/Audio/Resampler.hpp"

#include <algorithm>
#include <cmath>

#include <samplerate.h>

namespace orvane {

Resampler::Resampler(double inputRate, double outputRate, std::size_t maxInputFrames)
    : inputRate_(inputRate), outputRate_(outputRate), passThrough_(inputRate == outputRate),
      maxInputFrames_(maxInputFrames)
{
    if (inputRate <= 0 || outputRate <= 0) {
        passThrough_ = false;
        return;
    }
    const double ratio = outputRate / inputRate;
    // With 480 frames from 48000 to 24000 Hz this is 240 + 64 = 304 samples.
    output_.resize(static_cast<std::size_t>(std::ceil(maxInputFrames * ratio)) + 64);
    if (passThrough_) return;
    int error = 0;
    state_ = src_new(SRC_SINC_FASTEST, 1, &error);
}

Resampler::~Resampler()
{
    if (state_) src_delete(state_);
}

std::span<const float> Resampler::process(const float* input, std::size_t frames)
{
    frames = std::min(frames, maxInputFrames_);
    if (passThrough_) {
        std::copy(input, input + frames, output_.begin());
        return {output_.data(), frames};
    }
    // An invalid rate or a failed src_new leaves no state and yields empty output.
    if (!state_ || frames == 0) return {};
    SRC_DATA data{};
    data.data_in = input;
    data.input_frames = static_cast<long>(frames);
    data.data_out = output_.data();
    data.output_frames = static_cast<long>(output_.size());
    data.src_ratio = outputRate_ / inputRate_;
    // More input follows, so the filter carries its history into the next call.
    data.end_of_input = 0;
    if (src_process(state_, &data) != 0) return {};
    return {output_.data(), static_cast<std::size_t>(data.output_frames_gen)};
}

} // namespace orvane
