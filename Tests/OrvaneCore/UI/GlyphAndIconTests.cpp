#include "Support/Offscreen.hpp"

#include <gtest/gtest.h>
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Window/MainWindow.hpp"

#include <QPainter>

namespace orvane {
namespace {

using Status = MenuBarMenu::Status;

TEST(GlyphPainting, FillsTheBarsAndLeavesTheGaps)
{
    testing::offscreenApp();
    QImage image(72, 72, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintGlyph(painter, QRectF(0, 0, 72, 72), 1.0, toQColor(OrvaneBrand::accent));
    }
    testing::saveArtefact(image, "glyph-72");
    // Four pixels to the unit: the middle bar spans x 31–41 and y 3–69.
    EXPECT_EQ(image.pixelColor(36, 36).rgb(), toQColor(OrvaneBrand::accent).rgb());
    EXPECT_EQ(testing::alphaAt(image, 36, 5), 255);
    EXPECT_EQ(testing::alphaAt(image, 36, 1), 0);
    EXPECT_EQ(testing::alphaAt(image, 14, 36), 0); // between bars 1 and 2
    EXPECT_EQ(testing::alphaAt(image, 6, 36), 255);
    EXPECT_EQ(testing::alphaAt(image, 6, 18), 0); // above the short outer bar
}

TEST(StatusIcon, DrawsEachStatusAsATintedTemplate)
{
    testing::offscreenApp();
    const QColor tint(240, 240, 240);
    QImage sheet(3 * 40, 40, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(40, 40, 48));
    QPainter sheetPainter(&sheet);
    int column = 0;
    for (auto status : {Status::idle, Status::listening, Status::degraded}) {
        const QImage icon = statusIconImage(status, 36, tint);
        sheetPainter.drawImage(column++ * 40 + 2, 2, icon);
        // The tint replaces the template's black; the background stays clear.
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    }
    sheetPainter.end();
    testing::saveArtefact(sheet, "tray-icons-dark-panel");

    // Two pixels to the point. Idle: the middle bar is 10.23 high, listening 16.5.
    const QImage idle = statusIconImage(Status::idle, 36, tint);
    const QImage listening = statusIconImage(Status::listening, 36, tint);
    EXPECT_EQ(testing::alphaAt(idle, 18, 18), 255);
    EXPECT_EQ(idle.pixelColor(18, 18).rgb(), tint.rgb());
    EXPECT_EQ(testing::alphaAt(idle, 18, 4), 0);
    EXPECT_EQ(testing::alphaAt(listening, 18, 4), 255);

    // Degraded: the badge's disc at (14.6, 14.6) y up, its exclamation a hole, a clear ring around it.
    const QImage degraded = statusIconImage(Status::degraded, 36, tint);
    EXPECT_EQ(testing::alphaAt(degraded, 29, 4), 0);    // inside the exclamation stroke
    EXPECT_EQ(testing::alphaAt(degraded, 25, 8), 255);  // the disc beside it
    EXPECT_EQ(testing::alphaAt(degraded, 21, 7), 0);    // the clear ring
    EXPECT_EQ(testing::alphaAt(degraded, 14, 22), 255); // the smaller glyph's middle bar, lower left
}

// The tray icon cannot know its panel's colour from the app's appearance: outlined, every status reads on
// a white, a black and a mid-grey panel alike.
TEST(StatusIcon, ReadsOnAPanelOfAnyColour)
{
    testing::offscreenApp();
    const struct {
        const char* name;
        QColor panel;
    } panels[] = {{"white", QColor(255, 255, 255)}, {"light", testing::windowBase(ColorScheme::light)},
                  {"grey", QColor(128, 128, 128)}, {"dark", testing::windowBase(ColorScheme::dark)},
                  {"black", QColor(0, 0, 0)}};
    QImage sheet(3 * 40, 5 * 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    int row = 0;
    for (const auto& panel : panels) {
        painter.fillRect(QRect(0, row * 40, sheet.width(), 40), panel.panel);
        int column = 0;
        for (auto status : {Status::idle, Status::listening, Status::degraded}) {
            const QImage icon = trayIcon(status).pixmap(36, 36).toImage();
            EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << panel.name;
            painter.drawImage(column * 40 + 2, row * 40 + 2, icon);
            ++column;
        }
        ++row;
    }
    painter.end();
    testing::saveArtefact(sheet, "tray-icons-on-panels");
    for (int r = 0; r < row; ++r)
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(testing::strongestContrast(sheet, QRect(i * 40 + 2, r * 40 + 2, 36, 36), panels[r].panel), 3)
                << panels[r].name << " " << i;
}

TEST(MainWindow, TakesItsBaseColourAndDefaultSize)
{
    testing::offscreenApp();
    for (bool dark : {false, true}) {
        testing::PinnedAppearance pinned(dark ? ColorScheme::dark : ColorScheme::light);
        MainWindow window;
        window.applyDefaultSize();
        const QImage shot = window.grab().toImage();
        testing::saveArtefact(shot, dark ? "main-window-dark" : "main-window-light");
        const QColor corner = shot.pixelColor(5, 5);
        EXPECT_EQ(corner.rgb(), toQColor(dark ? Rgba{0.039, 0.055, 0.102, 1} : Rgba{0.91, 0.918, 0.937, 1}).rgb());
        EXPECT_EQ(window.objectName(), "main");
        EXPECT_EQ(window.windowTitle(), "Orvane Dazav");
    }
}

} // namespace
} // namespace orvane
