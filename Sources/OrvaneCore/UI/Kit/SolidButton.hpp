/*
 * Gives KitButton's solid style its own type, with one constructor that leaves the size to
 * KitButton's default and one that passes it on.
 */
#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/UI/Kit/KitButton.hpp"

#include <QAbstractButton>

#include <functional>

namespace orvane {

class SolidButton : public KitButton {
public:
    explicit SolidButton(const QString& title, QWidget* parent = nullptr) : KitButton(Style::solid, title, parent) {}
    SolidButton(const QString& title, ButtonSize size, QWidget* parent = nullptr)
        : KitButton(Style::solid, title, parent, size)
    {
    }
};

} // namespace orvane
