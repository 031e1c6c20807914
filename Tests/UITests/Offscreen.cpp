/*
 * Lets widget tests run without a display and compare what was painted. A test makes the
 * application first, renders a widget into an image, then checks single pixels against computed
 * colours or saves the image for a person to see.
 */
#include "Offscreen.hpp"

#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane::testing {

void offscreenApp()
{
    if (qApp)
        return;
    // Qt picks its platform when the application is constructed, so this has to come before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for its whole life, so neither may be a
    // local.
    static int argc = 1;
    static char name[] = "UITests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // kept for the whole test run
}

QImage render(QWidget* widget)
{
    // A widget that was never shown has not been styled or laid out yet.
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it makes unpainted places read as alpha 0.
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QString saveArtefact(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(ORVANE_ARTEFACT_DIR);
    QDir().mkpath(folder);
    QString path = folder + "/" + name;
    // Any dot counts as an extension: "panel" is saved as panel.png, while "panel.jpg" keeps its
    // name.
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

bool near(QColor a, QColor b, int tolerance)
{
    // The limit is inclusive: at tolerance 3, 100 matches 103 but not 104.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string describe(QColor c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

QColor over(const Rgba& top, QColor under)
{
    // Each channel is mixed by opacity, so red 1 at alpha 0.5 over red 0 gives 0.5. The result is
    // opaque.
    const double a = top.alpha;
    return QColor::fromRgbF(static_cast<float>(top.red * a + under.redF() * (1 - a)),
                            static_cast<float>(top.green * a + under.greenF() * (1 - a)),
                            static_cast<float>(top.blue * a + under.blueF() * (1 - a)));
}

} // namespace orvane::testing
