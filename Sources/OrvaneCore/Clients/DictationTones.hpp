#pragma once

// The short two-note chimes of the sound cues, synthesised as mono float samples.

#include "OrvaneCore/Clients/SoundCueClient.hpp"

#include <optional>
#include <vector>

namespace orvane {

struct DictationTones {
    DictationTones() = delete;

    static constexpr double low = 880.0;
    static constexpr double high = 1318.51;
    static constexpr double noteDuration = 0.075;
    static constexpr double overlap = 0.025;
    static constexpr float amplitude = 0.16f;
    static constexpr double duration = 0.125;

    // Rising: low then high; falling: high then low, unless the notes are given.
    // The rate must be positive and finite.
    static std::vector<float> samples(bool rising, double sampleRate, std::optional<double> from = std::nullopt,
                                      std::optional<double> to = std::nullopt);
    static std::vector<float> samples(SoundCue cue, double sampleRate);
};

} // namespace orvane
