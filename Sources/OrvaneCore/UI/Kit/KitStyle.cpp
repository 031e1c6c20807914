/*
 * Draws the standard Qt widgets in the kit's look, with Fusion underneath for whatever is not
 * handled here. Qt asks the style for sizes, then for the rectangles of parts, then for the
 * painting, and these answers must agree with one another. Colours are looked up for the current
 * scheme at each call, so a repaint is enough to follow a change of appearance. The helper
 * functions at the end leave dynamic properties on widgets and actions, which the style reads back
 * when it measures or paints. Installation needs an existing application object and takes effect
 * once.
 */
#include "OrvaneCore/UI/Kit/KitStyle.hpp"

#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace orvane::kit {

namespace L = ControlLooks;

namespace {

// These names link the helpers that mark a widget or action with the code that paints it. Both
// sides must use the same constant, since a property that is not found simply reads as unset.
constexpr const char* roleProperty = "kitRole";
constexpr const char* menuTextProperty = "kitMenuText";
constexpr const char* switchProperty = "kitSwitch";
constexpr const char* fieldProperty = "kitField";
// Extra width added to a picker's size. The edit field's rectangle does not subtract it, so it
// ends up as spare room for the text.
constexpr int comboTextSlack = 6;

ColorScheme scheme() { return Appearance::current(); }

// Qt may call a style without a widget, and a null one counts as an ordinary check box.
bool isSwitch(const QWidget* widget) { return widget && widget->property(switchProperty).toBool(); }

// A null widget, a missing property and an unknown word all lead to the standard role.
L::ButtonRole roleOf(const QWidget* widget)
{
    const QString role = widget ? widget->property(roleProperty).toString() : QString();
    if (role == QLatin1String("prominent"))
        return L::ButtonRole::prominent;
    if (role == QLatin1String("destructive"))
        return L::ButtonRole::destructive;
    return L::ButtonRole::standard;
}

// A field unless its owner asked for none: line edits with a frame, editors marked bordered.
bool isBorderedField(const QWidget* widget, bool framed)
{
    // Three outcomes: with no property the caller's default decides, "bordered" gives a field, and
    // another value gives none, whatever the frame says.
    const QVariant field = widget ? widget->property(fieldProperty) : QVariant();
    if (field.isValid())
        return field.toString() == QLatin1String("bordered");
    return framed;
}

// Focus shows only after keyboard navigation, so a click never leaves a ring behind.
bool showsFocus(const QStyleOption* option)
{
    // Both flags are needed: the first says the widget has focus, the second that the keyboard is
    // being used to move it.
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

bool enabled(const QStyleOption* option) { return option->state & QStyle::State_Enabled; }

QRectF crisp(const QRect& rect, double inset = 0.5)
{
    // Converted to QRectF first, so the full width counts: a 100 by 30 rectangle at the origin
    // becomes 0.5 to 99.5 across and 0.5 to 29.5 down.
    return QRectF(rect).adjusted(inset, inset, -inset, -inset);
}

void fillField(QPainter* painter, const QRectF& area, const L::Field& look)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    fillContinuousRect(*painter, area, L::fieldRadius, color(look.fill), color(look.border), look.borderWidth);
    painter->restore();
}

void focusRing(QPainter* painter, const QRectF& around, double radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the path, so the ring reaches 1 unit to either side of the
    // given rectangle. Callers allow for that when they choose it.
    painter->setPen(QPen(color(OrvaneBrand::accent.withAlpha(0.6)), 2));
    painter->drawPath(continuousRect(around, radius));
    painter->restore();
}

// A check mark fitted to a box.
void checkMark(QPainter* painter, const QRectF& box, const QColor& ink)
{
    // The line is 12% of the box's width but at least 1.6: a 20 wide box gets 2.4, while a 12 wide
    // one would get 1.44 and is raised. The pen and brush are left changed, so the caller must
    // save and restore the painter.
    QPen pen(ink, std::max(1.6, box.width() * 0.12));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double w = box.width(), h = box.height();
    // The points are fractions of the box, so the mark scales with it. In a 20 by 20 box it runs
    // from (5.2, 10.4) down to (8.6, 13.6) and up to (14.8, 6.8).
    painter->drawPolyline(QPolygonF({QPointF(box.left() + w * 0.26, box.top() + h * 0.52),
                                     QPointF(box.left() + w * 0.43, box.top() + h * 0.68),
                                     QPointF(box.left() + w * 0.74, box.top() + h * 0.34)}));
}

void paintCheckBox(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    // A partly checked box counts as on here, so it gets the filled look and then a dash in place
    // of the check mark.
    const bool on = option->state & (QStyle::State_On | QStyle::State_NoChange);
    const bool pressed = option->state & QStyle::State_Sunken;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (isSwitch(widget)) {
        // A switch has two positions, so its colour and knob follow State_On alone and a partly
        // checked state shows as off.
        const auto look = L::switchTrack(option->state & QStyle::State_On, enabled(option), scheme());
        // The centre of a QRect is a whole pixel, hence the added half: for a height of 23
        // starting at 0 it is 11, and 11.5 is the true middle.
        const QRectF track = QRectF(0, 0, L::switchWidth, L::switchHeight)
                                 .translated(option->rect.left(), option->rect.center().y() + 0.5 - L::switchHeight / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color(look.fill));
        painter->drawPath(capsule(track));
        // The knob keeps 2 units of track around it. When on, it is placed from the right edge by
        // the same 2 units plus its own width.
        const double knob = L::switchHeight - 4;
        const double x = (option->state & QStyle::State_On) ? track.right() - 2 - knob : track.left() + 2;
        // A translucent copy half a unit lower, drawn before the knob, so what stays visible is a
        // thin shade along its lower rim.
        painter->setBrush(QColor(0, 0, 0, 40));
        painter->drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
        painter->setBrush(color(look.mark));
        painter->drawEllipse(QRectF(x, track.top() + 2, knob, knob));
        if (showsFocus(option))
            focusRing(painter, track.adjusted(-2, -2, 2, 2), L::switchHeight / 2 + 2);
        painter->restore();
        return;
    }
    const auto look = L::checkBox(on, enabled(option), pressed, scheme());
    const double side = L::checkBoxSide;
    // Centred in the given rectangle, so the box keeps its fixed side even where the layout hands
    // over a larger area.
    const QRectF box(option->rect.left() + (option->rect.width() - side) / 2.0,
                     option->rect.top() + (option->rect.height() - side) / 2.0, side, side);
    fillContinuousRect(*painter, box.adjusted(0.5, 0.5, -0.5, -0.5), L::checkBoxRadius, color(look.fill),
                       color(look.border), look.borderWidth);
    // Tested before the plain on state, because a partly checked box also has that flag set above.
    // The dash stops 4.5 units short of either side.
    if (option->state & QStyle::State_NoChange) {
        painter->setPen(QPen(color(look.mark), 2, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(box.left() + 4.5, box.center().y()), QPointF(box.right() - 4.5, box.center().y()));
    } else if (on) {
        checkMark(painter, box, color(look.mark));
    }
    painter->restore();
}

void paintRadio(const QStyleOption* option, QPainter* painter)
{
    const bool on = option->state & QStyle::State_On;
    // Radio buttons share the colours of the check box and differ in shape and mark.
    const auto look = L::checkBox(on, enabled(option), option->state & QStyle::State_Sunken, scheme());
    const double side = L::checkBoxSide;
    const QRectF circle(option->rect.left() + (option->rect.width() - side) / 2.0,
                        option->rect.top() + (option->rect.height() - side) / 2.0, side, side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // This pen is centred on the circle's edge, so the half-unit inset of the ellipse keeps a
    // border of width 1 within the square.
    painter->setPen(QPen(color(look.border), look.borderWidth));
    painter->setBrush(color(look.fill));
    painter->drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color(look.mark));
        const double d = L::radioDot;
        painter->drawEllipse(QRectF(circle.center().x() - d / 2, circle.center().y() - d / 2, d, d));
    }
    painter->restore();
}

void paintButtonBevel(const QStyleOptionButton* option, QPainter* painter, const QWidget* widget)
{
    // A checked checkable button counts as pressed, so it keeps that look until it is switched
    // off.
    const bool pressed = option->state & (QStyle::State_Sunken | QStyle::State_On);
    const auto look = L::button(roleOf(widget), enabled(option), pressed, option->state & QStyle::State_MouseOver,
                                scheme());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A flat button has no bevel at rest and gains one while hovered, pressed or checked.
    if (!(option->features & QStyleOptionButton::Flat) || pressed || (option->state & QStyle::State_MouseOver))
        fillContinuousRect(*painter, crisp(option->rect), L::buttonRadius, color(look.fill), color(look.border), 1);
    // The ring lies 1 unit inside the edge, so the outer half of its 2 unit line still fits in the
    // widget and is not clipped.
    if (showsFocus(option))
        focusRing(painter, QRectF(option->rect).adjusted(1, 1, -1, -1), L::buttonRadius);
    painter->restore();
}

QPalette withText(QPalette palette, QPalette::ColorRole role, const QColor& ink)
{
    // Qt picks the colour group from the state of the widget and its window. Setting one group
    // would let the old colour return when the window loses focus or the widget is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, ink);
    return palette;
}

void paintScrollBar(const QStyleOptionSlider* option, QPainter* painter, const QStyle* style, const QWidget* widget)
{
    // Being over the bar at all already gives the hover look below. The press is stricter: it must
    // be on the handle, so a press in the groove does not darken it.
    const bool hovered = (option->state & QStyle::State_MouseOver) &&
                         (option->activeSubControls & QStyle::SC_ScrollBarSlider);
    const bool pressed = (option->state & QStyle::State_Sunken) &&
                         (option->activeSubControls & QStyle::SC_ScrollBarSlider);
    const auto look = L::scroller(hovered || (option->state & QStyle::State_MouseOver), pressed, scheme());
    // With an empty range there is nothing to scroll, so no handle is drawn. The groove is not
    // painted in either case.
    if (option->minimum == option->maximum)
        return;
    // Asked from the style itself, so the handle is painted exactly where subControlRect places
    // it.
    QRectF handle = style->subControlRect(QStyle::CC_ScrollBar, option, QStyle::SC_ScrollBarSlider, widget);
    const double inset = look.inset;
    handle = option->orientation == Qt::Horizontal ? handle.adjusted(inset, inset, -inset, -inset)
                                                   : handle.adjusted(inset, inset, -inset, -inset);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(look.handle));
    painter->drawPath(capsule(handle));
    painter->restore();
}

