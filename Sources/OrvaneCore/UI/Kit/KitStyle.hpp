#pragma once

// The desktop's own controls (scroll bars, check boxes, radio buttons, switches, pickers, push buttons,
// fields, progress bars, menus and the menu bar) drawn in the kit's looks for the scheme in effect. One
// style serves the whole application; it picks the scheme at every paint and puts the application's
// palette on the new scheme when the appearance changes, so an open window follows at once.

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QPalette>
#include <QProxyStyle>

class QAbstractButton;
class QAction;
class QAbstractScrollArea;
class QCheckBox;
class QWidget;

namespace orvane::kit {

class KitStyle final : public QProxyStyle {
public:
    KitStyle();

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    QPalette standardPalette() const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
};

// The application's palette for a scheme: every role the desktop's controls read.
QPalette palette(ColorScheme scheme);

// Makes the kit's style, palette and type the application's, and keeps the palette on the scheme in
// effect. Call once the application exists; later calls change nothing.
void installStyle();

// Roles a push button can play: the accent button for the one main action, and the red label of an
// action that deletes.
void markProminent(QAbstractButton* button, bool prominent = true);
void markDestructive(QAbstractButton* button);
// A menu row that only informs (a status line): it takes no clicks, as a disabled action, but reads as
// text in the primary colour, or the secondary one when dimmed, never in the faint disabled colour.
void markMenuText(QAction* action, bool dimmed);
// A check box drawn as an on/off switch, for rows whose label stands elsewhere.
void makeSwitch(QCheckBox* box);
// Text fields and editors: a rounded bordered field, or a borderless one on a fill of the caller's own.
void styleTextInput(QWidget* input, bool bordered);
// A scroll area that lets what lies behind it show through, in either scheme.
void seeThrough(QAbstractScrollArea* area);

} // namespace orvane::kit
