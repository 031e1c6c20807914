/*
 * Computes bar heights from two sine waves and a highlight's position from a repeating fraction,
 * keeping no state between frames.
 */
#include "OrvaneCore/Presentation/LiveMotion.hpp"

#include <algorithm>
#include <cmath>

namespace orvane {

double LiveWaveform::barHeight(std::size_t index, std::size_t count, bool active, double time)
{
    if (!active || count == 0) {
        return stillHeight;
    }
    const double i = static_cast<double>(index);
    const double centre = (static_cast<double>(count) - 1) * 0.5;
    // Tapers the row towards its ends: with 5 bars the middle one keeps 1, the outer ones about
    // 0.63.
    const double envelope = 1 - 0.55 * std::abs(i - centre) / (centre + 1);
    const double fast = (std::sin(7.2 * time + 0.9 * i) + 1) * 0.5;
    const double slow = (std::sin(2.1 * time + 0.45 * i) + 1) * 0.5;
    return envelope * (0.65 * fast + 0.35 * slow) * 20 + stillHeight;
}

double LiveWaveform::rowWidth(std::size_t count)
{
    if (count == 0) {
        return 0;
    }
    return static_cast<double>(count) * barWidth + static_cast<double>(count - 1) * barSpacing;
}

double ShimmeringText::progress(double time)
{
    double p = std::fmod(time, period);
    if (p < 0) {
        p += period; // times before the reference date still sweep forwards
    }
    return p / period;
}

ShimmeringText::Band ShimmeringText::band(double time, double textWidth)
{
    // The offset runs from -120 up to the text's width: for 100 points, halfway through it is -10,
    // and the band is 60 wide.
    return {progress(time) * (textWidth + lead) - lead, std::max(0.35 * textWidth, 60.0)};
}

} // namespace orvane
