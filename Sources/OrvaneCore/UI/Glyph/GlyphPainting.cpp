/*
 * Turns the glyph and status shapes described by the presenters into painter paths, images and
 * icons. glyphPath supplies the bars both for direct painting and for the status image. The
 * single-tint status image is the base: the outlined one is composed from two of them, one in each
 * colour. The icon functions render the chosen image at a fixed set of pixel sizes.
 */
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"

#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

QColor toQColor(const Rgba& colour)
{
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                            static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

namespace {

// The bars become subpaths of one path, filled together. QPainterPath fills odd-even by default,
// so bars that overlapped would leave holes where they cross.
QPainterPath glyphPath(const QRectF& rect, double amplitude)
{
    QPainterPath path;
    for (const auto& bar : OrvaneGlyph{amplitude}.bars({{rect.x(), rect.y()}, {rect.width(), rect.height()}})) {
        path.addRoundedRect(QRectF(bar.rect.minX(), bar.rect.minY(), bar.rect.size.width, bar.rect.size.height),
                            bar.cornerRadius, bar.cornerRadius);
    }
    return path;
}

} // namespace

void paintGlyph(QPainter& painter, const QRectF& rect, double amplitude, const QColor& colour)
{
    // Saved and restored so that the caller's pen, brush and render hints survive the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(glyphPath(rect, amplitude));
    painter.restore();
}

QImage statusIconImage(MenuBarMenu::Status status, int pixels, const QColor& tint)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shapes are in an 18-point canvas with y up.
    const double scale = pixels / MenuBarMenu::iconSide;
    // Moves the origin to the bottom left and flips y. With 36 pixels and a side of 18 the scale
    // is 2: point (0, 0) lands on pixel (0, 36) and (18, 18) on (36, 0).
    painter.translate(0, pixels);
    painter.scale(scale, -scale);
    for (const auto& shape : MenuBarMenu::icon(status)) {
        // A clear shape erases what was drawn before it, so the order of the shapes matters: a
        // cut-out has to follow the shape it cuts and precede whatever sits inside it.
        painter.setCompositionMode(shape.blend == MenuBarMenu::IconShape::Blend::clear
                                       ? QPainter::CompositionMode_Clear
                                       : QPainter::CompositionMode_SourceOver);
        painter.setBrush(Qt::black);
        const QRectF rect(shape.rect.minX(), shape.rect.minY(), shape.rect.size.width, shape.rect.size.height);
        switch (shape.kind) {
        case MenuBarMenu::IconShape::Kind::glyph: painter.drawPath(glyphPath(rect, shape.amplitude)); break;
        case MenuBarMenu::IconShape::Kind::circle: painter.drawEllipse(rect); break;
        case MenuBarMenu::IconShape::Kind::roundedRect:
            painter.drawRoundedRect(rect, shape.cornerRadius, shape.cornerRadius);
            break;
        }
    }
    // The tint is filled in pixel coordinates, so the flipped transform has to go first. SourceIn
    // then replaces the colour and keeps the coverage: an edge pixel at half alpha becomes the
    // tint at half its alpha, and cleared pixels stay clear.
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}

QImage statusIconImage(MenuBarMenu::Status status, int pixels, const QColor& fill, const QColor& outline)
{
    // The outline is the template laid round itself in the outline's colour, then the glyph on top; the
    // canvas shrinks by the outline's width so the ring stays inside the icon.
    const double ring = MenuBarMenu::iconOutline * pixels / MenuBarMenu::iconSide;
    const int inner = std::max(1, static_cast<int>(std::lround(pixels - 2 * ring)));
    const QImage mask = statusIconImage(status, inner, outline);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF origin((pixels - inner) / 2.0, (pixels - inner) / 2.0);
    constexpr int steps = 16;
    // Sixteen copies, 22.5 degrees apart, are shifted by the ring's width; step 0 goes right and
    // step 4 goes down. Together they spread the shape by that width on all sides. The offsets are
    // fractional, hence the smooth transform hint.
    for (int i = 0; i < steps; ++i) {
        const double angle = 2 * std::numbers::pi * i / steps;
        painter.drawImage(origin + QPointF(ring * std::cos(angle), ring * std::sin(angle)), mask);
    }
    painter.drawImage(origin, statusIconImage(status, inner, fill));
    return image;
}

QIcon trayIcon(MenuBarMenu::Status status)
{
    const QColor fill = toQColor(MenuBarMenu::iconInk.fill);
    const QColor outline = toQColor(MenuBarMenu::iconInk.outline);
    QIcon icon;
    // statusIcon has the same list of sizes; change both together.
    for (int pixels : {16, 18, 22, 24, 32, 36, 48, 64})
        icon.addPixmap(QPixmap::fromImage(statusIconImage(status, pixels, fill, outline)));
    return icon;
}

QIcon statusIcon(MenuBarMenu::Status status, const QColor& tint)
{
    QIcon icon;
    for (int pixels : {16, 18, 22, 24, 32, 36, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(statusIconImage(status, pixels, tint)));
    }
    return icon;
}

} // namespace orvane
