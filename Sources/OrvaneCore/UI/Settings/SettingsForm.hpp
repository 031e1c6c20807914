#pragma once

// The grouped form the settings contents are laid out in: sections of rows on rounded panels, texts
// always plain. The desktop's own controls in it take the kit's style (KitStyle.hpp).

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace orvane::settingsForm {

inline constexpr Rgba orange{0.95, 0.55, 0.12, 1};
inline constexpr Rgba green{0.20, 0.70, 0.35, 1};

// Surface and sidebar colours of the sheet and the shortcut card.
constexpr Rgba surface(ColorScheme scheme) { return OrvaneTheme::cardFill(scheme); }
constexpr Rgba sidebar(ColorScheme scheme) { return OrvaneTheme::insetFill(scheme); }

// A titled group of rows on a panel; rows are added to contentLayout().
class Section : public QWidget {
public:
    explicit Section(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return rows_; }
    // A row of the section: the widget, with a hairline above it when it is not the first.
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* panel_;
    QVBoxLayout* rows_;
};

// The form's small print: a wrapped caption-sized label.
KitText* caption(const QString& text, KitText::ColorRole color = OrvaneTheme::secondary);
KitText::ColorRole fixed(Rgba color);

// A row with a leading column and a trailing control.
QWidget* labelled(QWidget* leading, QWidget* trailing);
QWidget* stack(std::initializer_list<QWidget*> widgets, int spacing = 4);

// The widget inside the given margins (plain texts keep no margins of their own).
QWidget* padded(QWidget* widget, int left, int top, int right, int bottom);

// A padlock drawn in the secondary colour, for the privacy lines.
QWidget* lockIcon();

// Replaces every child of a layout.
void clear(QBoxLayout* layout);

} // namespace orvane::settingsForm
