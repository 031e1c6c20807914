/*
 * A push button fixed to the light style; all its other behaviour comes from KitButton.
 */
#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/UI/Kit/KitButton.hpp"

#include <QAbstractButton>

#include <functional>

namespace orvane {

class LightButton : public KitButton {
public:
    explicit LightButton(const QString& title, QWidget* parent = nullptr) : KitButton(Style::light, title, parent) {}
};

} // namespace orvane
