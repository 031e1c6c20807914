/*
 * Turns a colour scheme and a control's state (on, enabled, pressed, hovered, focused) into plain
 * colours and sizes. Nothing is stored between calls, so equal arguments give equal looks. The
 * control functions draw on the theme and brand colours, on small helpers for tinting and fading,
 * and in several cases on the palette built here for field and disabled-text colours. Apart from
 * the colours, one function works out where a scroll handle lies, and another measures the
 * contrast between two colours.
 */
#include "OrvaneCore/Presentation/ControlLooks.hpp"

#include "OrvaneCore/Presentation/WindowChrome.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::ControlLooks {

namespace {

bool isDark(ColorScheme scheme) { return scheme == ColorScheme::dark; }

// Black in the light scheme, white in the dark one, at an opacity: lines and tints that read on either.
Rgba ink(ColorScheme scheme, double alpha)
{
    return (isDark(scheme) ? OrvaneTheme::white : OrvaneTheme::black).withAlpha(alpha);
}

// The edge of a control that holds a value (a check box, a field, a switch's track), 3:1 on the card.
Rgba controlEdge(ColorScheme scheme) { return ink(scheme, isDark(scheme) ? 0.36 : 0.44); }

// Scales the colour's own opacity instead of setting a fixed one, so a translucent edge stays in
// proportion (0.44 becomes 0.198) and a clear colour stays clear.
Rgba faded(const Rgba& c, bool enabled) { return enabled ? c : c.withAlpha(c.alpha * 0.45); }

// Undoes the sRGB transfer curve for one channel in 0 to 1: linear near black, a power curve
// above. For example 0.5 gives about 0.214. Luminance has to be summed from these linear values,
// not from the stored ones.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white gives 1 and black 0. Opacity is ignored here, which is why
// contrast() composites the text before measuring it.
double luminance(const Rgba& c)
{
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}

} // namespace

Palette palette(ColorScheme scheme)
{
    // Kept in a local because disabledText is derived from it: 60% of whatever opacity the
    // secondary colour already has, so it stays fainter than secondary text in either scheme.
    const Rgba secondary = OrvaneTheme::secondary(scheme);
    return {
        .window = WindowChrome::background(isDark(scheme)),
        .surface = OrvaneTheme::cardFill(scheme),
        .field = isDark(scheme) ? OrvaneTheme::insetFill(scheme) : OrvaneTheme::white,
        .text = OrvaneTheme::primary(scheme),
        .secondaryText = secondary,
        .tertiaryText = OrvaneTheme::tertiary(scheme),
        .disabledText = secondary.withAlpha(secondary.alpha * 0.6),
        .accent = OrvaneBrand::accent,
        .onAccent = OrvaneTheme::white,
        .selection = OrvaneBrand::accent.withAlpha(0.35),
        .separator = ink(scheme, isDark(scheme) ? 0.22 : 0.2),
    };
}

Segmented segmented(bool bordered, ColorScheme scheme)
{
    if (bordered)
        return {OrvaneTheme::insetFill(scheme), isDark(scheme) ? Rgba{0.227, 0.255, 0.337, 1} : OrvaneTheme::white,
                OrvaneTheme::cardStroke(scheme)};
    // The plain track is a tint of the card it sits on; the chosen segment is raised above it.
    const Rgba card = OrvaneTheme::cardFill(scheme);
    // Both plain tracks are flattened onto the card with composite(), so the returned track is
    // opaque and does not depend on what is painted beneath it.
    if (isDark(scheme))
        return {composite(ink(scheme, 0.1), card), Rgba{0.275, 0.306, 0.392, 1}, OrvaneTheme::clear};
    return {composite(ink(scheme, 0.1), card), OrvaneTheme::white, OrvaneTheme::clear};
}

Rgba sidebarFill(ColorScheme scheme) { return OrvaneTheme::insetFill(scheme); }

SidebarRow sidebarRow(bool selected, ColorScheme scheme)
{
    // An unchosen row gets a clear fill and mark, so the sidebar shows through; its text and
    // symbol share the secondary colour.
    if (!selected)
        return {OrvaneTheme::clear, OrvaneTheme::clear, OrvaneTheme::secondary(scheme), OrvaneTheme::secondary(scheme)};
    // The accent, darkened in the light scheme so it stands 3:1 on the pale sidebar.
    const Rgba mark = isDark(scheme) ? OrvaneBrand::accent : mix(OrvaneBrand::accent, OrvaneTheme::black, 0.3);
    return {OrvaneTheme::cardFill(scheme), mark, OrvaneTheme::primary(scheme), mark};
}

Rgba sheetBorder(ColorScheme scheme) { return isDark(scheme) ? ink(scheme, 0.32) : ink(scheme, 0.1); }

Toggle checkBox(bool on, bool enabled, bool pressed, ColorScheme scheme)
{
    // Colours are first picked as if the box were enabled and faded together at the end. The
    // border of a ticked box is copied from the unfaded fill, so each colour is faded exactly
    // once; fading before the copy would dim that border twice.
    Toggle look;
    if (on) {
        look.fill = pressed ? mix(OrvaneBrand::accent, OrvaneTheme::black, 0.12) : OrvaneBrand::accent;
        look.border = look.fill;
        look.mark = OrvaneTheme::white;
    } else {
        const Rgba field = palette(scheme).field;
        look.fill = pressed ? mix(field, OrvaneTheme::primary(scheme), 0.1) : field;
        look.border = controlEdge(scheme);
        look.mark = OrvaneTheme::clear;
    }
    look.borderWidth = 1;
    look.fill = faded(look.fill, enabled);
    look.border = faded(look.border, enabled);
    look.mark = faded(look.mark, enabled);
    return look;
}

