#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvane {

class TextButton : public QAbstractButton {
public:
    // bordered: the everyday button on an inset fill; link: accent text; plain: secondary text.
    enum class Style { bordered, link, plain };
    TextButton(Style style, const QString& title, QWidget* parent = nullptr);
    // Room around the title; each style starts with its own.
    void setPadding(double horizontal, double vertical);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Style style_;
    QSizeF padding_;
};

} // namespace orvane
