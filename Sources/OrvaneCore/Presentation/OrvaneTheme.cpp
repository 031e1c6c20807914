/*
 * Works out the looks of key chips, buttons and section tabs, the page column's widths, and the
 * spring curve for animated changes. Each function depends only on its arguments and the theme
 * constants. A spring's progress can be passed to keyChipLook as lit, which blends the unlit and
 * lit looks.
 */
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

KeyChipLook keyChipLook(double size, double lit)
{
    // An underdamped spring overshoots 1; the clamp keeps mix from running past the end colours.
    const double t = std::clamp(lit, 0.0, 1.0);
    const Rgba accent = OrvaneBrand::accent;
    KeyChipLook look;
    look.font = {size, FontWeight::medium, FontDesign::rounded};
    look.horizontalPadding = 0.5 * size;
    look.verticalPadding = 0.22 * size;
    look.cornerRadius = 0.35 * size;
    look.fill = mix(accent.withAlpha(0.18), accent, t);
    look.border = mix(accent.withAlpha(0.35), accent, t);
    look.borderWidth = 1 + t;
    look.text = mix(accent, OrvaneTheme::white, t);
    look.glow = accent.withAlpha(0.7 * t);
    look.glowRadius = 0.7 * size;
    return look;
}

// A disabled button takes its label and a faint fill from the secondary colour: on dark, 0.55 *
// 0.18 gives an alpha of about 0.1.
ButtonLook solidButtonLook(bool enabled, bool pressed, ColorScheme scheme, ButtonSize size)
{
    ButtonLook look;
    const bool large = size == ButtonSize::large;
    look.font = {large ? 14.0 : 13.0, FontWeight::medium};
    look.horizontalPadding = large ? 22 : 18;
    look.verticalPadding = large ? 11 : 9;
    look.cornerRadius = large ? 9 : OrvaneTheme::buttonRadius;
    look.label = enabled ? OrvaneTheme::white : OrvaneTheme::secondary(scheme);
    const Rgba secondary = OrvaneTheme::secondary(scheme);
    const Rgba fill = enabled ? OrvaneBrand::accent : secondary.withAlpha(secondary.alpha * 0.18);
    // Pressing dims the background only, never the label.
    look.fill = pressed ? fill.withAlpha(fill.alpha * 0.82) : fill;
    return look;
}

// Leaves cornerRadius at the struct's default, buttonRadius.
ButtonLook lightButtonLook(bool pressed)
{
    ButtonLook look;
    look.font = {13, FontWeight::medium};
    look.horizontalPadding = 16;
    look.verticalPadding = 8;
    look.label = OrvaneTheme::heroStart;
    look.fill = OrvaneTheme::white.withAlpha(pressed ? 0.82 : 0.94);
    return look;
}

SectionTabLook sectionTabLook(bool selected, ColorScheme scheme)
{
    return {{15, selected ? FontWeight::medium : FontWeight::regular},
            selected ? OrvaneTheme::primary(scheme) : OrvaneTheme::secondary(scheme),
            selected ? OrvaneTheme::primary(scheme) : OrvaneTheme::clear};
}

double SectionPageMetrics::columnWidth(double pageWidth)
{
    return std::clamp(pageWidth, 0.0, maxColumnWidth);
}

// A 1000 point page gives 900 - 64 = 836; one narrower than its padding gives 0, not a negative
// width.
double SectionPageMetrics::contentWidth(double pageWidth)
{
    return std::max(0.0, columnWidth(pageWidth) - 2 * padding);
}

// Solves a damped spring released at rest. response must be above zero, as it divides.
double springProgress(double seconds, double response, double dampingFraction)
{
    if (seconds <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    // Needs its own formula, because damped would be 0 here and the general one divides by it.
    if (zeta >= 1) // critically damped
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * seconds);
    return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

// The result grows in proportion to response: 1 second with a damping of 0.5 settles after about
// 2.34 seconds.
double springSettleTime(double response, double dampingFraction)
{
    // The envelope e^(−ζωt)·(1 + ζω/ωd) bounds the error; solve it for 0.1 %.
    const double omega = 2 * std::numbers::pi / response;
    // Both limits keep the divisors below away from zero: damped at a damping of 1, zeta * omega
    // at 0.
    const double zeta = std::clamp(dampingFraction, 0.05, 0.999);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double envelope = 1 + zeta * omega / damped;
    return std::log(envelope / 0.001) / (zeta * omega);
}

} // namespace orvane
