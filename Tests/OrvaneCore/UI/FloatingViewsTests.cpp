/*
 * Drives the floating dictation button and the menu bar hint as real widgets on an offscreen
 * application, then compares rendered pixels, window positions and reported actions. The button
 * works against a fake root: tests change its phase or settings, call refresh or update on the
 * button, and read back from its list of sent actions what clicks and drags caused. The hint
 * reports its dismissal through callbacks that count. Rendered images are also laid over a drawn
 * backdrop and saved as screenshots. The colour scheme override is global, so the fixture clears
 * it after each test.
 */
#include "Support/FakeDictateButtonRoot.hpp"
#include "Support/Offscreen.hpp"

#include "OrvaneCore/UI/DictateButton/DesktopDictateButton.hpp"
#include "OrvaneCore/UI/DictateButton/DictateButtonView.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/FloatingPanel.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintBubble.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintView.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintWindow.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::describe;
using testing::near;
using Phase = DictationFeature::Phase;

using FakeRoot = testing::FakeDictateButtonRoot;

// A stand-in for what lies under a floating panel: a window with a few lines of text.
QImage backdrop(QSize size, ColorScheme scheme)
{
    // Premultiplied alpha is the form in which QPainter blends translucent layers efficiently, and
    // these images exist to be painted over.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(testing::windowBase(scheme));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = scheme == ColorScheme::dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
    // Integer division makes the widths cycle through three values: y = 24, 46 and 68 give 0.6,
    // 0.75 and 0.45 of the image's width. Stopping 10 short of the bottom keeps the last bar, 8
    // high, inside the image.
    for (int y = 24; y < size.height() - 10; y += 22)
        kit::fillContinuousRect(p, QRectF(24, y, size.width() * (0.45 + 0.3 * ((y / 22) % 3) / 2.0), 8), 4, line);
    return image;
}

// The base is taken by value, so the caller's image stays as it was and calls can be chained by
// assigning the result back.
QImage composite(QImage base, const QImage& top, QPoint at)
{
    QPainter p(&base);
    p.drawImage(at, top);
    return base;
}

class FloatingViews : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built, so it is set up once ahead
    // of the whole suite.
    static void SetUpTestSuite() { testing::offscreenApp(); }
    // Without this reset, a test that pins a scheme would hand it on to whichever test runs next
    // in the process.
    void TearDown() override { Appearance::setOverride(std::nullopt); }
};

TEST_F(FloatingViews, DictateButtonScreenshotsAndPixels)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The scheme is pinned before the button is built, so that both its construction and its
        // rendering see it.
        Appearance::setOverride(scheme);
        FakeRoot fake;
        DesktopDictateButton button(fake.root());
        ASSERT_NE(button.window(), nullptr);
        DictateButtonView* view = button.window()->view();
        const QImage idle = testing::render(view);
        // Changing the fake's phase alone is not enough for the picture: refresh makes the button
        // take up the new phase before the second rendering.
        fake.phase = Phase::listening("hello");
        button.refresh();
        const QImage busy = testing::render(view);
        EXPECT_EQ(view->toolTip(), "Stop dictating");

        // The two states stand side by side in one picture, idle at x 30 and busy at x 150.
        QImage shot = backdrop({260, 130}, scheme);
        shot = composite(shot, idle, {30, 16});
        shot = composite(shot, busy, {150, 16});
        testing::saveArtefact(shot, scheme == ColorScheme::dark ? "dictate-button-dark.png" : "dictate-button-light.png");

        const QRectF disc = view->discRect();
        // The mic and the bars are in the accent; the disc around them is the material over the window.
        const QColor accent = kit::color(OrvaneBrand::accent);
        // The two states are probed at different points: idle 6 above the centre, in the mic's
        // head, busy at the centre itself, where a bar passes.
        const QPointF micHead = disc.center() + QPointF(0, -6);
        EXPECT_TRUE(near(idle.pixelColor(micHead.toPoint()), accent, 6)) << describe(idle.pixelColor(micHead.toPoint()));
        EXPECT_TRUE(near(busy.pixelColor(disc.center().toPoint()), accent, 10)) << describe(busy.pixelColor(disc.center().toPoint()));
        // A point 20 left of the centre is still on the disc but clear of the mic. It has to be
        // nearly opaque, with alpha above 200 of 255, and far from the accent.
        const QPoint rim = (disc.center() + QPointF(-20, 0)).toPoint();
        EXPECT_GT(idle.pixelColor(rim).alpha(), 200);
        EXPECT_FALSE(near(idle.pixelColor(rim), accent, 60));
        // Outside the disc only the soft shadow, lower than the disc and faint.
        const QColor below = idle.pixelColor((disc.center() + QPointF(0, disc.height() / 2 + 5)).toPoint());
        const QColor above = idle.pixelColor((disc.center() + QPointF(0, -disc.height() / 2 - 5)).toPoint());
        EXPECT_GT(below.alpha(), above.alpha());
        EXPECT_LT(below.alpha(), 90);
    }
}

