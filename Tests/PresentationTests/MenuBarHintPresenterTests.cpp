/*
 * Checks where the menu bar hint is placed, which tray icon it points at, and when the presenter
 * shows and closes it. The placement tests call pure functions with rectangles whose y grows
 * upwards. The presenter tests run against a Fixture that supplies the flag, screen, tray, panel
 * and timers as closures. A test changes the flag and calls update, or fires a stored closure, and
 * then reads what the Fixture recorded.
 */
#include "OrvaneCore/Presentation/MenuBarHintPanel.hpp"
#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace orvane {
namespace {

const Rect screen{{0, 0}, {1440, 900}};
const Rect visible{{0, 0}, {1440, 875}}; // a 25-point panel along the top

// An icon 22 wide that fills the 25-point strip, from y 875 to 900; half its width is taken off so
// that midX is its centre.
Rect iconCentredAt(double midX) { return {{midX - 11, 875}, {22, 25}}; }

// Worked through for the icon centred at 1400: the height is 90 + 8 = 98 and the top is 875 - 8 =
// 867, so y is 769. Centring would put the left edge at 1400 - 150 = 1250, but the right edge may
// not pass 1430, so x becomes 1130 and the arrow sits at 1400 - 1130 = 270.
TEST(MenuBarHintPlacement, Table)
{
    struct Case {
        const char* name;
        std::optional<Rect> anchor;
        // Height of the bubble alone. NaN, or a height of 1 or less, is replaced by 120: 900 - 8 -
        // 120 = 772.
        double measured;
        Rect frame;
        // Measured from the frame's left edge and held between 20 and 280 of its 300 points: an
        // icon at 1436 would give 306 and gets 280, one at 12 would give 2 and gets 20.
        std::optional<double> arrow;
    } cases[] = {
        {"icon 40 from the right edge", iconCentredAt(1400), 90, {{1130, 769}, {300, 98}}, 270},
        {"icon 100 from the left edge", iconCentredAt(100), 90, {{10, 769}, {300, 98}}, 90},
        {"icon 4 from the right: arrow capped", iconCentredAt(1436), 90, {{1130, 769}, {300, 98}}, 280},
        {"icon at the very left: arrow floored", iconCentredAt(12), 90, {{10, 769}, {300, 98}}, 20},
        {"no icon: top right, no arrow", std::nullopt, 110, {{1130, 782}, {300, 110}}, std::nullopt},
        {"unmeasurable height", std::nullopt, std::numeric_limits<double>::quiet_NaN(), {{1130, 772}, {300, 120}},
         std::nullopt},
        {"height of 1 or less", std::nullopt, 1, {{1130, 772}, {300, 120}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = MenuBarHint::placement(c.anchor, screen, c.measured);
        EXPECT_EQ(p.frame, c.frame) << c.name;
        EXPECT_EQ(p.arrowOffset, c.arrow) << c.name;
    }
}

TEST(MenuBarHintPlacement, PanelHasRoomForTheArrow)
{
    // The bubble's top sits where the panel's top would be without the arrow's 8 points; the panel is
    // taller by the arrow, so the bubble's full height is inside it.
    const auto p = MenuBarHint::placement(iconCentredAt(1400), screen, 90);
    EXPECT_EQ(p.frame.size.height, 90 + MenuBarHint::arrowHeight);
    EXPECT_EQ(p.frame.maxY(), 875 - MenuBarHint::gapBelowAnchor);
}

// The strip is what the visible frame leaves free at the top, here 900 - 875 = 25 points. The
// height limit is therefore 25 + 6 = 31, which the 32-point icon exceeds, and a screen without a
// strip has no match at all.
TEST(MenuBarHintStatusItem, OnlyAnIconInTheTopStripCounts)
{
    struct Case {
        const char* name;
        Rect visibleFrame;
        std::vector<Rect> candidates;
        std::optional<Rect> expected;
    } cases[] = {
        {"one icon", visible, {iconCentredAt(1400)}, iconCentredAt(1400)},
        {"the rightmost wins", visible, {iconCentredAt(900), iconCentredAt(1400), iconCentredAt(1200)},
         iconCentredAt(1400)},
        {"equal minX: the earlier stays", visible, {{{100, 876}, {22, 24}}, {{100, 875}, {30, 25}}},
         Rect{{100, 876}, {22, 24}}},
        {"panel hidden (no strip)", screen, {iconCentredAt(1400)}, std::nullopt},
        {"a bottom panel's icon", visible, {{{1300, 0}, {22, 25}}}, std::nullopt},
        {"wider than 80", visible, {{{1300, 875}, {81, 25}}}, std::nullopt},
        {"taller than the strip and 6", visible, {{{1300, 868}, {22, 32}}}, std::nullopt},
        {"4 wide or less", visible, {{{1300, 875}, {4, 25}}}, std::nullopt},
        {"nothing reported", visible, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuBarHint::statusItemFrame(screen, c.visibleFrame, c.candidates), c.expected) << c.name;
}

// A desktop that records what the presenter shows and a timer queue that fires only when told.
struct Fixture {
    // Stands for the stored state behind the hint. The presenter reads it through a closure, so a
    // change has no effect until update is called.
    bool flag = false;
    int dismissals = 0;
    std::optional<MenuBarHintDesktop::Screen> mainScreen = MenuBarHintDesktop::Screen{screen, visible};
    std::vector<Rect> tray;
    std::vector<std::pair<MenuBarHint::Placement, std::string>> shown;
    // Holds the closure of the latest hint; showing another one overwrites it.
    std::function<void()> onDismiss;
    // Panels now up: raised when one is built and lowered by orderOut, so 0 means that what was
    // shown has been taken down.
    int onScreen = 0;

    struct Timer {
        double seconds;
        std::function<void()> fire;
        // Weak, so that it expires once the presenter lets go of its handle, which is how a timer
        // is cancelled here.
        std::weak_ptr<void> handle;
    };
    std::vector<Timer> timers;

    struct Panel : MenuBarHintPanel {
        int* onScreen;
        explicit Panel(int* n) : onScreen(n) { ++*onScreen; }
        void orderOut() override { --*onScreen; }
    };

    std::shared_ptr<MenuBarHintPresenter> make()
    {
        // The closures capture this, so the Fixture must stay where it is and outlive any call
        // made through them. The tests declare it before the presenter for that reason.
        return MenuBarHintPresenter::make(
            {[this] { return flag; },
             [this] {
                 ++dismissals;
                 flag = false;
             }},
            {[this] { return mainScreen; }, [this] { return tray; },
             [](const std::string& message) { return message.size() > 60 ? 96.0 : 78.0; },
             [this](const MenuBarHint::Placement& p, const std::string& m, std::function<void()> dismiss) {
                 shown.emplace_back(p, m);
                 onDismiss = std::move(dismiss);
                 return std::make_unique<Panel>(&onScreen);
             },
             [this](double seconds, std::function<void()> fire) {
                 // The caller gets the sole lasting strong reference; the list keeps a weak one.
                 auto handle = std::make_shared<int>(0);
                 timers.push_back({seconds, std::move(fire), handle});
                 return std::shared_ptr<void>(handle);
             }});
    }
    // Fires every timer whose handle is still held, as the clock passing their deadline would.
    void fireTimers()
    {
        // Moving the list out first lets a callback schedule a new timer without disturbing the
        // loop, and keeps a timer from firing twice.
        auto due = std::move(timers);
        for (auto& t : due)
            if (!t.handle.expired())
                t.fire();
    }
};

TEST(MenuBarHintPresenter, ShowsUnderTheTrayIconWithTheShortMessage)
{
    Fixture f;
    f.tray = {iconCentredAt(1400)};
    auto presenter = f.make();
    EXPECT_TRUE(f.shown.empty());
    f.flag = true;
    presenter->update();
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].second, MenuBarHint::shortMessage);
    EXPECT_EQ(f.shown[0].first.arrowOffset, 270);
    // The fake measures 78 for a message of up to 60 characters and 96 for a longer one; the arrow
    // adds 8.
    EXPECT_EQ(f.shown[0].first.frame.size.height, 78 + 8);
    // A second true value changes nothing.
    presenter->update();
    EXPECT_EQ(f.shown.size(), 1u);

    // Lowers the flag through the Fixture's dismiss closure; the panel is checked after the update
    // that follows.
    f.onDismiss(); // "Got it"
    EXPECT_EQ(f.dismissals, 1);
    presenter->update();
    EXPECT_FALSE(presenter->isShown());
    EXPECT_EQ(f.onScreen, 0);
}

TEST(MenuBarHintPresenter, WithoutTrayGeometryTheLongMessageAtTheTopRight)
{
    Fixture f;
    f.flag = true;
    auto presenter = f.make();
    // The flag was up before make, so the hint appears without a call to update.
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].second, MenuBarHint::longMessage);
    // Without an arrow the height stays at the measured 96, and the top is 8 below the screen's
    // top edge.
    EXPECT_EQ(f.shown[0].first, (MenuBarHint::Placement{{{1130, 900 - 8 - 96}, {300, 96}}, std::nullopt}));
}

