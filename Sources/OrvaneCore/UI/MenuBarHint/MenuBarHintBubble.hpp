#pragma once

#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace orvane {

// The bubble of the hint: the glyph, the sentence and "Got it", on the dark rounded card.
class MenuBarHintBubble : public QWidget {
public:
    MenuBarHintBubble(const QString& message, std::function<void()> onDismiss, QWidget* parent = nullptr);
    QAbstractButton* gotIt() const { return gotIt_; }
    // The bubble's height at the hint's width, without the arrow.
    static double measure(const QString& message);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QAbstractButton* gotIt_;
};

} // namespace orvane