void paintComboBox(const QStyleOptionComboBox* option, QPainter* painter, const QStyle* style, const QWidget* widget)
{
    const bool focused = option->state & QStyle::State_HasFocus && option->state & QStyle::State_KeyboardFocusChange;
    const bool open = option->state & QStyle::State_On;
    // An open list gives the picker the same look as keyboard focus.
    auto look = L::field(focused || open, enabled(option), scheme());
    // Hover tints the fill slightly, and gives way to the focused and open looks.
    if (option->state & QStyle::State_MouseOver && !focused && !open)
        look.fill = mix(look.fill, OrvaneTheme::primary(scheme()), 0.04);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A frameless picker has no field behind it, but its chevrons are still drawn.
    if (option->frame)
        fillField(painter, crisp(option->rect), look);
    const QRect arrow = style->subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxArrow, widget);
    const QColor ink = color(enabled(option) ? OrvaneTheme::secondary(scheme()) : L::palette(scheme()).disabledText);
    // Two small chevrons, up and down: the picker opens a list around the choice.
    QPen pen(ink, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The chevrons mirror each other around this point: their tips are 5 units above and below it
    // and their open ends 1.5 units, which leaves a gap of 3 between them.
    const QPointF c = QRectF(arrow).center();
    painter->drawPolyline(QPolygonF({QPointF(c.x() - 3.5, c.y() - 1.5), QPointF(c.x(), c.y() - 5), QPointF(c.x() + 3.5, c.y() - 1.5)}));
    painter->drawPolyline(QPolygonF({QPointF(c.x() - 3.5, c.y() + 1.5), QPointF(c.x(), c.y() + 5), QPointF(c.x() + 3.5, c.y() + 1.5)}));
    painter->restore();
}