Toggle switchTrack(bool on, bool enabled, ColorScheme scheme)
{
    // An off switch fills its whole track with the colour other controls use for their edge. The
    // border is clear and its width stays at the default 0, so the track's shape comes from the
    // fill alone.
    Toggle look;
    look.fill = faded(on ? OrvaneBrand::accent : controlEdge(scheme), enabled);
    look.border = OrvaneTheme::clear;
    look.mark = faded(OrvaneTheme::white, enabled);
    return look;
}

Button button(ButtonRole role, bool enabled, bool pressed, bool hovered, ColorScheme scheme)
{
    Button look;
    const Rgba text = OrvaneTheme::primary(scheme);
    if (role == ButtonRole::prominent) {
        // A disabled prominent button gives up the accent for a faint tint of the secondary
        // colour, and returns before the pressed state is looked at.
        if (!enabled) {
            const Rgba secondary = OrvaneTheme::secondary(scheme);
            return {secondary.withAlpha(secondary.alpha * 0.18), OrvaneTheme::clear, secondary};
        }
        // Pressing dims the fill only, as the kit's solid button does.
        return {OrvaneBrand::accent.withAlpha(pressed ? 0.82 : 1), OrvaneTheme::clear, OrvaneTheme::white};
    }
    const Rgba rest = isDark(scheme) ? Rgba{0.165, 0.188, 0.259, 1} : OrvaneTheme::white;
    // Pressed wins over hovered, since the pointer is normally over a button while it is held
    // down: the tint toward the text colour is 0.1, not 0.04.
    look.fill = mix(rest, text, pressed ? 0.1 : hovered ? 0.04 : 0);
    look.border = ink(scheme, isDark(scheme) ? 0.12 : 0.16);
    if (role == ButtonRole::destructive)
        look.label = isDark(scheme) ? Rgba{1.0, 0.5, 0.47, 1} : Rgba{0.8, 0.15, 0.12, 1};
    else
        look.label = text;
    // Has to follow the role's label colour, because it replaces it: a disabled destructive button
    // loses its red and reads like any other disabled one.
    if (!enabled) {
        look.label = palette(scheme).disabledText;
        look.fill = look.fill.withAlpha(0.6);
    }
    return look;
}

Field field(bool focused, bool enabled, ColorScheme scheme)
{
    Field look;
    look.fill = palette(scheme).field;
    look.border = focused ? OrvaneBrand::accent : controlEdge(scheme);
    // Focus shows in width as well as colour, so a painter must use this width instead of assuming
    // 1.
    look.borderWidth = focused ? 1.5 : 1;
    if (!enabled)
        look.fill = look.fill.withAlpha(0.6);
    return look;
}

Scroller scroller(bool hovered, bool pressed, ColorScheme scheme)
{
    // Only the handle's colour depends on the state; thickness, inset and minimum length keep the
    // struct's defaults.
    Scroller look;
    look.handle = ink(scheme, pressed ? 0.5 : hovered ? 0.42 : 0.28);
    return look;
}

Span scrollerHandle(double track, double minimum, double maximum, double pageStep, double value, double minimumLength)
{
    // Written as a negated comparison so that a NaN track also ends here, with an empty span.
    if (!(track > 0))
        return {};
    // With nothing to scroll the handle fills the track. Returning here also keeps the divisions
    // below from dividing by zero.
    const double range = std::max(0.0, maximum - minimum);
    if (range <= 0)
        return {0, track};
    const double page = std::max(0.0, pageStep);
    // The handle is to the track what the page is to the whole, but never shorter than a finger's hold.
    const double length = std::clamp(track * page / (range + page), std::min(minimumLength, track), track);
    // A value outside the range is pinned to an end, and the handle travels only over the track it
    // does not cover. Track 100, range 0 to 300, page 100, value 150, minimum 28: the length 25 is
    // raised to 28, and the start is 72 × 0.5 = 36.
    const double fraction = std::clamp((value - minimum) / range, 0.0, 1.0);
    return {(track - length) * fraction, length};
}

MenuRow menuRow(bool highlighted, bool enabled, ColorScheme scheme)
{
    // Tested before the highlight, so a disabled row under the pointer stays unhighlighted.
    if (!enabled)
        return {OrvaneTheme::clear, palette(scheme).disabledText};
    if (highlighted)
        return {OrvaneBrand::accent, OrvaneTheme::white};
    return {OrvaneTheme::clear, OrvaneTheme::primary(scheme)};
}

Rgba composite(const Rgba& top, const Rgba& under)
{
    // Blends each channel by the top colour's opacity: 1.0 at 0.1 over 0.2 gives 0.28. The result
    // is always opaque, and the lower colour's own opacity is not consulted.
    const double a = std::clamp(top.alpha, 0.0, 1.0);
    return {top.red * a + under.red * (1 - a), top.green * a + under.green * (1 - a),
            top.blue * a + under.blue * (1 - a), 1};
}

double contrast(const Rgba& text, const Rgba& background)
{
    // The lighter luminance goes on top, so swapping two opaque colours gives the same ratio.
    // White on black gives 1.05 / 0.05 = 21.
    const double a = luminance(composite(text, background));
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace orvane::ControlLooks
