/*
 * Builds a card from one first-use choice, fixed at construction: a header with its icon and
 * title, then the spoken sample above the typed one.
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

// The before-and-after sample of a first use.
class SamplePreview : public ShadowCard {
public:
    explicit SamplePreview(OnboardingFeature::FirstUse choice, QWidget* parent = nullptr);
};

} // namespace orvane::setup