// Also used for tool tips, so a change here affects both.
void paintMenuPanel(const QStyleOption* option, QPainter* painter)
{
    const auto p = L::palette(scheme());
    painter->save();
    painter->fillRect(option->rect, color(p.surface));
    painter->setPen(QPen(color(OrvaneTheme::cardStroke(scheme()).withAlpha(scheme() == ColorScheme::dark ? 0.16 : 0.14)), 1));
    painter->setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle, so the half-unit inset keeps the 1 unit outline within
    // the panel.
    painter->drawRect(crisp(option->rect));
    painter->restore();
}

void paintMenuBarItem(const QStyleOptionMenuItem* item, QPainter* painter, const QStyle* style)
{
    const auto p = L::palette(scheme());
    // The item repaints its own background in the bar's colour, which removes an earlier highlight
    // and matches the empty area beside it.
    painter->fillRect(item->rect, color(p.window));
    // A disabled title is not highlighted when the selection passes over it.
    const bool highlighted = (item->state & QStyle::State_Selected) && (item->state & QStyle::State_Enabled);
    const bool open = item->state & QStyle::State_Sunken;
    if (highlighted || open) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(continuousRect(QRectF(item->rect).adjusted(2, 3, -2, -3), 5),
                          color(OrvaneTheme::primary(scheme()).withAlpha(0.1)));
        painter->restore();
    }
    const QPalette ink = withText(item->palette, QPalette::ButtonText,
                                  color(enabled(item) ? p.text : p.disabledText));
    // TextShowMnemonic turns the "&" in a title into an underline, where it would otherwise be
    // drawn as a character.
    style->drawItemText(painter, item->rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine,
                        ink, enabled(item), item->text, QPalette::ButtonText);
}

} // namespace

