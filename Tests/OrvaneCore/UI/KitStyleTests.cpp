// The desktop's own controls in the kit's style: drawn offscreen on a card in light and dark, and
// switched live in both directions without being built again.

#include "Support/Offscreen.hpp"

#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/CardSurface.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

namespace L = ControlLooks;

std::string nameOf(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

QColor colourOf(const Rgba& c) { return kit::color(c); }

// One of each control a settings pane or a page shows, on a card, under a menu bar.
struct Gallery {
    QWidget root;
    QMenuBar* menuBar;
    QCheckBox* on;
    QCheckBox* off;
    QCheckBox* toggle;
    QRadioButton* hold;
    QRadioButton* press;
    QComboBox* picker;
    QPushButton* standard;
    QPushButton* prominent;
    QPushButton* destructive;
    QLineEdit* field;
    QProgressBar* progress;
    QScrollArea* scroll;
    TextButton* link;

    Gallery()
    {
        root.resize(560, 560);
        auto* outer = new QVBoxLayout(&root);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        menuBar = new QMenuBar;
        menuBar->addMenu(QStringLiteral("Orvane Dazav"))->addAction(QStringLiteral("Quit Orvane Dazav"));
        outer->addWidget(menuBar);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 16, 20, 16);
        column->setSpacing(10);
        on = new QCheckBox(QStringLiteral("Play sound cues"));
        on->setChecked(true);
        off = new QCheckBox(QStringLiteral("Append a trailing space"));
        toggle = new QCheckBox;
        kit::makeSwitch(toggle);
        toggle->setChecked(true);
        hold = new QRadioButton(QStringLiteral("Hold to talk"));
        press = new QRadioButton(QStringLiteral("Press to start and stop"));
        auto* group = new QButtonGroup(&root);
        group->addButton(hold);
        group->addButton(press);
        hold->setChecked(true);
        picker = new QComboBox;
        picker->addItems({QStringLiteral("System default"), QStringLiteral("USB headset")});
        picker->setFixedWidth(240);
        auto* buttons = new QWidget;
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        standard = new QPushButton(QStringLiteral("Refresh"));
        prominent = new QPushButton(QStringLiteral("Download Pro model"));
        kit::markProminent(prominent);
        destructive = new QPushButton(QStringLiteral("Clear history"));
        kit::markDestructive(destructive);
        for (auto* b : {standard, prominent, destructive})
            row->addWidget(b);
        row->addStretch();
        field = new QLineEdit(QStringLiteral("me@example.com"));
        kit::styleTextInput(field, true);
        field->setFixedWidth(240);
        progress = new QProgressBar;
        progress->setRange(0, 100);
        progress->setValue(40);
        progress->setTextVisible(false);
        progress->setFixedSize(240, 6);
        scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedHeight(70);
        kit::seeThrough(scroll);
        auto* tall = new QWidget;
        tall->setFixedHeight(400);
        scroll->setWidget(tall);
        scroll->setWidgetResizable(true);
        link = new TextButton(TextButton::Style::link, QStringLiteral("support@zudavezovav.ai"));
        for (QWidget* w : std::initializer_list<QWidget*>{on, off, toggle, hold, press, picker, buttons, field, progress,
                                                          scroll, link})
            column->addWidget(w, 0, Qt::AlignLeft);
        column->addStretch();
        outer->addWidget(new CardSurface(content), 1);
        root.show();
    }

    // The box or circle of a check box or radio button, where the style lays it.
    QRect indicator(QAbstractButton* button) const
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const auto element = qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonIndicator
                                                                   : QStyle::SE_CheckBoxIndicator;
        return button->style()->subElementRect(element, &option, button).translated(button->mapTo(&root, QPoint(0, 0)));
    }
    QRect label(QAbstractButton* button) const
    {
        const QRect whole = areaIn(button, &root);
        return whole.adjusted(indicatorWidth() + 4, 0, 0, 0);
    }
    static int indicatorWidth() { return static_cast<int>(L::checkBoxSide); }
};

