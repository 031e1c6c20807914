#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QWidget>

#include <functional>

namespace orvane {

// A run of plain text in a theme font and a colour picked from the scheme at every paint. It never reads
// markup, so outside text (app names, dictated text) shows exactly as it is.
class KitText : public QWidget {
public:
    enum class Mode { oneLine, elided, wrapped };
    using ColorRole = std::function<Rgba(ColorScheme)>;

    KitText(QString text, FontSpec font, ColorRole color, Mode mode = Mode::oneLine, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setFont(const FontSpec& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return mode_ == Mode::wrapped; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    FontSpec spec_;
    ColorRole color_;
    Mode mode_;
};

} // namespace orvane
