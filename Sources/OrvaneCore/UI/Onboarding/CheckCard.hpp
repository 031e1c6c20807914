/*
 * Puts a question, an optional note, the widgets that demonstrate the matter and the buttons that
 * answer it into one ShadowCard.
 */
#pragma once

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/UI/Onboarding/ShadowCard.hpp"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string_view>

namespace orvane::setup {

// A yes-or-no question around a live demonstration.
class CheckCard : public ShadowCard {
public:
    // The leading widget may be null, as the microphone check passes when no devices are listed.
    CheckCard(const QString& question, const std::optional<QString>& note, QWidget* leading, QWidget* subject,
              QWidget* buttons, QWidget* parent = nullptr);
};

} // namespace orvane::setup