TEST_F(FloatingViews, DictateButtonSitsAtItsPlaceClicksAndDragsFromGlobalPositions)
{
    FakeRoot fake;
    DesktopDictateButton button(fake.root());
    DictateButtonView* view = button.window()->view();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // 24 in from the lower-right corner of the visible frame; the window adds its shadow margins.
    const QMargins m = DictateButtonView::shadowMargins();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. On an area 800 wide
    // starting at 0, the disc's left edge is 800 − 24 − 56 = 720, and the window starts a shadow
    // margin further left.
    EXPECT_EQ(view->pos(), QPoint(screen.right() + 1 - 24 - 56 - m.left(), screen.bottom() + 1 - 24 - 56 - m.top()));
    EXPECT_TRUE(view->isVisible());
    // Not accepting focus, and showing without activation, leaves the keyboard with the window the
    // user is typing in.
    EXPECT_TRUE(view->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(view->testAttribute(Qt::WA_ShowWithoutActivating));

    const QPointF centre = view->discRect().center();
    // The caller gives global positions, and the local one is worked out anew for each event
    // because the window may have moved since the last. As in Qt's own events, a move names no
    // button but lists the held ones, and a release no longer lists the button let go.
    auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF local = global - QPointF(view->pos());
        QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    const QPointF start = QPointF(view->pos()) + centre;

    // A press that moves less than 3 points is a click.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // This offset is √(2² + 1²) ≈ 2.24 long, just under the threshold of 3.
    send(QEvent::MouseMove, start + QPointF(2, 1), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(2, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(fake.sent, std::vector<std::string>{"start"});
    // The same gesture has a different effect in this phase: a click now sends stop where it sent
    // start before.
    fake.phase = Phase::cleaning("raw");
    button.refresh();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(fake.sent, (std::vector<std::string>{"start", "stop"}));

    // A drag past the screen's top-left corner snaps back inside and is stored once; it sends no click.
    fake.sent.clear();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // More than a full screen in both directions, so the drag ends beyond the top-left corner
    // wherever on the screen it began.
    const QPointF far(screen.width() + 100, screen.height() + 100);
    for (int step = 1; step <= 10; ++step)
        send(QEvent::MouseMove, start - far * step / 10, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start - far, Qt::LeftButton, Qt::NoButton);
    // Ten moves and a release leave exactly one entry, so the drag is reported neither per step
    // nor as a click as well.
    ASSERT_EQ(fake.sent, std::vector<std::string>{"moved"});
    // Snapping applies to the disc, not to the window: the disc touches the screen's corner while
    // the shadow margins hang over the edge.
    EXPECT_EQ(view->pos(), QPoint(screen.left() - m.left(), screen.top() - m.top()));
    // The origin is optional and is read after the assertion that a move was reported. It holds
    // the disc's position without the shadow margin, unlike the window's own position above.
    const Point stored = *fake.settings.dictateButtonPlacement.origin;
    EXPECT_EQ(stored.x, screen.left());
    // The next click acts again.
    send(QEvent::MouseButtonPress, QPointF(view->pos()) + centre, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(view->pos()) + centre, Qt::LeftButton, Qt::NoButton);
    // The phase is still cleaning, which is why this click sends stop.
    EXPECT_EQ(fake.sent, (std::vector<std::string>{"moved", "stop"}));

    // Switching the setting off removes the window; on again, it comes back where it was dropped.
    fake.settings.showDictateButton = false;
    // The view pointer taken at the start is not used from here on, since the window it came from
    // is gone; the position below is read through the new window.
    button.update();
    EXPECT_EQ(button.window(), nullptr);
    fake.settings.showDictateButton = true;
    button.update();
    ASSERT_NE(button.window(), nullptr);
    EXPECT_EQ(button.window()->view()->pos(), QPoint(screen.left() - m.left(), screen.top() - m.top()));
}

TEST_F(FloatingViews, HintScreenshotsArrowAndBubble)
{
    // Here y runs upwards: the item, 22 × 25, fills the strip from 575 to 600 above the visible
    // area, and its middle is at x = 489 + 11 = 500. The bubble's height is measured first because
    // the placement depends on it.
    const auto placement = MenuBarHint::placement(Rect{{489, 575}, {22, 25}}, {{0, 0}, {800, 600}},
                                                  {{0, 0}, {800, 575}},
                                                  MenuBarHintBubble::measure(MenuBarHint::shortMessage));
    // The counter is declared before the window, so it outlives the callback that refers to it.
    int dismissed = 0;
    MenuBarHintWindow window(placement, MenuBarHint::shortMessage, [&] { ++dismissed; });
    window.show();
    const QRect frame = window.frameRect();
    // The window holds the whole bubble and its arrow: nothing is clipped.
    EXPECT_EQ(frame.height(), static_cast<int>(placement.frame.size.height));
    EXPECT_EQ(window.bubble()->geometry().bottom(), frame.bottom());
    // The frame's top 8 rows belong to the arrow, and the bubble fills the rest down to the
    // bottom.
    EXPECT_EQ(window.bubble()->geometry().top(), frame.top() + 8);

    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        const QImage hint = testing::render(&window);
        // The bubble and its arrow stay dark in both schemes.
        const QPoint arrow(frame.left() + static_cast<int>(*placement.arrowOffset), frame.top() + 6);
        EXPECT_TRUE(near(hint.pixelColor(arrow), kit::color(OrvaneTheme::cardFill(ColorScheme::dark)), 3))
            << describe(hint.pixelColor(arrow));
        // Beside the arrow, the same strip shows no more than faint shadow.
        EXPECT_EQ(hint.pixelColor(frame.left() + 20, frame.top() + 2).alpha() < 60, true);
        const QPoint inside(frame.right() - 6, frame.bottom() - 10);
        EXPECT_TRUE(near(hint.pixelColor(inside), kit::color(OrvaneTheme::heroStart), 3)) << describe(hint.pixelColor(inside));
        QImage shot = backdrop(hint.size() + QSize(40, 30), scheme);
        shot = composite(shot, hint, {20, 10});
        testing::saveArtefact(shot, scheme == ColorScheme::dark ? "menu-bar-hint-dark.png" : "menu-bar-hint-light.png");
    }
    QTest::mouseClick(window.bubble()->gotIt(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(FloatingViews, LongMessageWrapsTallerAndShowsWithoutArrowAtTheTopRight)
{
    const double shortHeight = MenuBarHintBubble::measure(MenuBarHint::shortMessage);
    const double longHeight = MenuBarHintBubble::measure(MenuBarHint::longMessage);
    EXPECT_GT(longHeight, shortHeight);
    // Padding 16 + two lines of 13-point text + 9 + the button line + 16; the long text needs three lines.
    EXPECT_GT(shortHeight, 85);
    // The margin of 12 is less than a line of 13-point text, so a real extra line clears it while
    // a rounding difference does not.
    EXPECT_GT(longHeight, shortHeight + 12);

    // The presenter reads this flag through its first callback, and the dismissal clears it
    // through the second. Both variables are declared before the presenter and so outlive it.
    bool flag = true;
    int dismissals = 0;
    auto presenter = makeDesktopMenuBarHint({[&] { return flag; }, [&] { ++dismissals; flag = false; }}, {});
    ASSERT_TRUE(presenter->isShown());
    // The window is looked for among the application's top-level widgets; testing visibility skips
    // any hint window that exists but is hidden.
    MenuBarHintWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* hint = dynamic_cast<MenuBarHintWindow*>(w); hint && hint->isVisible())
            window = hint;
    ASSERT_NE(window, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame rectangle is in the window's own coordinates and is moved to screen coordinates
    // before it is compared with the screen.
    const QRect frame = window->frameRect().translated(window->pos());
    EXPECT_EQ(frame.right() + 1, screen.right() + 1 - 10);
    EXPECT_EQ(frame.top(), screen.top() + 8);
    // The height is the measured text height alone, rounded, with no 8 rows added for an arrow.
    EXPECT_EQ(frame.height(), static_cast<int>(std::lround(longHeight)));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    testing::saveArtefact(composite(backdrop(window->size() + QSize(40, 30), ColorScheme::light),
                                    testing::render(window), {20, 10}),
                          "menu-bar-hint-long.png");

    QTest::mouseClick(window->bubble()->gotIt(), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    // The click has cleared the flag; update reads it again, after which the hint counts as not
    // shown.
    presenter->update();
    EXPECT_FALSE(presenter->isShown());
}

} // namespace
} // namespace orvane
