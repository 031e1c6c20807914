#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/UI/Kit/CardBackground.hpp"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

// The kit's card behind grouped content: continuous corners of 18.
class CardSurface : public CardBackground {
public:
    explicit CardSurface(QWidget* content = nullptr, QWidget* parent = nullptr);
};

// Wraps a content widget in a card surface.
CardSurface* cardSurface(QWidget* content);

} // namespace orvane
