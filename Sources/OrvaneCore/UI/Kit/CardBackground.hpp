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

// Content on a rounded card in the card fill of the scheme, with a hairline drawn over the content. It adds
// no padding; with no content it draws nothing.
class CardBackground : public QWidget {
public:
    CardBackground(double radius, QWidget* parent);
    QVBoxLayout* contentLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void addContent(QWidget* content);

private:
    double radius_;
    QVBoxLayout* layout_;
    QWidget* hairline_;
};

} // namespace orvane
