#pragma once

// Sample-rate conversion of mono float audio. Memory is prepared in the constructor so that
// process() can run on the audio thread.

#include <cstddef>
#include <span>
#include <vector>

struct SRC_STATE_tag;

namespace orvane {

class Resampler {
public:
    // maxInputFrames: the largest buffer process() accepts in one call; longer ones are cut.
    Resampler(double inputRate, double outputRate, std::size_t maxInputFrames);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    bool isValid() const { return state_ != nullptr || passThrough_; }
    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }

    // The converted samples, valid until the next call.
    std::span<const float> process(const float* input, std::size_t frames);

private:
    double inputRate_;
    double outputRate_;
    bool passThrough_;
    std::size_t maxInputFrames_;
    SRC_STATE_tag* state_ = nullptr;
    std::vector<float> output_;
};

} // namespace orvane
