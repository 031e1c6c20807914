/*
 * Declares a widget that paints a tinted background behind its content and hands out its layout,
 * so that callers can add more widgets within the same padding.
 */
#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace orvane {

// A padded, tinted well (radius 14) around its content.
class InsetPanel : public QWidget {
public:
    InsetPanel(QWidget* content, double padding, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* layout_;
};

} // namespace orvane
