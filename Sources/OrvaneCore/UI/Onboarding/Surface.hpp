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

// A widget that fills itself with a colour of the scheme.
class Surface : public QWidget {
public:
    using Role = std::function<Rgba(ColorScheme)>;
    explicit Surface(Role role, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Role role_;
};

} // namespace orvane::setup
