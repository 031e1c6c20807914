/*
 * Renders the recording overlay and the tray menu offscreen and checks colours, sizes, window
 * flags and the commands the menu sends. For the overlay, a phase and an optional notice go
 * through O::content() into the panel, renderPanel() paints one frame, and pixels of that image
 * are compared with the palette. For the menu, inputs go through MenuBarMenu::items() into a
 * TrayMenu, which is grabbed as an image or has its actions triggered. Each test calls
 * testing::offscreenApp() before it makes a widget, as Qt needs its application first.
 */
#include "Support/Offscreen.hpp"

#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <gtest/gtest.h>
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Menu/TrayMenu.hpp"
#include "OrvaneCore/UI/Overlay/RecordingOverlayPanel.hpp"

#include <QPainter>

namespace orvane {
namespace {

using Phase = DictationFeature::Phase;
using O = RecordingOverlay;

// Paints one frame straight into an image at a time the caller fixes, so the picture does not
// depend on a running clock. Call it after setContent(), since the size comes from the panel's
// hint for its present content.
QImage renderPanel(RecordingOverlayPanel& panel, double time)
{
    panel.resize(panel.sizeHint());
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the clear fill is what lets tests read alpha around the
    // capsule.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    panel.paintFrame(painter, time);
    return image;
}

// The capsule on a backdrop, as it would look over a window.
QImage onBackdrop(const QImage& panel, bool dark)
{
    // Adds a 20-pixel border on each side, so a point in the panel lies 20 further right and down
    // in the shot.
    QImage shot(panel.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    shot.fill(dark ? QColor(28, 30, 36) : QColor(250, 250, 252));
    QPainter painter(&shot);
    painter.drawImage(20, 20, panel);
    return shot;
}

struct PhaseCase {
    const char* name;
    Phase phase;
    std::optional<std::string> notice;
};

// Names go into the picture files and failure traces. The last entry pairs an idle phase with a
// notice, so what it shows comes from the notice; the long one presses against the column width
// and line limit.
const PhaseCase phases[] = {
    {"listening-empty", Phase::listening(""), std::nullopt},
    {"listening", Phase::listening("git commit dash m fix the overlay"), std::nullopt},
    {"listening-long",
     Phase::listening("so the plan for today is to wire the tray menu into the root store and then run the "
                      "whole dictation end to end on the private desktop with a spoken sentence"),
     std::nullopt},
    {"cleaning", Phase::cleaning("git commit dash m fix the overlay"), std::nullopt},
    {"cleaning-empty", Phase::cleaning(""), std::nullopt},
    {"inserting", Phase::inserting("git commit -m \"fix the overlay\""), std::nullopt},
    {"failed", Phase::failed("No microphone is connected. Plug one in or choose another input in Settings."),
     std::nullopt},
    {"notice", Phase::idle(), "Copied to the clipboard — press Ctrl+V to paste."},
};

TEST(RecordingOverlayPanel, DrawsEveryPhaseInLightAndDark)
{
    testing::offscreenApp();
    for (bool dark : {false, true}) {
        for (const auto& c : phases) {
            SCOPED_TRACE(c.name);
            RecordingOverlayPanel panel;
            panel.setDark(dark);
            panel.setContent(O::content(c.phase, c.notice));
            const QImage image = renderPanel(panel, 1000.25);
            testing::saveArtefact(onBackdrop(image, dark), QString("overlay-%1-%2").arg(c.name, dark ? "dark" : "light"));

            // The capsule's material fills its right padding; the shadow margin's corner stays clear.
            const auto material = toQColor(O::palette(dark, true).material);
            // In from the right edge by 10 pixels of shadow margin and 6 of the 16 of padding,
            // where text does not reach. The image is premultiplied, so reading a translucent
            // pixel back rounds its channels; hence the tolerance of 3.
            const QColor inside = image.pixelColor(image.width() - 10 - 6, image.height() / 2);
            EXPECT_NEAR(inside.red(), material.red(), 3);
            EXPECT_NEAR(inside.alpha(), material.alpha(), 3);
            EXPECT_EQ(testing::alphaAt(image, 0, 0), 0);
            // Text stays within its 360-point column and the line limit.
            EXPECT_LE(image.width(), 20 + 32 + 34 + 12 + 360);
            EXPECT_LE(image.height(), 20 + 22 + 3 * 18);
        }
    }
}

// The shell redraws the overlay when the appearance changes while it is up: capsule and text both change
// scheme, and the text keeps the kit's typeface.
TEST(RecordingOverlayPanel, FollowsALiveSwitchBothWaysInTheKitsType)
{
    testing::offscreenApp();
    for (const bool firstDark : {true, false}) {
        const QString direction = firstDark ? "dark-to-light" : "light-to-dark";
        SCOPED_TRACE(direction.toStdString());
        RecordingOverlayPanel panel;
        panel.setDark(firstDark);
        panel.setContent(O::content(Phase::listening("git commit dash m fix the overlay"), std::nullopt));
        const QImage before = onBackdrop(renderPanel(panel, 1000.25), firstDark);
        // Only the scheme changes, with no new setContent(), so the panel has to recolour the text
        // it already holds.
        panel.setDark(!firstDark);
        const QImage after = onBackdrop(renderPanel(panel, 1000.25), !firstDark);
        testing::saveArtefact(after, QString("overlay-%1").arg(direction));
        // Each image is paired with the scheme it was painted in. The capsule is translucent, so
        // its expected colour is the material blended over the backdrop, and the backdrop colours
        // here must equal those in onBackdrop().
        for (const auto& [image, dark] : {std::pair{before, firstDark}, std::pair{after, !firstDark}}) {
            // Inside the capsule's right padding, and the words beside the waveform, on the backdrop.
            const QColor material =
                testing::over(O::palette(dark, true).material, dark ? QColor(28, 30, 36) : QColor(250, 250, 252));
            EXPECT_TRUE(testing::near(image.pixelColor(image.width() - 20 - 10 - 6, image.height() / 2), material, 4))
                << dark << " " << testing::describe(image.pixelColor(image.width() - 20 - 10 - 6, image.height() / 2));
            // Backdrop, margin, padding and the 34-wide waveform, then 10 more: 90 with a padding
            // of 16. Starting past the waveform keeps its bars from counting as text contrast.
            const int textLeft = 20 + 10 + int(O::paddingX) + 34 + 10;
            const QRect text(textLeft, 20 + 10, image.width() - 20 - 10 - int(O::paddingX) - textLeft, image.height() - 60);
            EXPECT_GE(testing::strongestContrast(image, text, material), 3) << dark;
        }
    }
    EXPECT_EQ(kit::font({O::fontSize}).family(), "Inter");
}

TEST(RecordingOverlayPanel, WaveformBarsRiseInTheAccentColour)
{
    testing::offscreenApp();
    RecordingOverlayPanel panel;
    panel.setContent(O::content(Phase::listening(""), std::nullopt));
    const QImage image = renderPanel(panel, 0);
    // The middle bar sits at the centre of the 34 × 26 frame after the margin and padding.
    const int x = 10 + 16 + 17;
    const int y = image.height() / 2;
    // rgb() leaves alpha out, so just the colour has to match, but exactly.
    EXPECT_EQ(image.pixelColor(x, y).rgb(), toQColor(OrvaneBrand::accent).rgb());
}

TEST(RecordingOverlayPanel, WithoutACompositorTheCapsuleIsOpaqueAndCutToShape)
{
    testing::offscreenApp();
    RecordingOverlayPanel panel;
    // Without a compositor a translucent window cannot be blended with what lies behind it, so the
    // probe that reads the material's own alpha in the phase test has to read 255 here.
    panel.setTranslucent(false);
    panel.setContent(O::content(Phase::failed("Speech recognition is not installed."), std::nullopt));
    const QImage image = renderPanel(panel, 0);
    testing::saveArtefact(image, "overlay-opaque");
    EXPECT_EQ(testing::alphaAt(image, image.width() - 10 - 6, image.height() / 2), 255);
    EXPECT_EQ(testing::alphaAt(image, 4, image.height() / 2), 0); // no shadow drawn
    panel.place(QRect(0, 0, 1280, 800), 800);
    // Checked first because an empty region contains no point, which would let the next check pass
    // by itself. (10, 10) is the corner of the capsule's box, cut away by the rounding.
    EXPECT_FALSE(panel.mask().isEmpty());
    EXPECT_FALSE(panel.mask().contains(QPoint(10, 10)));
}

TEST(RecordingOverlayPanel, SitsCentredNinetySixPointsAboveTheBottom)
{
    testing::offscreenApp();
    RecordingOverlayPanel panel;
    panel.setContent(O::content(Phase::listening("hello"), std::nullopt));
    panel.place(QRect(0, 0, 1280, 760), 800); // a 40-point panel along the bottom
    const QRect frame = panel.geometry();
    // QRect::center() rounds down: a width of 300 spans 490 to 789, whose centre comes out as 639,
    // not 640.
    EXPECT_EQ(frame.center().x(), 640 - (frame.width() % 2 == 0 ? 1 : 0));
    // bottom() is the last row inside, hence the + 1. The 96 counts from the usable 760, not from
    // the screen's 800, so the overlay clears the desktop's panel.
    EXPECT_EQ(frame.bottom() + 1, 760 - 96);
    // Clicks fall through and focus never moves to it.
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST(TrayMenu, ShowsThePresenterItems)
{
    testing::offscreenApp();
    for (bool degraded : {false, true}) {
        MenuBarMenu::Inputs inputs{.status = degraded ? MenuBarMenu::Status::degraded : MenuBarMenu::Status::idle,
                                   .captureGranted = !degraded,
                                   .accessibilityTrusted = true};
        if (degraded) {
            inputs.permissionRows = {{MenuBarMenu::SettingsPane::microphone, "Microphone access is off",
                                      "Open Microphone Settings", MenuBarMenu::Remedy::openSettings}};
        }
        inputs.records = {{Uuid(), "git push origin main"},
                          {Uuid(), "Thanks for the review & the quick turnaround — merging now."}};
        TrayMenu menu;
        menu.setItems(MenuBarMenu::items(inputs));
        menu.adjustSize();
        testing::saveArtefact(menu.grab().toImage(), degraded ? "tray-menu-degraded" : "tray-menu");

        const auto actions = menu.actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(MenuBarMenu::items(inputs).size()));
        EXPECT_FALSE(actions[0]->isEnabled()); // the status line is text
        std::vector<MenuBarMenu::Command> chosen;
        menu.onChosen([&](const MenuBarMenu::Item& item) { chosen.push_back(item.command); });
        for (auto* action : actions) {
            // Qt takes a single & in a menu text as a mnemonic marker, so it is doubled to show
            // the record's own &.
            if (action->text() == "Thanks for the review && the quick turnaround — merging now.") action->trigger();
            if (action->text() == "Quit Orvane Dazav") {
                EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+Q"));
                action->trigger();
            }
        }
        // The loop goes down the menu, so the record's copy comes before quit, and nothing else
        // may have been sent.
        EXPECT_EQ(chosen, (std::vector{MenuBarMenu::Command::copyRecord, MenuBarMenu::Command::quit}));
    }
}

TEST(TrayMenu, FollowsTheSchemeAndABlockedStepSaysWhatToDo)
{
    testing::offscreenApp();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        testing::PinnedAppearance pinned(scheme);
        MenuBarMenu::Inputs inputs{.status = MenuBarMenu::Status::degraded, .accessibilityTrusted = true};
        // Microphone first, then speech, then accessibility: only the microphone is held back, so
        // the blocked step is the microphone's.
        inputs.permissionRows = MenuBarMenu::permissionRows(
            {CaptureAuthorization::Status::restricted, CaptureAuthorization::Status::granted}, true);
        TrayMenu menu;
        menu.setItems(MenuBarMenu::items(inputs));
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        testing::saveArtefact(image, scheme == ColorScheme::dark ? "tray-menu-blocked-dark" : "tray-menu-blocked-light");
        const QColor surface = kit::color(OrvaneTheme::cardFill(scheme));
        EXPECT_TRUE(testing::near(image.pixelColor(image.width() - 6, image.height() / 2), surface, 4))
            << testing::describe(image.pixelColor(image.width() - 6, image.height() / 2));
        // Every enabled item reads on the menu, and so do the lines that only inform (the status line, the
        // blocked step's remedy, "No dictations yet"), though they take no clicks.
        for (QAction* action : menu.actions()) {
            // An informing line is disabled but carries the kitMenuText property; property() gives
            // an invalid value where none is set, so other disabled actions are left out, as
            // separators are.
            if (!action->isSeparator() && (action->isEnabled() || action->property("kitMenuText").isValid())) {
                EXPECT_GE(testing::strongestContrast(image, menu.actionGeometry(action), surface), 4.5)
                    << action->text().toStdString();
            }
        }
        const auto actions = menu.actions();
        ASSERT_GE(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), "Microphone access is blocked on this computer");
        // Only the opening is compared, so the rest of the remedy's wording is free to change.
        EXPECT_TRUE(actions[1]->text().startsWith("No sound server is running"));
    }
}

} // namespace
} // namespace orvane
