#pragma once

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/Models/Rgba.hpp"

namespace orvane {

enum class ColorScheme { light, dark };

enum class FontWeight { regular, medium, semibold };
enum class FontDesign { standard, serif, rounded };

// A font of the type scale; the views turn it into a real font once.
struct FontSpec {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    bool italic = false;

    constexpr FontSpec italicized() const { return {size, weight, design, true}; }
    friend constexpr bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The app's shared look: the type scale, the palette roles and the kit's shapes. Colours that depend on the
// appearance are functions of the scheme, so each render picks them anew.
namespace OrvaneTheme {

inline constexpr FontSpec sectionTitle{21, FontWeight::regular, FontDesign::serif};
inline constexpr FontSpec cardHeading{16, FontWeight::semibold};
inline constexpr FontSpec body{15};
inline constexpr FontSpec callout{13};
inline constexpr FontSpec footnote{12};
inline constexpr FontSpec caption{11};
inline constexpr FontSpec eyebrow{10, FontWeight::semibold};

inline constexpr Rgba white{1, 1, 1, 1};
inline constexpr Rgba black{0, 0, 0, 1};
inline constexpr Rgba clear{0, 0, 0, 0};

constexpr Rgba cardFill(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? Rgba{0.078, 0.094, 0.149, 1} : white;
}
constexpr Rgba cardStroke(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? white.withAlpha(0.08) : black.withAlpha(0.07);
}
constexpr Rgba insetFill(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? Rgba{0.106, 0.125, 0.188, 1} : Rgba{0.957, 0.961, 0.969, 1};
}
inline constexpr Rgba heroStart{0.055, 0.075, 0.133, 1};
inline constexpr Rgba heroEnd{0.039, 0.145, 0.184, 1};

// The desktop's semantic label colours, as the kit uses them for text on cards.
constexpr Rgba primary(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? white.withAlpha(0.88) : black.withAlpha(0.86);
}
// Captions and help text: at least 4.5:1 on the cards, the inset panels and the window in both schemes.
constexpr Rgba secondary(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? white.withAlpha(0.55) : black.withAlpha(0.6);
}
// Small capitals over groups: a step quieter than the captions and still 4.5:1 on every surface.
constexpr Rgba tertiary(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? white.withAlpha(0.52) : black.withAlpha(0.56);
}

inline constexpr double cardRadius = 18;
inline constexpr double panelRadius = 14; // row list, inset panel, hero card
inline constexpr double buttonRadius = 8;
inline constexpr double heroChipRadius = 7;
inline constexpr double hairline = 1;

} // namespace OrvaneTheme

// A straight blend of two colours, t from 0 (a) to 1 (b).
constexpr Rgba mix(const Rgba& a, const Rgba& b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
            a.alpha + (b.alpha - a.alpha) * t};
}

// Everything a key chip draws, for a chip of font size s. `lit` runs from 0 (not lit) to 1 (lit), so the
// spring between the two states draws the states in between.
struct KeyChipLook {
    FontSpec font;
    double horizontalPadding = 0;
    double verticalPadding = 0;
    double cornerRadius = 0;
    Rgba fill;
    Rgba border;
    double borderWidth = 0;
    Rgba text;
    Rgba glow;
    double glowRadius = 0;
};
KeyChipLook keyChipLook(double size, double lit);

// The label of a button style and what is drawn behind it.
struct ButtonLook {
    FontSpec font;
    Rgba label;
    double horizontalPadding = 0;
    double verticalPadding = 0;
    double cornerRadius = OrvaneTheme::buttonRadius;
    Rgba fill;
};
// Large: the setup's calls to action, a size up in type, padding and corners.
enum class ButtonSize { regular, large };
ButtonLook solidButtonLook(bool enabled, bool pressed, ColorScheme scheme, ButtonSize size = ButtonSize::regular);
ButtonLook lightButtonLook(bool pressed);

// A section tab's title and underline.
struct SectionTabLook {
    FontSpec font;
    Rgba title;
    Rgba underline;
};
SectionTabLook sectionTabLook(bool selected, ColorScheme scheme);

// The page frame's column: at most 900 points wide, padding included, and the room left for content.
namespace SectionPageMetrics {
inline constexpr double maxColumnWidth = 900;
inline constexpr double padding = 32;
inline constexpr double spacing = 20;
inline constexpr double headerSpacing = 10;
inline constexpr FontSpec title{30, FontWeight::regular, FontDesign::serif};
inline constexpr FontSpec badge{11, FontWeight::medium};
double columnWidth(double pageWidth);
double contentWidth(double pageWidth);
} // namespace SectionPageMetrics

// Progress of a spring from 0 towards 1 after `seconds`, for a response (period) and damping fraction as
// the key chip's light-up uses; settleTime is when it stays within 0.1 % of its target.
double springProgress(double seconds, double response, double dampingFraction);
double springSettleTime(double response, double dampingFraction);

} // namespace orvane
