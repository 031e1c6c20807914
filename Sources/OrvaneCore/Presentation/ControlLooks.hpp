#pragma once

// The looks of the controls the kit does not draw as its own widgets (check boxes, radio buttons,
// switches, pickers, push buttons, fields, scroll bars, menus), for each scheme. The kit's style paints
// from these; they are plain values so the colours can be checked without a screen.

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

namespace orvane::ControlLooks {

// The roles the desktop's controls take their colours from.
struct Palette {
    Rgba window;       // the window's base colour, behind the pages
    Rgba surface;      // cards, menus and pop-up lists
    Rgba field;        // text fields and pickers
    Rgba text;         // labels and typed text
    Rgba secondaryText;
    Rgba tertiaryText; // small capitals over groups
    Rgba disabledText;
    Rgba accent;
    Rgba onAccent;     // text on the accent
    Rgba selection;    // selected text's background
    Rgba separator;    // menu separators and dividers, seen on the surface
};
Palette palette(ColorScheme scheme);

// A check box, radio button or switch: the fill of its box, circle or track, the border around it and the
// check mark, dot or knob.
struct Toggle {
    Rgba fill;
    Rgba border;
    double borderWidth = 0;
    Rgba mark;
};
Toggle checkBox(bool on, bool enabled, bool pressed, ColorScheme scheme);
Toggle switchTrack(bool on, bool enabled, ColorScheme scheme);

inline constexpr double checkBoxSide = 16;
inline constexpr double checkBoxRadius = 4.5;
inline constexpr double radioDot = 6;
inline constexpr double switchWidth = 28;
inline constexpr double switchHeight = 16;

enum class ButtonRole { standard, prominent, destructive };
struct Button {
    Rgba fill;
    Rgba border;
    Rgba label;
};
Button button(ButtonRole role, bool enabled, bool pressed, bool hovered, ColorScheme scheme);
inline constexpr double buttonRadius = 7;

// Text fields, editors and pickers: rounded, bordered, the border in the accent while focused.
struct Field {
    Rgba fill;
    Rgba border;
    double borderWidth = 1;
};
Field field(bool focused, bool enabled, ColorScheme scheme);
inline constexpr double fieldRadius = 6;

// An overlay-style scroll bar: a rounded handle in a thin track, no arrow buttons.
struct Scroller {
    double thickness = 10;
    double inset = 2;          // room between the handle and the track's edges
    double minimumLength = 28;
    Rgba handle;
};
Scroller scroller(bool hovered, bool pressed, ColorScheme scheme);

// Where the handle lies along a track of `track` points for a range, a page step and a value.
struct Span {
    double start = 0;
    double length = 0;
    friend constexpr bool operator==(const Span&, const Span&) = default;
};
Span scrollerHandle(double track, double minimum, double maximum, double pageStep, double value, double minimumLength);

// A segmented picker: its track, the raised segment that is chosen, and the hairline round both (clear
// where the style draws none). The chosen segment is always lighter than the track, in both schemes.
struct Segmented {
    Rgba track;
    Rgba thumb;
    Rgba stroke;
};
Segmented segmented(bool bordered, ColorScheme scheme);

// A sidebar row: the fill of the chosen row and the mark beside it that says it is chosen, which reads
// at 3:1 on the sidebar where the fill alone cannot.
struct SidebarRow {
    Rgba fill;
    Rgba mark;
    Rgba text;
    Rgba symbol;
};
SidebarRow sidebarRow(bool selected, ColorScheme scheme);
Rgba sidebarFill(ColorScheme scheme);

// The hairline round a sheet, so its edge shows on the veiled window behind it in the dark scheme, where
// the sheet and the dimmed page are nearly the same colour.
Rgba sheetBorder(ColorScheme scheme);

// A menu's or pop-up list's highlighted row.
struct MenuRow {
    Rgba fill;
    Rgba text;
};
MenuRow menuRow(bool highlighted, bool enabled, ColorScheme scheme);

// The contrast ratio of text over a background (1 to 21), the text laid at its opacity on the opaque
// background first.
double contrast(const Rgba& text, const Rgba& background);
// A colour at its opacity laid on an opaque one.
Rgba composite(const Rgba& top, const Rgba& under);

} // namespace orvane::ControlLooks
