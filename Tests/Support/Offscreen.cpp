/*
 * Draws widgets into images without a screen and measures the pixels, so UI tests can check what
 * was painted. offscreenApp must run before any widget is made; render then gives an image for the
 * pixel helpers, and areaIn finds the part of it that a child widget covers. Colours are compared
 * channel by channel or by contrast ratio, with over working out what a translucent colour should
 * look like on its background.
 */
#include "Support/Offscreen.hpp"

#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace orvane::testing {

void offscreenApp()
{
    // An application made by another suite is kept with its platform; only the style is put on it.
    if (qApp) {
        kit::installStyle();
        return;
    }
    // Qt picks its platform plugin while the application is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv for its whole life, so they are static and not
    // locals.
    static int argc = 1;
    static char name[] = "UITests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // kept for the whole test run
    // The views are drawn as the app draws them: in the kit's style, palette and type, with its icon
    // (the About card shows it).
    kit::installStyle();
    QApplication::setWindowIcon(statusIcon(MenuBarMenu::Status::listening, toQColor(OrvaneBrand::accent)));
}

QImage render(QWidget* widget)
{
    widget->ensurePolished();
    // Rows built again since the last turn of the event loop are laid out before the picture is taken.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A widget that was never shown may not have had its layout run; activating it gives the
    // children their places before drawing.
    if (widget->layout())
        widget->layout()->activate();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent means that pixels nothing painted keep an alpha of 0, which
    // alphaAt can tell apart.
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QString saveArtefact(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(ORVANE_ARTEFACT_DIR);
    QDir().mkpath(folder);
    QString path = folder + "/" + name;
    // Qt chooses the file format from the suffix: "menu" is saved as menu.png, while "menu.jpg"
    // keeps its name.
    if (!name.contains('.'))
        path += ".png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

QColor windowBase(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor::fromRgbF(0.039f, 0.055f, 0.102f) : QColor::fromRgbF(0.91f, 0.918f, 0.937f);
}

// The tolerance is inclusive and applies to alpha too: with 3, a red of 100 agrees with 103 but
// not with 104.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string describe(QColor c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

// Alpha is left out and each pixel counts as opaque, so the area should have an opaque background
// painted. An area wholly outside the image leaves nothing to visit and answers 1.
double strongestContrast(const QImage& image, const QRect& area, QColor background)
{
    const Rgba base{background.redF(), background.greenF(), background.blueF(), 1};
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            strongest = std::max(strongest, ControlLooks::contrast({c.redF(), c.greenF(), c.blueF(), 1}, base));
        }
    return strongest;
}

// The ancestor must really be a parent of the widget, directly or further up, as mapTo requires.
QRect areaIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Each channel is mixed by the top's alpha: white at 0.25 on black gives 0.25, about 64 of 255.
// The result is opaque.
QColor over(const Rgba& top, QColor under)
{
    const double a = top.alpha;
    return QColor::fromRgbF(static_cast<float>(top.red * a + under.redF() * (1 - a)),
                            static_cast<float>(top.green * a + under.greenF() * (1 - a)),
                            static_cast<float>(top.blue * a + under.blueF() * (1 - a)));
}

} // namespace orvane::testing
