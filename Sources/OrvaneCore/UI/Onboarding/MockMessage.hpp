/*
 * Shows a name and a text with a tint, all given at construction; there are no setters, so another
 * line needs another widget.
 */
#pragma once

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string_view>

namespace orvane::setup {

// One line of a mock chat.
class MockMessage : public QWidget {
public:
    MockMessage(const QString& name, const QString& text, const QColor& tint, QWidget* parent = nullptr);
};

} // namespace orvane::setup
