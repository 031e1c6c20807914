/*
 * Checks where the menu bar hint is placed, which reported frame counts as the app's tray icon,
 * and when the presenter shows and dismisses the hint. The placement and icon tests are plain
 * tables. The presenter tests run against a Fixture whose closures stand in for settings, screen,
 * tray, panel and timer, so a test changes a field and calls update() to deliver the change. The
 * Fixture is declared before the presenter in each test because those closures point into it and
 * must stay valid until the presenter is gone.
 */
#include "OrvaneCore/Presentation/MenuBarHintPanel.hpp"
#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace orvane {
namespace {

// Y grows upwards: the strip along the top runs from 875 to 900, and a frame's maxY is its upper
// edge.
const Rect screen{{0, 0}, {1440, 900}};
const Rect visible{{0, 0}, {1440, 875}}; // a 25-point panel along the top

Rect iconCentredAt(double midX) { return {{midX - 11, 875}, {22, 25}}; }

TEST(MenuBarHintPlacement, Table)
{
    // The bubble is centred on the icon, then kept 10 points from the screen's sides: for an icon
    // at 1400, x would be 1250 and becomes 1440 - 300 - 10 = 1130, which leaves the arrow at 1400
    // - 1130 = 270. The arrow itself is held between 20 and 280, so an icon at 1436 gives 280
    // instead of 306. With an icon the height grows by 8 for the arrow, and y is 875 - 8 - 98 =
    // 769.
    struct Case {
        const char* name;
        std::optional<Rect> anchor;
        double measured;
        Rect frame;
        std::optional<double> arrow;
    } cases[] = {
        {"icon 40 from the right edge", iconCentredAt(1400), 90, {{1130, 769}, {300, 98}}, 270},
        {"icon 100 from the left edge", iconCentredAt(100), 90, {{10, 769}, {300, 98}}, 90},
        {"icon 4 from the right: arrow capped", iconCentredAt(1436), 90, {{1130, 769}, {300, 98}}, 280},
        {"icon at the very left: arrow floored", iconCentredAt(12), 90, {{10, 769}, {300, 98}}, 20},
        // Clear of the panel: below the visible area's top, not the screen's.
        {"no icon: top right, no arrow", std::nullopt, 110, {{1130, 757}, {300, 110}}, std::nullopt},
        {"unmeasurable height", std::nullopt, std::numeric_limits<double>::quiet_NaN(), {{1130, 747}, {300, 120}},
         std::nullopt},
        {"height of 1 or less", std::nullopt, 1, {{1130, 747}, {300, 120}}, std::nullopt},
        {"icon in a bottom panel: above it", Rect{{1389, 0}, {22, 25}}, 90, {{1130, 33}, {300, 98}}, 270},
    };
    for (const auto& c : cases) {
        const auto p = MenuBarHint::placement(c.anchor, screen, visible, c.measured);
        EXPECT_EQ(p.frame, c.frame) << c.name;
        EXPECT_EQ(p.arrowOffset, c.arrow) << c.name;
        // The bubble never covers the icon it points at.
        if (c.anchor) {
            const bool apart = p.frame.minY() >= c.anchor->maxY() || p.frame.maxY() <= c.anchor->minY();
            EXPECT_TRUE(apart) << c.name;
            // An icon in the lower half of the screen has the bubble above it, so the arrow must
            // point down.
            EXPECT_EQ(p.arrowBelow, c.anchor->midY() < screen.midY()) << c.name;
        }
    }
}

TEST(MenuBarHintPlacement, PanelHasRoomForTheArrow)
{
    // The bubble's top sits where the panel's top would be without the arrow's 8 points; the panel is
    // taller by the arrow, so the bubble's full height is inside it.
    const auto p = MenuBarHint::placement(iconCentredAt(1400), screen, visible, 90);
    EXPECT_EQ(p.frame.size.height, 90 + MenuBarHint::arrowHeight);
    // The 8-point gap is measured from the icon's lower edge at 875, so the panel's top is at 867
    // whatever its height.
    EXPECT_EQ(p.frame.maxY(), 875 - MenuBarHint::gapBelowAnchor);
}

TEST(MenuBarHintStatusItem, AnIconSizedFrameOnTheScreenCounts)
{
    // The limits are tested at their edges: a width of 4 is already too small, and 81 is too large
    // in either direction. Position within the screen does not matter, so icons outside the
    // reserved strip count as well.
    struct Case {
        const char* name;
        std::vector<Rect> candidates;
        std::optional<Rect> expected;
    } cases[] = {
        {"one icon", {iconCentredAt(1400)}, iconCentredAt(1400)},
        {"the rightmost wins", {iconCentredAt(900), iconCentredAt(1400), iconCentredAt(1200)}, iconCentredAt(1400)},
        {"equal minX: the earlier stays", {{{100, 876}, {22, 24}}, {{100, 875}, {30, 25}}}, Rect{{100, 876}, {22, 24}}},
        {"a panel that reserves no strip", {{{1300, 860}, {22, 25}}}, Rect{{1300, 860}, {22, 25}}},
        {"a bottom panel's icon", {{{1300, 0}, {22, 25}}}, Rect{{1300, 0}, {22, 25}}},
        {"wider than 80", {{{1300, 875}, {81, 25}}}, std::nullopt},
        {"taller than 80", {{{1300, 800}, {22, 81}}}, std::nullopt},
        {"4 wide or less", {{{1300, 875}, {4, 25}}}, std::nullopt},
        {"off the screen", {{{1500, 875}, {22, 25}}}, std::nullopt},
        {"nothing reported", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuBarHint::statusItemFrame(screen, c.candidates), c.expected) << c.name;
}

// A desktop that records what the presenter shows and a timer queue that fires only when told.
struct Fixture {
    // Stands for the stored setting. The presenter reads it through a closure, so changing it here
    // has no effect until update() runs.
    bool flag = false;
    int dismissals = 0;
    std::optional<MenuBarHintDesktop::Screen> mainScreen = MenuBarHintDesktop::Screen{screen, visible};
    std::vector<Rect> tray;
    std::vector<std::pair<MenuBarHint::Placement, std::string>> shown;
    std::function<void()> onDismiss;
    // Goes up when a panel is constructed and down only in orderOut(), so it returns to zero only
    // if the presenter takes the panel off the screen explicitly; destroying the panel is not
    // enough.
    int onScreen = 0;

    struct Timer {
        double seconds;
        std::function<void()> fire;
        // Weak, so that the queue does not keep the timer alive: once the holder of the returned
        // handle lets go, the timer counts as cancelled.
        std::weak_ptr<void> handle;
    };
    std::vector<Timer> timers;

    struct Panel : MenuBarHintPanel {
        int* onScreen;
        explicit Panel(int* n) : onScreen(n) { ++*onScreen; }
        void orderOut() override { --*onScreen; }
    };

    // Building the presenter already evaluates the flag: with the flag up beforehand, the hint is
    // shown without a call to update().
    std::shared_ptr<MenuBarHintPresenter> make()
    {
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
                 auto handle = std::make_shared<int>(0);
                 timers.push_back({seconds, std::move(fire), handle});
                 return std::shared_ptr<void>(handle);
             }});
    }
    // Fires every timer whose handle is still held, as the clock passing their deadline would.
    void fireTimers()
    {
        // Taking the list out first lets a callback add new timers without disturbing this loop;
        // those wait for the next call. The handle is tested just before each firing, so a timer
        // cancelled by an earlier one in the same round stays silent.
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
    // The measuring closure gives 78 for a message of up to 60 bytes and 96 for a longer one; the
    // arrow adds 8.
    EXPECT_EQ(f.shown[0].first.frame.size.height, 78 + 8);
    // A second true value changes nothing.
    presenter->update();
    EXPECT_EQ(f.shown.size(), 1u);

    f.onDismiss(); // "Got it"
    EXPECT_EQ(f.dismissals, 1);
    // The dismissal has lowered the flag, and this update lets the presenter act on it.
    presenter->update();
    EXPECT_FALSE(presenter->isShown());
    EXPECT_EQ(f.onScreen, 0);
}

