#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QWidget>

#include <functional>
#include <string_view>

namespace orvane {

// A run of plain text in a theme font and a colour picked from the scheme at every paint. It never reads
// markup, so outside text (app names, dictated text) shows exactly as it is. The text keeps inside the
// widget's contents margins.
class KitText : public QWidget {
public:
    enum class Mode { oneLine, elided, wrapped };
    using ColorRole = std::function<Rgba(ColorScheme)>;

    KitText(QString text, FontSpec font, ColorRole color, Mode mode = Mode::oneLine, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setFont(const FontSpec& font);
    // Leading unless set; wrapped lines are aligned the same way.
    void setAlignment(Qt::Alignment horizontal);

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
    Qt::Alignment horizontal_ = Qt::AlignLeft;
};

namespace kit {

// UTF-8, as the presenters and the stores hold text, as a QString.
QString qs(std::string_view utf8);

// A label of text that may come from outside (app names, dictated text, the presenters' strings): drawn as it
// is, never read as markup, and named by the same text for screen readers.
KitText* label(const QString& text, FontSpec font = OrvaneTheme::body, KitText::ColorRole color = OrvaneTheme::primary,
               KitText::Mode mode = KitText::Mode::oneLine);
KitText* label(std::string_view utf8, FontSpec font = OrvaneTheme::body,
               KitText::ColorRole color = OrvaneTheme::primary, KitText::Mode mode = KitText::Mode::oneLine);
KitText* label(const char* utf8, FontSpec font = OrvaneTheme::body, KitText::ColorRole color = OrvaneTheme::primary,
               KitText::Mode mode = KitText::Mode::oneLine);

} // namespace kit

} // namespace orvane
