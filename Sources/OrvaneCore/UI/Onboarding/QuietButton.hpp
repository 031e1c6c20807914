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

// A secondary action on a faint fill, with an optional leading symbol.
class QuietButton : public QAbstractButton {
public:
    explicit QuietButton(const QString& title, std::string_view symbol = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string_view symbol_;
};

} // namespace orvane::setup