// The proxy takes ownership of the Fusion style created here.
KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KitStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Hover looks need hover events.
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void KitStyle::unpolish(QWidget* widget) { QProxyStyle::unpolish(widget); }

QPalette KitStyle::standardPalette() const { return palette(Appearance::current()); }

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // Measured from the idle look, so the space a bar takes in the layout does not change while it
    // is hovered or pressed.
    case PM_ScrollBarExtent: return static_cast<int>(L::scroller(false, false, scheme()).thickness);
    case PM_ScrollBarSliderMin: return static_cast<int>(L::scroller(false, false, scheme()).minimumLength);
    // The size depends on the switch mark, and paintCheckBox tests the same mark, so the room
    // reserved and the shape painted belong together.
    case PM_IndicatorWidth: return isSwitch(widget) ? static_cast<int>(L::switchWidth) : static_cast<int>(L::checkBoxSide);
    case PM_IndicatorHeight: return isSwitch(widget) ? static_cast<int>(L::switchHeight) : static_cast<int>(L::checkBoxSide);
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return static_cast<int>(L::checkBoxSide);
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing: return 8;
    case PM_MenuBarPanelWidth: return 0;
    case PM_MenuBarItemSpacing: return 2;
    case PM_MenuBarHMargin: return 4;
    default: break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    switch (hint) {
    // Opens the list as a popup menu over the picker instead of a plain drop-down below it.
    case SH_ComboBox_Popup: return 1;
    case SH_ScrollBar_ContextMenu: return 0;
    // A click in the groove brings the handle to that spot rather than moving by a page.
    case SH_ScrollBar_LeftClickAbsolutePosition: return 1;
    case SH_DialogButtonBox_ButtonsHaveIcons: return 0;
    default: break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const
{
    switch (type) {
    // A label of 40 by 16 gives a button of 68 by 30, since 16 + 12 is under the minimum height. A
    // label 20 tall gives 32.
    case CT_PushButton: {
        // The label, 14 points either side, as tall as the kit's own buttons; no minimum width of the
        // platform's own, so a short title keeps a short button.
        return {size.width() + 28, std::max(size.height() + 12, 30)};
    }
    // The 10 and 26 must match the margins of the edit field in subControlRect. Text 100 wide asks
    // for 142, and taking off the margins leaves 106, which is the text plus the slack.
    case CT_ComboBox:
        // The toolkit measures the items by their ink and draws the choice 1 point inside the field on each
        // side: without the slack, a choice ending in a narrow letter ("Keep it literal") lost it.
        return {size.width() + 10 + 26 + comboTextSlack, std::max(size.height() + 10, 30)};
    default: break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                               const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        // The cast gives null when the option is of another type, and the question then goes on to
        // Fusion.
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QRect r = bar->rect;
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const int track = horizontal ? r.width() : r.height();
            const auto look = L::scroller(false, false, scheme());
            const auto span = L::scrollerHandle(track, bar->minimum, bar->maximum, bar->pageStep, bar->sliderPosition,
                                                look.minimumLength);
            // Start and length are rounded once and then shared by the parts below, so these meet
            // without a gap. On a track of 200, a start of 50.4 and a length of 40.3 give 0 to 50,
            // 50 to 90 and 90 to 200.
            const int start = static_cast<int>(std::lround(span.start));
            const int length = static_cast<int>(std::lround(span.length));
            // Turns a stretch along the track into a rectangle across the bar's full thickness, so
            // the cases below need not know the orientation.
            const auto along = [&](int from, int size) {
                return horizontal ? QRect(r.left() + from, r.top(), size, r.height())
                                  : QRect(r.left(), r.top() + from, r.width(), size);
            };
            switch (sub) {
            case SC_ScrollBarGroove: return r;
            case SC_ScrollBarSlider: return along(start, length);
            case SC_ScrollBarSubPage: return along(0, start);
            case SC_ScrollBarAddPage: return along(start + length, track - start - length);
            // The arrow buttons and other parts get an empty rectangle, so they take no room on
            // the bar.
            default: return {};
            }
        }
    }
    if (control == CC_ComboBox) {
        const QRect r = option->rect;
        switch (sub) {
        // QRect's right edge is its last pixel. For a picker 100 wide at 0 it is 99, so the arrow
        // covers 75 to 98 and the edit field 10 to 73, and the two do not overlap.
        case SC_ComboBoxArrow: return QRect(r.right() - 24, r.top(), 24, r.height());
        case SC_ComboBoxEditField: return r.adjusted(10, 1, -26, -1);
        case SC_ComboBoxFrame: return r;
        // The list is placed from the picker's own rectangle, which goes with the popup hint in
        // styleHint.
        case SC_ComboBoxListBoxPopup: return r;
        default: break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect KitStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return QProxyStyle::subElementRect(element, option, widget);
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // A return means the element is finished, even if nothing was drawn. A break passes it to
    // Fusion, which is also what happens when an option has an unexpected type.
    switch (element) {
    case PE_IndicatorCheckBox: paintCheckBox(option, painter, widget); return;
    case PE_IndicatorRadioButton: paintRadio(option, painter); return;
    case PE_FrameFocusRect:
        // Buttons and pickers ring their own shape; labels of check boxes and radio buttons get a ring.
        if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QComboBox*>(widget) || isSwitch(widget))
            return;
        // Widened by 2 units at the sides so the ring does not touch the label's first and last
        // letters. The height stays as given.
        if (showsFocus(option))
            focusRing(painter, QRectF(option->rect).adjusted(-2, 0, 2, 0), 4);
        return;
    case PE_PanelButtonCommand:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            paintButtonBevel(button, painter, widget);
            return;
        }
        break;
    case PE_PanelLineEdit:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            // Inside a picker's editor the picker draws the field.
            if (widget && qobject_cast<const QComboBox*>(widget->parentWidget()))
                return;
            // A line edit without a frame reports a line width of 0, and this is the default when
            // no property was set.
            if (!isBorderedField(widget, frame->lineWidth > 0))
                return;
            // Unlike buttons, a text field shows focus however it was gained, since a click there
            // also decides where typing goes.
            fillField(painter, crisp(option->rect), L::field(option->state & State_HasFocus, enabled(option), scheme()));
            return;
        }
        break;
    case PE_FrameLineEdit: return; // the panel draws the field and its border
    case PE_Frame:
        // A text editor marked as a field: the field behind its transparent viewport.
        if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)) {
            // The default is false here, so an editor that was not marked gets no field, and
            // Fusion's frame is left out too.
            if (isBorderedField(widget, false))
                fillField(painter, crisp(option->rect), L::field(widget->hasFocus(), enabled(option), scheme()));
            return;
        }
        break;
    case PE_PanelMenu:
    case PE_FrameMenu: paintMenuPanel(option, painter); return;
    case PE_PanelMenuBar: painter->fillRect(option->rect, color(L::palette(scheme()).window)); return;
    case PE_PanelTipLabel: paintMenuPanel(option, painter); return;
    default: break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    switch (element) {
    case CE_PushButtonBevel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            paintButtonBevel(button, painter, widget);
            return;
        }
        break;
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // Works on a copy, because the option is shared with the caller and must not change.
            QStyleOptionButton label(*button);
            const bool pressed = button->state & (State_Sunken | State_On);
            // The same inputs as in paintButtonBevel, so the ink fits the fill. This has to come
            // before the pressed flags are removed from the copy.
            const auto look = L::button(roleOf(widget), enabled(button), pressed, button->state & State_MouseOver, scheme());
            label.palette = withText(label.palette, QPalette::ButtonText, color(look.label));
            // The label does not shift while pressed: the fill shows the press.
            label.state &= ~(State_Sunken | State_On);
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
        break;
    case CE_ComboBoxLabel:
        // The choice ends in "…" where the picker is narrower than its text, rather than being cut.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && !combo->editable) {
            const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
            const QColor ink = color(enabled(combo) ? L::palette(scheme()).text : L::palette(scheme()).disabledText);
            painter->save();
            painter->setPen(ink);
            painter->drawText(field, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              combo->fontMetrics.elidedText(combo->currentText, Qt::ElideRight, field.width()));
            painter->restore();
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // A separator is a hairline that shows on the menu in both schemes.
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                const QRect r = item->rect;
                painter->fillRect(QRect(r.left() + 8, r.center().y(), r.width() - 16, 1),
                                  color(L::composite(L::palette(scheme()).separator, L::palette(scheme()).surface)));
                return;
            }
            const auto* menu = qobject_cast<const QMenu*>(widget);
            // The option does not carry its action, so the action is looked up by the middle of
            // the row. Outside a QMenu there is none, and the row is drawn the usual way.
            const QAction* action = menu ? menu->actionAt(item->rect.center()) : nullptr;
            // The presence of the property marks the row, and its value picks the ink, so a value
            // of false still means a text row.
            if (action && action->property(menuTextProperty).isValid()) {
                const bool dimmed = action->property(menuTextProperty).toBool();
                const auto p = L::palette(scheme());
                QStyleOptionMenuItem text(*item);
                // The action is disabled so that it cannot be chosen. Here the copy is made to
                // look enabled and unselected, which keeps Fusion from greying or highlighting it.
                text.state = (text.state | State_Enabled) & ~State_Selected;
                const QColor ink = color(dimmed ? p.secondaryText : p.text);
                // The menu hands a disabled row its palette's disabled group: every group takes the ink.
                for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                    text.palette.setColor(role, ink);
                text.palette.setCurrentColorGroup(QPalette::Active);
                QProxyStyle::drawControl(element, &text, painter, widget);
                return;
            }
        }
        break;
    case CE_MenuBarEmptyArea: painter->fillRect(option->rect, color(L::palette(scheme()).window)); return;
    case CE_MenuBarItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            paintMenuBarItem(item, painter, this);
            return;
        }
        break;
    case CE_ProgressBarGroove: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const Rgba track = OrvaneTheme::secondary(scheme());
        // Scales the colour's own alpha rather than replacing it: 0.5 becomes 0.15.
        painter->setBrush(color(track.withAlpha(track.alpha * 0.3)));
        painter->drawPath(capsule(QRectF(option->rect)));
        painter->restore();
        return;
    }
    case CE_ProgressBarContents:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            // Subtracted as doubles, because the difference of two extreme integers could
            // overflow. A busy bar has equal limits, so its range is 0 and no contents are drawn.
            const double range = double(bar->maximum) - bar->minimum;
            const double fraction = range > 0 ? std::clamp((double(bar->progress) - bar->minimum) / range, 0.0, 1.0) : 0;
            if (fraction <= 0)
                return;
            QRectF filled(bar->rect);
            // At least as wide as it is tall, so the rounded ends stay whole. A bar of 100 by 6 at
            // 2% would be 2 wide and is drawn 6 wide.
            filled.setWidth(std::max(filled.height(), filled.width() * fraction));
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(color(OrvaneBrand::accent));
            painter->drawPath(capsule(filled));
            painter->restore();
            return;
        }
        break;
    // Returns without drawing, so progress bars show no percentage text.
    case CE_ProgressBarLabel: return;
    default: break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Passes this style along, so the painter gets its part rectangles from the override
            // above.
            paintScrollBar(bar, painter, this, widget);
            return;
        }
    }
    if (control == CC_ComboBox) {
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            paintComboBox(combo, painter, this, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QPalette palette(ColorScheme scheme)
{
    const auto p = L::palette(scheme);
    const bool dark = scheme == ColorScheme::dark;
    QPalette palette;
    // Without a group, setColor writes to the active, inactive and disabled groups together. The
    // disabled colours further down must therefore come last, or these calls would replace them.
    const auto set = [&](QPalette::ColorRole role, const Rgba& value) { palette.setColor(role, color(value)); };
    set(QPalette::Window, p.window);
    set(QPalette::WindowText, p.text);
    set(QPalette::Base, p.field);
    set(QPalette::AlternateBase, OrvaneTheme::insetFill(scheme));
    set(QPalette::Text, p.text);
    set(QPalette::PlaceholderText, p.secondaryText);
    set(QPalette::Button, L::button(L::ButtonRole::standard, true, false, false, scheme).fill);
    set(QPalette::ButtonText, p.text);
    set(QPalette::BrightText, OrvaneTheme::white);
    set(QPalette::Highlight, p.accent);
    set(QPalette::HighlightedText, p.onAccent);
    set(QPalette::Link, p.accent);
    set(QPalette::LinkVisited, p.accent);
    set(QPalette::ToolTipBase, p.surface);
    set(QPalette::ToolTipText, p.text);
    // The bevel shades Fusion still reads for separators and frames.
    const Rgba shade = dark ? OrvaneTheme::white : OrvaneTheme::black;
    set(QPalette::Light, L::composite(shade.withAlpha(dark ? 0.16 : 0.04), p.surface));
    set(QPalette::Midlight, L::composite(shade.withAlpha(dark ? 0.12 : 0.08), p.surface));
    set(QPalette::Mid, L::composite(shade.withAlpha(0.2), p.surface));
    set(QPalette::Dark, L::composite(shade.withAlpha(0.3), p.surface));
    set(QPalette::Shadow, L::composite(OrvaneTheme::black.withAlpha(0.4), p.surface));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color(p.disabledText));
    // A selection in a disabled widget stays visible, at a lower strength.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, color(p.accent.withAlpha(0.4)));
    return palette;
}

void installStyle()
{
    static bool installed = false;
    // Without an application object the flag stays false, so a later call can still install the
    // style.
    if (installed || !qApp)
        return;
    installed = true;
    // The application takes ownership of the style.
    QApplication::setStyle(new KitStyle);
    QApplication::setFont(font(OrvaneTheme::callout));
    // Tool tips keep a palette apart from the application's, so both are set. The lambda captures
    // nothing and can outlive this function as the handler of the signal below.
    const auto apply = [](ColorScheme scheme) {
        QApplication::setPalette(palette(scheme));
        QToolTip::setPalette(palette(scheme));
    };
    apply(Appearance::current());
    // With qApp as the context, the connection ends together with the application object.
    QObject::connect(&Appearance::shared(), &Appearance::changed, qApp, apply);
}

void markProminent(QAbstractButton* button, bool prominent)
{
    // An invalid QVariant removes the property, which returns the button to the standard role. The
    // destructive mark uses the same property, so it is cleared as well.
    button->setProperty(roleProperty, prominent ? QVariant(QStringLiteral("prominent")) : QVariant());
    // Qt does not repaint when a dynamic property changes, so the repaint is asked for here.
    button->update();
}
// Turns an action into a line of text in its menu: disabling stops it from being chosen, and the
// property makes drawControl paint it in readable ink. The dimmed flag selects the secondary text
// colour.
void markMenuText(QAction* action, bool dimmed)
{
    action->setEnabled(false);
    action->setProperty(menuTextProperty, dimmed);
}

// Replaces an earlier prominent mark, since a button has one role at a time.
void markDestructive(QAbstractButton* button) { button->setProperty(roleProperty, QStringLiteral("destructive")); }

void makeSwitch(QCheckBox* box)
{
    box->setProperty(switchProperty, true);
    // A switch carries no label of its own, so text set before this call is lost.
    box->setText(QString());
    // The indicator's size and the text have both changed, so the layout has to ask for the size
    // again.
    box->updateGeometry();
}

// Nothing here sets a palette of its own: a widget's own palette keeps the colours of the scheme it was
// set in, while everything else follows the application's palette as the appearance changes.
void seeThrough(QAbstractScrollArea* area)
{
    // The area, its viewport and the content widget each fill their own background, and one of
    // them left on would hide what lies behind. Call this after the content widget is set, since a
    // later one is not reached.
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget())
        scroll->widget()->setAutoFillBackground(false);
}

void styleTextInput(QWidget* input, bool bordered)
{
    // The style draws the field, or nothing behind a borderless one.
    input->setProperty(fieldProperty, bordered ? QStringLiteral("bordered") : QStringLiteral("borderless"));
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        // The frame setting is kept in step with the property, so the widget's own measurements
        // agree with what the style paints.
        line->setFrame(bordered);
        if (bordered)
            line->setTextMargins(6, 4, 6, 4);
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(input)) {
        // A styled panel makes the editor ask the style for its frame, which is where the field is
        // painted. With no frame that request is not made.
        area->setFrameShape(bordered ? QFrame::StyledPanel : QFrame::NoFrame);
        // The viewport lies on top of the field and would cover it if it filled its background.
        area->viewport()->setAutoFillBackground(false);
        // Inside a border the text keeps the room a line edit's text has.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(input); plain && bordered)
            plain->document()->setDocumentMargin(6);
    }
    input->update();
}

} // namespace orvane::kit