TEST(MenuBarHintPresenter, TimerClosesTheHintOnlyWhileItIsUp)
{
    Fixture f;
    f.flag = true;
    auto presenter = f.make();
    ASSERT_EQ(f.timers.size(), 1u);
    EXPECT_EQ(f.timers[0].seconds, 6);
    f.fireTimers();
    EXPECT_EQ(f.dismissals, 1);

    // Closed by hand first: the timer finds the flag down and sends nothing.
    f.flag = true;
    presenter->update();
    // Lowered directly rather than through the dismiss closure, so the count of dismissals must
    // stay at 1.
    f.flag = false;
    presenter->update();
    f.fireTimers();
    EXPECT_EQ(f.dismissals, 1);
}

TEST(MenuBarHintPresenter, AnOldTimerNeverClosesANewerHint)
{
    Fixture f;
    f.flag = true;
    auto presenter = f.make();
    f.flag = false;
    presenter->update();
    f.flag = true;
    presenter->update();
    ASSERT_EQ(f.shown.size(), 2u);
    ASSERT_EQ(f.timers.size(), 2u);
    // The first hint's deadline passes: only the second hint's own timer may close it.
    auto first = f.timers[0];
    // The presenter may drop the old handle or ignore the old callback; the test accepts either,
    // as long as nothing is dismissed.
    if (!first.handle.expired())
        first.fire();
    EXPECT_EQ(f.dismissals, 0);
    EXPECT_TRUE(f.flag);
    f.fireTimers();
    EXPECT_EQ(f.dismissals, 1);
}

TEST(MenuBarHintPresenter, NoScreenShowsNothingAndTriesAgainOnTheNextChange)
{
    Fixture f;
    f.mainScreen.reset();
    f.flag = true;
    auto presenter = f.make();
    EXPECT_TRUE(f.shown.empty());
    EXPECT_TRUE(f.timers.empty());
    // The flag has to survive the failed attempt, or the update below would have nothing to show.
    EXPECT_TRUE(f.flag);
    f.mainScreen = MenuBarHintDesktop::Screen{screen, visible};
    presenter->update();
    EXPECT_EQ(f.shown.size(), 1u);
}

TEST(MenuBarHintPresenter, ClosuresOutliveThePresenterHarmlessly)
{
    Fixture f;
    f.flag = true;
    auto presenter = f.make();
    // Drops the test's reference while the Fixture still holds the dismiss and timer closures,
    // which must then do nothing.
    presenter.reset();
    f.onDismiss();
    f.fireTimers();
    EXPECT_EQ(f.dismissals, 0);
}

} // namespace
} // namespace orvane
