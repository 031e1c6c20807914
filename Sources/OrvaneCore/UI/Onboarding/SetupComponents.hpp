#pragma once

// What the setup's views share beyond their own headers: the green of the success marks and the
// painting of a card's top band.

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string_view>

class QVBoxLayout;
class QHBoxLayout;

namespace orvane::setup {

// The green of the setup's success marks: the installed app's badge and the first dictation's check.
constexpr Rgba successGreen{52 / 255.0, 199 / 255.0, 89 / 255.0, 1};

// Fills a band across the top of a card: the card's top corners, square below.
void paintCardTop(QPainter& painter, const QRectF& band, const QColor& color);

} // namespace orvane::setup
