#pragma once

// The small views the setup screens are built from. Each takes plain values and reads only the appearance;
// none reads the store or sends an action.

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
