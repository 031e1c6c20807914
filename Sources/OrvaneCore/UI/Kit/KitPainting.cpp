/*
 * Turns the theme's plain colour, font and shape values into Qt objects and paints filled shapes
 * and soft shadows with them. The path builder is the base of the shape code: the capsule and the
 * filled rectangle both go through it, while the shadow takes a finished path. A shadow is made in
 * memory as a black mask, blurred in place, tinted, and drawn once through the caller's painter.
 * The font cache is what stays between calls, and a mutex guards it.
 */
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <cmath>
#include <vector>

namespace orvane::kit {

QColor color(const Rgba& rgba)
{
    // Alpha is clamped because fromRgbF answers an alpha outside 0 to 1 with an invalid colour.
    return QColor::fromRgbF(static_cast<float>(rgba.red), static_cast<float>(rgba.green),
                            static_cast<float>(rgba.blue), static_cast<float>(std::clamp(rgba.alpha, 0.0, 1.0)));
}

namespace {

QFont makeFont(const FontSpec& spec)
{
    // Inter and Caladea come with the app's packages; the desktop's fonts stand in when they are missing.
    QFont f(spec.design == FontDesign::serif ? QStringLiteral("Caladea") : QStringLiteral("Inter"));
    f.setStyleHint(spec.design == FontDesign::serif ? QFont::Serif : QFont::SansSerif);
    // Pixel sizes are whole and must be above zero: 12.5 rounds to 13, and 0.3 would round to 0
    // but is raised to 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size))));
    switch (spec.weight) {
    case FontWeight::regular: f.setWeight(QFont::Normal); break;
    case FontWeight::medium: f.setWeight(QFont::Medium); break;
    case FontWeight::semibold: f.setWeight(QFont::DemiBold); break;
    }
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

} // namespace

QFont font(const FontSpec& spec)
{
    // Each font of the scale is made once and shared by every view, whichever thread asks first.
    static std::mutex lock;
    // The key holds the exact size, so 13 and 13.2 are two entries although both give a 13 pixel
    // font. Entries stay until the program ends.
    static std::map<std::tuple<double, int, int, bool>, QFont> fonts;
    const auto key = std::make_tuple(spec.size, static_cast<int>(spec.weight), static_cast<int>(spec.design), spec.italic);
    // Held over the lookup, the insertion and the copy made on return, so no thread can read the
    // map while another changes it.
    std::lock_guard guard(lock);
    auto it = fonts.find(key);
    if (it == fonts.end())
        it = fonts.emplace(key, makeFont(spec)).first;
    return it->second;
}

QPainterPath continuousRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const Rect r{{rect.x(), rect.y()}, {rect.width(), rect.height()}};
    // The elements are replayed in the order they come, because each line or curve starts where
    // the previous one ended.
    for (const PathElement& e : continuousRoundedRect(r, radius)) {
        switch (e.kind) {
        case PathElement::Kind::move: path.moveTo(e.to.x, e.to.y); break;
        case PathElement::Kind::line: path.lineTo(e.to.x, e.to.y); break;
        case PathElement::Kind::cubic: path.cubicTo(e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.to.x, e.to.y); break;
        case PathElement::Kind::close: path.closeSubpath(); break;
        }
    }
    return path;
}

// Half the shorter side is the radius: 38 by 22 gives 11.
QPainterPath capsule(const QRectF& rect) { return continuousRect(rect, std::min(rect.width(), rect.height()) / 2); }

void fillContinuousRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                        const QColor& stroke, double strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(continuousRect(rect, radius));
    // With a width of 1 and a radius of 6, the line runs 0.5 inside the edge with a radius of 5.5,
    // so its outer side meets the edge of the fill.
    if (strokeWidth > 0 && stroke.alpha() > 0) {
        // Inside the edge: the stroke's centre line runs half its width in.
        const double inset = strokeWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, strokeWidth));
        painter.drawPath(continuousRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset)));
    }
    painter.restore();
}

namespace {

// Three box blurs approximate a Gaussian; run over the alpha of a premultiplied image in place.
void boxBlurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    // Keeps the untouched alphas of one row or column, since the pass overwrites the pixels it
    // still has to average.
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> QRgb& {
                return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? o : i))[horizontal ? i : o];
            };
            for (int i = 0; i < inner; ++i)
                line[static_cast<std::size_t>(i)] = qAlpha(at(i));
            int sum = 0;
            // Pixels outside the image count as zero, so the blur fades out at the borders.
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < inner) ? line[static_cast<std::size_t>(i)] : 0;
            const int span = 2 * radius + 1;
            for (int i = 0; i < inner; ++i) {
                // The window slides by one pixel per step. With radius 1 the span is 3, and alphas
                // 0, 255, 0 become 85, 85, 85.
                const int a = sum / span;
                at(i) = qRgba(0, 0, 0, a);
                const int leaving = i - radius, entering = i + radius + 1;
                sum -= (leaving >= 0) ? line[static_cast<std::size_t>(leaving)] : 0;
                sum += (entering < inner) ? line[static_cast<std::size_t>(entering)] : 0;
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

} // namespace

void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& shadow, double radius, double dx,
                 double dy)
{
    if (shadow.alpha() == 0 || shape.isEmpty())
        return;
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Three passes of half the radius reach 1.5 radii outwards, so radius 8 needs 12 units and
    // gets 14.
    const int margin = static_cast<int>(std::ceil(radius * 1.5)) + 2;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage mask((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    // A blur radius in the desktop's sense is about twice a box radius summed over three passes.
    boxBlurAlpha(mask, std::max(1, static_cast<int>(std::lround(radius * scale / 2))));
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(shadow);
    {
        QPainter p(&tinted);
        // Keeps the tint in proportion to the mask's alpha: a half-transparent shadow under a
        // half-covered pixel ends at about a quarter.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    // Set after the mask is drawn, because a painter on an image with a ratio would scale that
    // drawing as well.
    tinted.setDevicePixelRatio(scale);
    painter.drawImage(bounds.topLeft() + QPointF(dx, dy), tinted);
}

} // namespace orvane::kit

