#include "OrvaneCore/Presentation/ControlLooks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvane {
namespace {

namespace L = ControlLooks;

const ColorScheme schemes[] = {ColorScheme::light, ColorScheme::dark};

std::string nameOf(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

// Relative luminance, 0 for black and 1 for white, read back from the contrast against black.
double luminanceOf(const Rgba& c) { return L::contrast(OrvaneTheme::black, c) * 0.05 - 0.05; }

TEST(ControlLooks, ContrastIsTheRatioOfRelativeLuminances)
{
    EXPECT_NEAR(L::contrast(OrvaneTheme::black, OrvaneTheme::white), 21, 1e-9);
    EXPECT_NEAR(L::contrast(OrvaneTheme::white, OrvaneTheme::black), 21, 1e-9);
    EXPECT_NEAR(L::contrast(OrvaneTheme::white, OrvaneTheme::white), 1, 1e-9);
    // Text at half opacity is laid on its background first: black at 0.5 on white is a mid grey.
    EXPECT_NEAR(L::contrast(OrvaneTheme::black.withAlpha(0.5), OrvaneTheme::white), 3.98, 0.01);
    EXPECT_NEAR(L::contrast(OrvaneTheme::clear, OrvaneTheme::white), 1, 1e-9);
}

// Every label the desktop's controls show must read on what it is drawn on, in both schemes; a control that
// kept a light fill on a dark page (or the other way round) fails here.
TEST(ControlLooks, LabelsReadOnTheirControlsInBothSchemes)
{
    for (const ColorScheme scheme : schemes) {
        const auto p = L::palette(scheme);
        const auto standard = L::button(L::ButtonRole::standard, true, false, false, scheme);
        const auto pressed = L::button(L::ButtonRole::standard, true, true, false, scheme);
        const auto destructive = L::button(L::ButtonRole::destructive, true, false, true, scheme);
        const auto field = L::field(false, true, scheme);
        const auto row = L::menuRow(false, true, scheme);
        struct Pair {
            const char* name;
            Rgba text;
            Rgba background;
        };
        const Pair pairs[] = {
            {"button label", standard.label, L::composite(standard.fill, p.surface)},
            {"pressed button label", pressed.label, L::composite(pressed.fill, p.surface)},
            {"destructive label", destructive.label, L::composite(destructive.fill, p.surface)},
            {"field text", p.text, field.fill},
            {"menu row", row.text, p.surface},
            {"label on a card", p.text, p.surface},
            {"label on the window", p.text, p.window},
        };
        for (const auto& pair : pairs)
            EXPECT_GE(L::contrast(pair.text, pair.background), 4.5) << nameOf(scheme) << ": " << pair.name;
        // The fields and buttons take the scheme's side: dark on dark pages, light on light ones.
        for (const Rgba& fill : {standard.fill, field.fill}) {
            if (scheme == ColorScheme::dark)
                EXPECT_LT(luminanceOf(L::composite(fill, p.surface)), 0.1) << nameOf(scheme);
            else
                EXPECT_GT(luminanceOf(L::composite(fill, p.surface)), 0.85) << nameOf(scheme);
        }
        // A destructive label is red, not merely dark.
        EXPECT_GT(destructive.label.red - destructive.label.green, 0.3) << nameOf(scheme);
    }
}

// The theme's pairs as WCAG ratios: text at 4.5:1 (every caption is small), the edges of controls that
// hold a value and the marks that say what is chosen at 3:1. Dividers are decoration and only need to show.
TEST(ControlLooks, EveryThemePairMeetsItsContrast)
{
    constexpr double text = 4.5, edge = 3, divider = 1.5;
    for (const ColorScheme scheme : schemes) {
        const auto p = L::palette(scheme);
        const Rgba inset = OrvaneTheme::insetFill(scheme);
        const Rgba sidebar = L::sidebarFill(scheme);
        const auto chosen = L::sidebarRow(true, scheme);
        const auto other = L::sidebarRow(false, scheme);
        const Rgba chosenRow = L::composite(chosen.fill, sidebar);
        const auto plain = L::segmented(false, scheme);
        const auto bordered = L::segmented(true, scheme);
        const Rgba veiled = L::composite(OrvaneTheme::black.withAlpha(0.28), p.window);
        struct Pair {
            const char* name;
            Rgba front;
            Rgba back;
            double minimum;
        };
        const Pair pairs[] = {
            {"body on a card", p.text, p.surface, text},
            {"body on an inset panel", p.text, inset, text},
            {"body on the window", p.text, p.window, text},
            {"caption on a card", p.secondaryText, p.surface, text},
            {"caption on an inset panel", p.secondaryText, inset, text},
            {"caption on the window", p.secondaryText, p.window, text},
            {"small capitals on a card", p.tertiaryText, p.surface, text},
            {"sidebar heading", p.tertiaryText, sidebar, text},
            {"sidebar row", other.text, sidebar, text},
            {"chosen sidebar row", chosen.text, chosenRow, text},
            {"chosen sidebar row's mark", chosen.mark, sidebar, edge},
            {"menu status line", p.text, p.surface, text},
            {"menu's dimmed line", p.secondaryText, p.surface, text},
            {"menu separator", L::composite(p.separator, p.surface), p.surface, divider},
            {"chosen segment's title", p.text, L::composite(plain.thumb, p.surface), text},
            {"other segment's title", p.secondaryText, L::composite(plain.track, p.surface), text},
            {"chosen bordered segment's title", p.text, bordered.thumb, text},
            {"other bordered segment's title", p.secondaryText, bordered.track, text},
            {"check box edge", L::composite(L::checkBox(false, true, false, scheme).border, p.surface), p.surface, edge},
            {"field edge", L::composite(L::field(false, true, scheme).border, p.surface), p.surface, edge},
            {"switch track when off", L::composite(L::switchTrack(false, true, scheme).fill, p.surface), p.surface,
             edge},
            {"switch knob when off", L::switchTrack(false, true, scheme).mark,
             L::composite(L::switchTrack(false, true, scheme).fill, p.surface), edge},
        };
        for (const auto& pair : pairs)
            EXPECT_GE(L::contrast(pair.front, pair.back), pair.minimum) << nameOf(scheme) << ": " << pair.name;
        // The chosen segment is raised: lighter than its track, never darker.
        EXPECT_GT(luminanceOf(L::composite(plain.thumb, p.surface)), luminanceOf(L::composite(plain.track, p.surface)))
            << nameOf(scheme);
        EXPECT_GT(luminanceOf(bordered.thumb), luminanceOf(bordered.track)) << nameOf(scheme);
        // A sheet's edge shows on the veiled window: by its border where the sheet and the dimmed page are
        // both dark, by its fill (and shadow) where the sheet is white.
        const Rgba edgeOfSheet = L::composite(L::sheetBorder(scheme), p.surface);
        const double sheetOnVeil = std::max(L::contrast(edgeOfSheet, veiled), L::contrast(p.surface, veiled));
        EXPECT_GE(sheetOnVeil, scheme == ColorScheme::dark ? edge : 2.3) << nameOf(scheme);
    }
}

TEST(ControlLooks, AChosenOptionStandsApartFromTheOthers)
{
    for (const ColorScheme scheme : schemes) {
        const auto surface = L::palette(scheme).surface;
        const auto on = L::checkBox(true, true, false, scheme);
        const auto off = L::checkBox(false, true, false, scheme);
        EXPECT_GE(L::contrast(on.fill, off.fill), 2.5) << nameOf(scheme);
        EXPECT_GE(L::contrast(on.mark, on.fill), 2.5) << nameOf(scheme);
        // The empty box's edge shows on the card.
        EXPECT_GE(L::contrast(L::composite(off.border, surface), surface), 1.6) << nameOf(scheme);
        // A disabled box is fainter than an enabled one.
        EXPECT_LT(L::checkBox(true, false, false, scheme).fill.alpha, on.fill.alpha) << nameOf(scheme);
        // The scroll bar's handle shows on the card; it darkens while held.
        const auto rest = L::scroller(false, false, scheme);
        const auto held = L::scroller(true, true, scheme);
        EXPECT_GE(L::contrast(L::composite(rest.handle, surface), surface), 1.5) << nameOf(scheme);
        EXPECT_GT(held.handle.alpha, rest.handle.alpha) << nameOf(scheme);
        // A focused field is outlined in the accent.
        EXPECT_EQ(L::field(true, true, scheme).border, OrvaneBrand::accent);
    }
}

TEST(ControlLooks, ScrollerHandleIsToTheTrackWhatThePageIsToTheWhole)
{
    struct Case {
        const char* name;
        double track, minimum, maximum, page, value;
        L::Span span;
    };
    const Case cases[] = {
        {"nothing to scroll", 200, 0, 0, 100, 0, {0, 200}},
        {"half in view, at the top", 200, 0, 100, 100, 0, {0, 100}},
        {"half in view, at the end", 200, 0, 100, 100, 100, {100, 100}},
        {"half in view, half way", 200, 0, 100, 100, 50, {50, 100}},
        {"long content keeps a handle to hold", 200, 0, 100000, 100, 0, {0, 28}},
        {"long content at its end", 200, 0, 100000, 100, 100000, {172, 28}},
        {"a value past the end", 200, 0, 100, 100, 400, {100, 100}},
        {"a track shorter than the handle", 20, 0, 1000, 10, 0, {0, 20}},
        {"no track", 0, 0, 100, 100, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto span = L::scrollerHandle(c.track, c.minimum, c.maximum, c.page, c.value, 28);
        EXPECT_NEAR(span.start, c.span.start, 1e-9) << c.name;
        EXPECT_NEAR(span.length, c.span.length, 1e-9) << c.name;
    }
}

} // namespace
} // namespace orvane
