/*
 * Synthesises a chime by adding two enveloped notes into one zeroed buffer, the second starting
 * before the first has ended. A cue only chooses the direction or the two frequencies; timing and
 * loudness are shared by all cues.
 */
#include "OrvaneCore/Clients/DictationTones.hpp"

#include <cmath>
#include <cstdint>

namespace orvane {

namespace {

constexpr double twoPi = 6.283185307179586;

// A linear attack over the first 8 % of the note, then a decaying fall to silence.
double envelope(double p)
{
    if (p <= 0 || p >= 1)
        return 0;
    if (p < 0.08)
        return p / 0.08;
    // Here q runs from 0 to 1 over the rest of the note. The factor 1 - q brings the end to
    // exactly zero, where the exponential alone would stop near 0.011 and could click. Halfway, at
    // q = 0.5, the level is about 0.053.
    double q = (p - 0.08) / 0.92;
    return (1 - q) * std::exp(-4.5 * q);
}

void addNote(std::vector<float>& out, double frequency, std::int64_t offset, std::int64_t noteLength, double rate)
{
    const double w = frequency * twoPi;
    const auto length = static_cast<std::int64_t>(out.size());
    for (std::int64_t i = 0; i < noteLength; ++i) {
        const std::int64_t k = offset + i;
        if (k >= length)
            break;
        const double p = static_cast<double>(i) / static_cast<double>(noteLength);
        const double t = static_cast<double>(i) / rate;
        // The fundamental with a faint octave above it.
        const double v = (std::sin(t * (w * 2)) * 0.18 + std::sin(w * t)) * envelope(p);
        // Added, not assigned, because both notes share the samples of the overlap. Each note
        // stays below 1.18 × 0.16, about 0.19, so two together stay below 0.38 and within the
        // range of -1 to 1.
        out[static_cast<std::size_t>(k)] += static_cast<float>(v) * DictationTones::amplitude;
    }
}

} // namespace

std::vector<float> DictationTones::samples(bool rising, double sampleRate, std::optional<double> from,
                                           std::optional<double> to)
{
    const double f1 = from.value_or(rising ? low : high);
    const double f2 = to.value_or(rising ? high : low);

    auto frames = static_cast<std::int64_t>(duration * sampleRate);
    // Keeps at least one sample however low the rate. At 48000 Hz there are 6000 frames and each
    // note takes 3600, so the notes overlap by about 1200.
    if (frames < 2)
        frames = 1;
    const auto noteLength = static_cast<std::int64_t>(noteDuration * sampleRate);
    // Evaluated in double precision on purpose: 0.075 - 0.025 is just under 0.05.
    const auto secondOffset = static_cast<std::int64_t>((noteDuration - overlap) * sampleRate);

    std::vector<float> out(static_cast<std::size_t>(frames), 0.0f);
    if (noteLength == 0)
        return out;
    addNote(out, f1, 0, noteLength, sampleRate);
    addNote(out, f2, secondOffset, noteLength, sampleRate);
    return out;
}

std::vector<float> DictationTones::samples(SoundCue cue, double sampleRate)
{
    switch (cue) {
    case SoundCue::listeningBegan: return samples(true, sampleRate);
    case SoundCue::listeningEnded: return samples(false, sampleRate);
    // Both frequencies are given, so the direction flag has no effect here: 880 Hz, then 440 Hz.
    case SoundCue::needsAttention: return samples(false, sampleRate, 880.0, 440.0);
    }
    return samples(false, sampleRate);
}

} // namespace orvane
