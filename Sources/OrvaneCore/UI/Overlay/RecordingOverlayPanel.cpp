/*
 * Draws the recording capsule in a window that takes neither focus nor clicks, as a picture that
 * depends on the content, the two style flags and a time in seconds. The setters drop the cached
 * measurements or text images that their change outdates, and layout() and paintText() rebuild
 * them on next use. setContent() does not resize the window itself: place() does that, and sets
 * the offset through which capsuleRect() positions the shadow, the capsule and the mask. A timer
 * asks for repaints while something in the content moves, and paintEvent() then hands the current
 * time to paintFrame().
 */
#include "OrvaneCore/UI/Overlay/RecordingOverlayPanel.hpp"

#include "OrvaneCore/Presentation/LiveMotion.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvane {

using O = RecordingOverlay;

namespace {

// Used both where layout() measures the text block and where textImage() steps from line to line;
// the two must agree or the lines would not fill the measured height.
constexpr double lineSpacingFactor = 1.0;

// Replaces the colour's own alpha rather than scaling it.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

// Wall-clock time with millisecond fractions: 978307201500 ms since 1970 gives 1.5. A clock set
// before 2001 gives a negative number.
double RecordingOverlayPanel::referenceSeconds()
{
    // 2001-01-01 00:00:00 UTC.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

RecordingOverlayPanel::RecordingOverlayPanel(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      time_(&RecordingOverlayPanel::referenceSeconds)
{
    // Showing the capsule must not activate it, so the window being typed into keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle("Orvane Dazav Overlay");
    // The cast drops any fraction of a millisecond: a rate of 30 frames would give an interval of
    // 33 ms.
    frameTimer_.setInterval(static_cast<int>(1000 / LiveWaveform::framesPerSecond));
    // The timer only requests a repaint. The animation's position comes from the time source when
    // the frame is painted, so late or merged ticks skip frames without slowing the motion.
    connect(&frameTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Takes the new content, or none, in which case paintFrame() draws nothing and the timer stops.
void RecordingOverlayPanel::setContent(std::optional<O::Content> content)
{
    // Setting the same content again costs nothing: the caches stay and the running animation is
    // not disturbed.
    if (content == content_) return;
    content_ = std::move(content);
    // The measurements depend on the text, weight, spacing and leading mark, and the text images
    // on those measurements and the tone, so both go together.
    layout_.reset();
    text_.reset();
    updateTimer();
    updateGeometry();
    // Until it is placed again the content stands where a window of its own size would put it.
    if (!isVisible()) contentOffset_ = {};
    update();
}

void RecordingOverlayPanel::setDark(bool dark)
{
    if (dark == dark_) return;
    dark_ = dark;
    // Only colours change here, so the measured layout is kept and just the text images are drawn
    // again.
    text_.reset();
    update();
}

void RecordingOverlayPanel::setTranslucent(bool translucent)
{
    if (translucent == translucent_) return;
    translucent_ = translucent;
    // The text's colours come from a palette that depends on translucency, but TextCache does not
    // record that flag, so paintText() could not notice the change by itself.
    text_.reset();
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    updateMask();
    update();
}

// The function must be callable, since paintEvent() calls it for each frame without checking.
void RecordingOverlayPanel::setTimeSource(TimeSource time) { time_ = std::move(time); }

void RecordingOverlayPanel::updateTimer()
{
    const bool moving = content_ && (content_->leading == O::Leading::waveform || content_->shimmer ||
                                     content_->leading == O::Leading::wand);
    // Starting a running QTimer restarts its interval, so content that changes faster than one
    // interval would keep pushing the next frame back.
    if (moving && !frameTimer_.isActive()) frameTimer_.start();
    if (!moving) frameTimer_.stop();
}

// Shared by layout() and textImage(), so text is drawn in the font it was measured in. Without
// content the weight is regular.
QFont RecordingOverlayPanel::textFont() const
{
    // The kit's type, as every other view draws its text.
    return kit::font({O::fontSize, content_ && content_->weight == O::Weight::medium ? FontWeight::medium : FontWeight::regular});
}

const RecordingOverlayPanel::Layout& RecordingOverlayPanel::layout() const
{
    if (layout_) return *layout_;
    Layout& l = layout_.emplace();
    // Without content an empty layout is cached, and sizeHint() then comes to the shadow margins
    // alone.
    if (!content_) return l;
    const QFontMetricsF metrics(textFont());
    const auto measure = [&](std::string_view piece) {
        return metrics.horizontalAdvance(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
    };
    // Line breaking gets its widths from the real font through this callback, so the lines it
    // returns are measured as they will be drawn.
    for (const auto& line : O::fitLines(content_->text, O::maxTextWidth, content_->maxLines, content_->truncation,
                                        measure)) {
        l.lines.push_back(QString::fromStdString(line));
        l.textWidth = std::max(l.textWidth, measure(line));
    }
    l.textWidth = std::ceil(l.textWidth);
    // Rounded up so that the last line is not cut: two lines with a spacing of 17.2 make 34.4,
    // which becomes 35.
    l.textHeight = std::ceil(static_cast<double>(l.lines.size()) * metrics.lineSpacing() * lineSpacingFactor);
    l.leading = content_->leading == O::Leading::waveform
                    ? QSizeF(O::waveformFrame.width, O::waveformFrame.height)
                    : QSizeF(O::iconFrame.width, O::iconFrame.height);
    // With no text the gap goes too, leaving the leading mark between equal paddings.
    const double gap = l.lines.empty() ? 0 : content_->spacing;
    const double width = O::paddingX * 2 + l.leading.width() + gap + l.textWidth;
    // The taller of the mark and the text sets the height, but the capsule never falls below its
    // minimum.
    const double height = std::max(O::minHeight, std::max(l.leading.height(), l.textHeight) + O::paddingY * 2);
    l.capsule = QSizeF(width, height);
    return l;
}

QSize RecordingOverlayPanel::sizeHint() const
{
    const auto& l = layout();
    return QSize(static_cast<int>(std::ceil(l.capsule.width() + O::shadowMargin * 2)),
                 static_cast<int>(std::ceil(l.capsule.height() + O::shadowMargin * 2)));
}

QRectF RecordingOverlayPanel::capsuleRect() const
{
    const auto& l = layout();
    return {contentOffset_.x() + O::shadowMargin, contentOffset_.y() + O::shadowMargin, l.capsule.width(),
            l.capsule.height()};
}

void RecordingOverlayPanel::place(const QRect& visibleFrame, double primaryHeight)
{
    const QSize fitting = sizeHint();
    // While visible the window may only grow. If it is 300 by 100 and the new content needs 200 by
    // 80, it stays 300 by 100 and the offset becomes (50, 20): centred, with the capsule's bottom
    // where it was.
    const QSize size = isVisible() ? fitting.expandedTo(this->size()) : fitting;
    // Centred, on the bottom: where the capsule would stand in a window of its own size.
    contentOffset_ = QPoint((size.width() - fitting.width()) / 2, size.height() - fitting.height());
    // panelFrame() works in product coordinates, so the screen's frame is converted on the way in
    // and the result converted back to desktop coordinates, both with the same primary height.
    const Rect visible = ScreenGeometry::toProduct(
        {{double(visibleFrame.x()), double(visibleFrame.y())}, {double(visibleFrame.width()), double(visibleFrame.height())}},
        primaryHeight);
    // An invalid visible frame is passed on as no frame at all, not as an empty rectangle.
    const Rect frame = ScreenGeometry::toDesktop(
        O::panelFrame({double(size.width()), double(size.height())}, visibleFrame.isValid() ? std::optional(visible) : std::nullopt),
        primaryHeight);
    setGeometry(static_cast<int>(std::round(frame.minX())), static_cast<int>(std::round(frame.minY())), size.width(),
                size.height());
    // Must come after the offset and the geometry are set, because the mask is cut around
    // capsuleRect().
    updateMask();
}

void RecordingOverlayPanel::updateMask()
{
    if (translucent_) {
        clearMask();
        return;
    }
    const QRectF capsule = capsuleRect();
    QPainterPath path;
    path.addRoundedRect(capsule, O::cornerRadius, O::cornerRadius);
    // A region is made of whole pixels, so the cut edge is stepped, not smoothed; the shadow
    // margin falls outside it.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void RecordingOverlayPanel::paintShadow(QPainter& painter, const QRectF& capsule)
{
    // A soft shadow made once per size: rounded rectangles growing outwards, each fainter.
    if (shadowCacheSize_ != size() || shadowCacheCapsule_ != capsule) {
        // The capsule is compared as well as the window size, since a smaller capsule can move
        // inside a window that kept its size.
        shadowCache_ = QPixmap(size());
        shadowCache_.fill(Qt::transparent);
        QPainter p(&shadowCache_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Only outside the capsule: the translucent material must not show it through.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inner;
        inner.addRoundedRect(capsule, O::cornerRadius, O::cornerRadius);
        p.setClipPath(outside.subtracted(inner));
        const int steps = 8;
        const QRectF base = capsule.translated(0, O::shadowOffsetDown * 0.5);
        // Eight layers from the widest, a full shadow margin out, to one eighth of it. They
        // overlap near the capsule and thin out away from it. With an opacity of 0.4 each layer
        // has alpha 0.045, and all eight together reach about 0.31.
        for (int i = steps; i >= 1; --i) {
            const double grow = O::shadowMargin * i / steps;
            const double alpha = O::shadowOpacity / steps * 0.9;
            p.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)));
            // The top edge grows by only 60 percent of the others, which together with the lowered
            // base makes the shadow fall downwards.
            p.drawRoundedRect(base.adjusted(-grow, -grow * 0.6, grow, grow), O::cornerRadius + grow,
                              O::cornerRadius + grow);
        }
        shadowCacheSize_ = size();
        shadowCacheCapsule_ = capsule;
    }
    painter.drawPixmap(0, 0, shadowCache_);
}

// Paints from back to front: shadow, fill, border, then the leading mark and the text. The shadow
// is skipped when opaque, where the mask would cut it off anyway.
void RecordingOverlayPanel::paintFrame(QPainter& painter, double time)
{
    if (!content_) return;
    const auto palette = O::palette(dark_, translucent_);
    const auto& l = layout();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    if (translucent_) paintShadow(painter, capsule);

    QPainterPath shape;
    shape.addRoundedRect(capsule, O::cornerRadius, O::cornerRadius);
    painter.fillPath(shape, toQColor(palette.material));
    painter.setPen(QPen(toQColor(palette.border), O::borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // The height inside the padding. The mark and the text are each centred in it, so the shorter
    // one lines up with the middle of the taller.
    const double contentHeight = capsule.height() - O::paddingY * 2;
    const double left = capsule.left() + O::paddingX;
    const QRectF leadingBox(left, capsule.top() + O::paddingY + (contentHeight - l.leading.height()) / 2,
                            l.leading.width(), l.leading.height());
    painter.save();
    // Keeps the mark and the text inside the rounded shape; the restore below lifts the clip
    // again.
    painter.setClipPath(shape);
    paintLeading(painter, leadingBox, time);
    const QPointF textOrigin(leadingBox.right() + content_->spacing,
                             capsule.top() + O::paddingY + (contentHeight - l.textHeight) / 2);
    paintText(painter, l, textOrigin, time);
    painter.restore();
}

// Needs content to be set, which paintFrame() has checked. Pen and brush changes stay between the
// save and the restore.
void RecordingOverlayPanel::paintLeading(QPainter& painter, const QRectF& box, double time) const
{
    const auto palette = O::palette(dark_, translucent_);
    const QColor accent = toQColor(OrvaneBrand::accent);
    painter.save();
    painter.setPen(Qt::NoPen);
    switch (content_->leading) {
    case O::Leading::waveform: {
        const auto n = O::waveformBars;
        double x = box.center().x() - LiveWaveform::rowWidth(n) / 2;
        painter.setBrush(accent);
        for (std::size_t i = 0; i < n; ++i) {
            // Each bar's height depends on its index and the time alone, and the bar is centred on
            // the box's middle line, so it grows up and down equally.
            const double h = LiveWaveform::barHeight(i, n, true, time);
            const QRectF bar(x, box.center().y() - h / 2, LiveWaveform::barWidth, h);
            painter.drawRoundedRect(bar, LiveWaveform::barWidth / 2, LiveWaveform::barWidth / 2);
            x += LiveWaveform::barWidth + LiveWaveform::barSpacing;
        }
        break;
    }
    case O::Leading::wand: {
        // A wand with three sparkles that light up one after another.
        QPen stick(accent, 2.2, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(stick);
        painter.drawLine(QPointF(box.left() + 3, box.bottom() - 2), QPointF(box.left() + 12, box.top() + 7));
        painter.setPen(Qt::NoPen);
        const QPointF sparkles[] = {{box.left() + 14.5, box.top() + 3}, {box.left() + 6.5, box.top() + 3.5},
                                    {box.right() - 2, box.top() + 11}};
        // Runs from 0 to 3 once a second. At 0.5 s it is 1.5, so the second and third sparkles are
        // lit and the first is dim. Negative times are clamped to 0, as fmod would keep their
        // sign.
        const double step = std::fmod(std::max(time, 0.0) * 3.0, 3.0);
        for (int i = 0; i < 3; ++i) {
            const double lit = std::abs(step - i) < 1 ? 1.0 : 0.35;
            painter.setBrush(withAlpha(accent, lit));
            const double r = i == 0 ? 2.6 : 1.9;
            QPainterPath star;
            const QPointF c = sparkles[i];
            star.moveTo(c.x(), c.y() - r);
            // The control point of each curve is the centre, which bends the sides inwards and
            // leaves a star with four points.
            star.quadTo(c, QPointF(c.x() + r, c.y()));
            star.quadTo(c, QPointF(c.x(), c.y() + r));
            star.quadTo(c, QPointF(c.x() - r, c.y()));
            star.quadTo(c, QPointF(c.x(), c.y() - r));
            painter.drawPath(star);
        }
        break;
    }
    case O::Leading::check: {
        painter.setBrush(toQColor(palette.green));
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        QPainterPath path;
        // Fixed offsets from the box's corner, so the tick fits the icon size it was drawn for and
        // does not scale with it.
        path.moveTo(box.left() + 5.2, box.top() + 9.3);
        path.lineTo(box.left() + 7.9, box.top() + 12);
        path.lineTo(box.left() + 12.9, box.top() + 6.4);
        painter.drawPath(path);
        break;
    }
    case O::Leading::warning: {
        painter.setBrush(toQColor(palette.orange));
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top() + 1.5);
        triangle.lineTo(box.right() - 0.5, box.bottom() - 2);
        triangle.lineTo(box.left() + 0.5, box.bottom() - 2);
        triangle.closeSubpath();
        // Outlined in its own fill colour: the round joins soften the triangle's corners, adding
        // 0.75 on each side.
        painter.setPen(QPen(toQColor(palette.orange), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(triangle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(box.center().x() - 0.9, box.top() + 6, 1.8, 5.5), 0.9, 0.9);
        painter.drawEllipse(QPointF(box.center().x(), box.top() + 13.4), 1.05, 1.05);
        break;
    }
    }
    painter.restore();
}

QImage RecordingOverlayPanel::textImage(const Layout& layout, const QColor& colour, double pixelRatio) const
{
    // Sized in device pixels with two to spare: a width of 120 at a ratio of 1.5 gives 182.
    const QSize pixels(static_cast<int>(std::ceil(layout.textWidth * pixelRatio)) + 2,
                       static_cast<int>(std::ceil(layout.textHeight * pixelRatio)) + 2);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the drawing below can use logical units.
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    // drawText() takes the baseline, so the first line starts one ascent down.
    double y = metrics.ascent();
    for (const auto& line : layout.lines) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing() * lineSpacingFactor;
    }
    return image;
}

void RecordingOverlayPanel::paintText(QPainter& painter, const Layout& layout, const QPointF& origin,
                                      double time) const
{
    if (layout.lines.empty()) return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Pixel ratio and darkness are checked here; changes of content or translucency have already
    // dropped the cache in their setters.
    if (!text_ || text_->pixelRatio != ratio || text_->dark != dark_) {
        const auto palette = O::palette(dark_, translucent_);
        const QColor base = toQColor(content_->tone == O::Tone::secondary ? palette.secondary : palette.primary);
        TextCache cache{textImage(layout, base, ratio), {}, ratio, dark_};
        if (content_->shimmer) cache.highlight = textImage(layout, toQColor(palette.primary), ratio);
        text_ = std::move(cache);
    }
    painter.drawImage(origin, text_->base);
    if (!content_->shimmer) return;
    // The band lights up the glyphs only: the highlight-coloured text, faded in and out across the band.
    const auto band = ShimmeringText::band(time, layout.textWidth);
    // The part of the band that lies over the text. A band of width 60 at -20 over text 100 wide
    // covers 0 to 40; one wholly beside the text leaves nothing to draw.
    const double left = std::max(0.0, band.offset);
    const double right = std::min(layout.textWidth + 2, band.offset + band.width);
    if (right <= left) return;
    // QImage::copy() counts device pixels, so the logical range is scaled by the ratio.
    const QRect source(static_cast<int>(left * ratio), 0, static_cast<int>(std::ceil((right - left) * ratio)),
                       text_->highlight.height());
    QImage lit = text_->highlight.copy(source);
    lit.setDevicePixelRatio(ratio);
    {
        // The inner scope ends this painter before the strip is drawn.
        QPainter fade(&lit);
        // DestinationIn keeps the strip's own colour and multiplies its alpha by the gradient's,
        // so the empty space between glyphs stays empty.
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // The gradient spans the whole band, even the part cut away. In the example above it runs
        // from -20 to 40, so the peak stays in the band's middle and does not shift at the edges.
        QLinearGradient gradient(QPointF(band.offset - left, 0), QPointF(band.offset - left + band.width, 0));
        gradient.setColorAt(0, QColor(0, 0, 0, 0));
        gradient.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, static_cast<float>(ShimmeringText::highlightOpacity)));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        fade.fillRect(QRectF(0, 0, right - left, lit.height() / ratio), gradient);
    }
    painter.drawImage(QPointF(origin.x() + left, origin.y()), lit);
}

void RecordingOverlayPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The time is read once per frame, so the mark and the shimmer show the same instant.
    paintFrame(painter, time_());
}

} // namespace orvane