TEST(MenuBarHintPresenter, WithoutTrayGeometryTheLongMessageAtTheTopRight)
{
    Fixture f;
    f.flag = true;
    auto presenter = f.make();
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].second, MenuBarHint::longMessage);
    // Without an icon there is no arrow to make room for, so the height stays at the measured 96.
    EXPECT_EQ(f.shown[0].first, (MenuBarHint::Placement{{{1130, 875 - 8 - 96}, {300, 96}}, std::nullopt}));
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
    if (!first.handle.expired())
        first.fire();
    // Whether the old timer was cancelled or still ran, it must not have touched the flag that now
    // belongs to the second hint.
    EXPECT_EQ(f.dismissals, 0);
    EXPECT_TRUE(f.flag);
    f.fireTimers();
    // The first timer is still in the list, so a total of one also shows that it did nothing in
    // this round.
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
    // The flag stays up because the hint was not seen. The next update must show it although the
    // flag has not changed, so a failed attempt may not be remembered as shown.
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
    presenter.reset();
    // The hint was shown in make(), so this closure is set. With the presenter gone it must
    // neither reach freed memory nor report a dismissal.
    f.onDismiss();
    f.fireTimers();
    EXPECT_EQ(f.dismissals, 0);
}

} // namespace
} // namespace orvane