// What every control must look like in the scheme in effect, whether it was built in it or switched to it.
void expectDrawnFor(Gallery& g, ColorScheme scheme, const QString& shot)
{
    QCoreApplication::processEvents();
    const QImage image = render(&g.root);
    saveArtefact(image, shot);
    const auto p = L::palette(scheme);
    const QColor card = colourOf(p.surface);
    const std::string at = nameOf(scheme) + " (" + shot.toStdString() + ")";

    // Chosen and not chosen read apart: the accent in the chosen box and circle, the scheme's field colour
    // in the others.
    EXPECT_TRUE(near(image.pixelColor(g.indicator(g.on).center() + QPoint(-4, -4)), colourOf(p.accent), 10)) << at;
    EXPECT_TRUE(near(image.pixelColor(g.indicator(g.off).center()), colourOf(p.field), 6))
        << at << " " << describe(image.pixelColor(g.indicator(g.off).center()));
    const QRect chosen = g.indicator(g.hold);
    EXPECT_TRUE(near(image.pixelColor(chosen.center() + QPoint(-5, 0)), colourOf(p.accent), 12))
        << at << " " << describe(image.pixelColor(chosen.center() + QPoint(-5, 0)));
    EXPECT_TRUE(near(image.pixelColor(g.indicator(g.press).center()), colourOf(p.field), 6)) << at;
    EXPECT_TRUE(near(image.pixelColor(areaIn(g.toggle, &g.root).topLeft() + QPoint(5, g.toggle->height() / 2)),
                     colourOf(p.accent), 12))
        << at;
    // Their labels read on the card.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{g.on, g.off, g.hold, g.press})
        EXPECT_GE(strongestContrast(image, g.label(b), card), 4.5) << at << " " << b->text().toStdString();

    // The picker and the field are the scheme's field, with their text on it.
    const QRect picker = areaIn(g.picker, &g.root);
    const QColor pickerFill = image.pixelColor(picker.left() + 5, picker.top() + 4);
    EXPECT_TRUE(near(pickerFill, colourOf(p.field), 6)) << at << " " << describe(pickerFill);
    EXPECT_GE(strongestContrast(image, picker.adjusted(8, 4, -30, -4), pickerFill), 4.5) << at;
    const QRect field = areaIn(g.field, &g.root);
    EXPECT_TRUE(near(image.pixelColor(field.right() - 8, field.center().y()), colourOf(p.field), 6)) << at;

    // Buttons: the standard one on the scheme's fill, the destructive one red on that fill, both legible.
    const auto standardLook = L::button(L::ButtonRole::standard, true, false, false, scheme);
    for (QPushButton* b : {g.standard, g.destructive}) {
        const QRect area = areaIn(b, &g.root);
        const QColor fill = image.pixelColor(area.left() + 4, area.center().y());
        EXPECT_TRUE(near(fill, over(standardLook.fill, card), 6)) << at << " " << describe(fill);
        EXPECT_GE(strongestContrast(image, area.adjusted(8, 6, -8, -6), fill), 4.5) << at << " " << b->text().toStdString();
    }
    const QRect prominent = areaIn(g.prominent, &g.root);
    EXPECT_TRUE(near(image.pixelColor(prominent.left() + 4, prominent.center().y()), colourOf(p.accent), 6)) << at;

    // The scroll bar is thin, has no arrow buttons, and lies on the card: only its handle is drawn.
    QScrollBar* bar = g.scroll->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << at;
    EXPECT_EQ(bar->width(), static_cast<int>(L::scroller(false, false, scheme).thickness)) << at;
    QStyleOptionSlider slider;
    slider.initFrom(bar);
    slider.rect = bar->rect();
    slider.orientation = Qt::Vertical;
    slider.minimum = bar->minimum();
    slider.maximum = bar->maximum();
    slider.pageStep = bar->pageStep();
    slider.sliderPosition = bar->sliderPosition();
    EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &slider, QStyle::SC_ScrollBarAddLine, bar).isEmpty());
    EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &slider, QStyle::SC_ScrollBarSubLine, bar).isEmpty());
    const QRect track = areaIn(bar, &g.root);
    EXPECT_TRUE(near(image.pixelColor(track.center().x(), track.bottom() - 2), card, 4))
        << at << " " << describe(image.pixelColor(track.center().x(), track.bottom() - 2));
    EXPECT_TRUE(near(image.pixelColor(track.center().x(), track.top() + 8),
                     over(L::scroller(false, false, scheme).handle, card), 6))
        << at << " " << describe(image.pixelColor(track.center().x(), track.top() + 8));

    // The menu bar is the window's colour, its title legible.
    const QRect menu = areaIn(g.menuBar, &g.root);
    EXPECT_TRUE(near(image.pixelColor(menu.right() - 4, menu.center().y()), colourOf(p.window), 4)) << at;
    EXPECT_GE(strongestContrast(image, menu.adjusted(0, 0, -menu.width() / 2, 0), colourOf(p.window)), 4.5) << at;

    // A link is accent text on the card, not a box of its own.
    const QRect link = areaIn(g.link, &g.root);
    EXPECT_TRUE(near(image.pixelColor(link.left() + 1, link.top() + 1), card, 4)) << at;
    EXPECT_GE(strongestContrast(image, link, card), 2.5) << at;
}

class NativeControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { offscreenApp(); }
    void TearDown() override { Appearance::setOverride(std::nullopt); }
};

TEST_F(NativeControls, DesktopControlsFollowTheSchemeAndItsLiveChangeBothWays)
{
    for (const ColorScheme first : {ColorScheme::light, ColorScheme::dark}) {
        const ColorScheme second = first == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        PinnedAppearance pinned(first);
        Gallery gallery;
        expectDrawnFor(gallery, first, QString("native-controls-%1").arg(nameOf(first).c_str()));
        Appearance::setOverride(second);
        expectDrawnFor(gallery, second, QString("native-controls-%1-to-%2").arg(nameOf(first).c_str(), nameOf(second).c_str()));
        Appearance::setOverride(first);
        expectDrawnFor(gallery, first, QString("native-controls-%1-and-back").arg(nameOf(first).c_str()));
    }
}

// A picker sized to its items shows the longest of them whole, whatever letter it ends in.
TEST_F(NativeControls, APickerSizedToItsItemsShowsTheLongestWhole)
{
    for (const char* longest : {"Keep it literal", "Yeti Stereo Microphone", "Hold right Alt", "Write it out"}) {
        QComboBox picker;
        picker.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        picker.addItems({"Auto", QString::fromUtf8(longest)});
        picker.setCurrentIndex(1);
        picker.resize(picker.sizeHint());
        QStyleOptionComboBox option;
        option.initFrom(&picker);
        option.rect = picker.rect();
        const QRect field = picker.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &picker);
        // The label is drawn 1 point in from each side of the field.
        EXPECT_GE(field.width() - 2, picker.fontMetrics().horizontalAdvance(QString::fromUtf8(longest))) << longest;
    }
}

TEST_F(NativeControls, TheApplicationTakesTheKitsTypeAndPalette)
{
    EXPECT_EQ(QApplication::font().family(), kit::font(OrvaneTheme::callout).family());
    PinnedAppearance pinned(ColorScheme::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), kit::color(L::palette(ColorScheme::dark).window));
    Appearance::setOverride(ColorScheme::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), kit::color(L::palette(ColorScheme::light).field));
    // A styled text input and a see-through scroll area keep no palette of their own, so they and what
    // they hold follow the application's palette.
    QScrollArea area;
    kit::seeThrough(&area);
    auto* field = new QLineEdit;
    kit::styleTextInput(field, false);
    area.setWidget(field);
    area.show();
    Appearance::setOverride(ColorScheme::dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->palette().color(QPalette::Text), kit::color(L::palette(ColorScheme::dark).text));
}

} // namespace
} // namespace orvane::testing
