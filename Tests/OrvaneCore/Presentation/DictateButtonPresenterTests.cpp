#include "OrvaneCore/Presentation/DictateButtonPanel.hpp"
#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/Presentation/DictateButtonPresenter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

// Found by lookup from inside the test macros, so outside the unnamed namespace.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

using Phase = DictationFeature::Phase;

const Rect laptop{{0, 25}, {1440, 875}};
const Rect external{{1440, 0}, {1920, 1080}};

// A root that keeps its settings, as the real one does for dictateButtonMoved, and a panel that records.
struct Fixture {
    OrvaneSettings settings = OrvaneSettings::defaults();
    Phase phase;
    std::vector<std::string> sent;
    std::vector<Point> moves;
    DictateButton::Screens screens{{laptop, external}, laptop};

    struct Panel : DictateButtonPanel {
        Fixture* f;
        explicit Panel(Fixture* f) : f(f) {}
        Point origin() const override { return f->panelOrigin; }
        void setOrigin(Point o) override { f->panelOrigin = o; }
        void orderFront() override { f->front = true; }
        void orderOut() override { f->front = false; }
    };
    Point panelOrigin{};
    bool front = false;
    int panelsMade = 0;

    DictateButtonPresenter make()
    {
        return DictateButtonPresenter(
            {[this] { return settings; }, [this] { return phase; }, [this] { sent.push_back("start"); },
             [this] { sent.push_back("stop"); },
             [this](Point p) {
                 moves.push_back(p);
                 settings.dictateButtonPlacement.origin = p;
             }},
            {[this] { return screens; }, [this]() -> std::unique_ptr<DictateButtonPanel> {
                 ++panelsMade;
                 return std::make_unique<Panel>(this);
             }});
    }
};

TEST(DictateButton, BusyTapsAndLabels)
{
    struct Case {
        Phase phase;
        bool busy;
    } cases[] = {{Phase::idle(), false},         {Phase::listening(""), true}, {Phase::cleaning("x"), true},
                 {Phase::inserting("x"), true}, {Phase::failed("No mic."), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(DictateButton::isBusy(c.phase), c.busy) << c.phase;
        bool dragged = false;
        EXPECT_EQ(DictateButton::tap(dragged, c.busy), c.busy ? DictateButton::TapResult::stopListening
                                                               : DictateButton::TapResult::startListening);
        EXPECT_EQ(DictateButton::label(c.busy), c.busy ? "Stop dictating" : "Dictate");
    }
    // The click that ends a drag only clears the mark; the next one acts.
    bool dragged = true;
    EXPECT_EQ(DictateButton::tap(dragged, false), DictateButton::TapResult::clearedDragMark);
    EXPECT_FALSE(dragged);
    EXPECT_EQ(DictateButton::tap(dragged, false), DictateButton::TapResult::startListening);

    EXPECT_FALSE(DictateButton::isDrag(2, 2));
    EXPECT_TRUE(DictateButton::isDrag(0, -3));
}

// The disc shows on a white page and on a black one in both schemes: by its opaque fill where that differs
// from the page, by its ring where the fill is the page's own colour (a light disc on white).
TEST(DictateButton, TheDiscsEdgeReadsOnAWhiteAndABlackDesktop)
{
    namespace L = ControlLooks;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto look = DictateButton::look(scheme);
        const Rgba opaque = look.fill.withAlpha(1);
        const Rgba ring = L::composite(look.edge, opaque);
        for (const Rgba& desktop : {OrvaneTheme::white, OrvaneTheme::black}) {
            const double edge = std::max(L::contrast(ring, desktop), L::contrast(L::composite(look.fill, desktop), desktop));
            EXPECT_GE(edge, 3) << (scheme == ColorScheme::dark ? "dark" : "light") << " on "
                               << (desktop == OrvaneTheme::white ? "white" : "black");
        }
    }
}

TEST(DictateButton, DropSettlesInsideTheScreenItOverlaps)
{
    const DictateButton::Screens screens{{laptop, external}, laptop};
    struct Case {
        const char* name;
        Point dropped;
        Point expected;
    } cases[] = {
        {"inside: stays", {700, 300}, {700, 300}},
        {"over the top of the laptop: pulled down", {200, 880}, {200, 844}},
        {"half below the second screen: raised", {2000, -30}, {2000, 0}},
        {"across both: the first in order wins", {1420, 400}, {1384, 400}},
        {"off every screen: the main screen's frame", {-500, -500}, {0, 25}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictateButton::dropOrigin(c.dropped, screens), c.expected) << c.name;
    // No screens at all: the zero rectangle.
    EXPECT_EQ(DictateButton::dropOrigin({300, 300}, {}), (Point{0, 0}));
    EXPECT_EQ(DictateButton::initialOrigin({}, {}), (Point{-80, 24}));
}

TEST(DictateButtonPresenter, ShowsAtTheDefaultPlaceAndFollowsTheSetting)
{
    Fixture f;
    auto presenter = f.make();
    ASSERT_TRUE(presenter.isShown());
    EXPECT_TRUE(f.front);
    EXPECT_EQ(f.panelOrigin, (Point{1360, 49}));

    f.settings.showDictateButton = false;
    presenter.update();
    EXPECT_FALSE(presenter.isShown());
    EXPECT_FALSE(f.front);

    // Switched on again, a new panel at the stored place (the stored settings arriving at launch move it too).
    f.settings.showDictateButton = true;
    f.settings.dictateButtonPlacement.origin = Point{2000, 500};
    presenter.update();
    EXPECT_EQ(f.panelsMade, 2);
    EXPECT_EQ(f.panelOrigin, (Point{2000, 500}));
    f.settings.dictateButtonPlacement.origin = Point{100, 100};
    presenter.update();
    EXPECT_EQ(f.panelOrigin, (Point{100, 100}));
    EXPECT_EQ(f.panelsMade, 2);
}

TEST(DictateButtonPresenter, DragFollowsThePointerAndTheDropIsStoredOnce)
{
    Fixture f;
    f.screens = {{laptop}, laptop};
    f.settings.dictateButtonPlacement.origin = Point{1300, 100};
    auto presenter = f.make();
    presenter.dragChanged(20, -10);
    EXPECT_EQ(f.panelOrigin, (Point{1320, 110}));
    // Translations are measured from where the drag began, not from the last move.
    presenter.dragChanged(100, 150);
    EXPECT_EQ(f.panelOrigin, (Point{1400, -50}));
    // A settings change during the drag does not pull the button away.
    f.settings.menuBarHintsShown = 1;
    presenter.update();
    EXPECT_EQ(f.panelOrigin, (Point{1400, -50}));

    presenter.dragEnded();
    const Point settled{1384, 25};
    EXPECT_EQ(f.panelOrigin, settled);
    ASSERT_EQ(f.moves.size(), 1u);
    EXPECT_EQ(f.moves[0], settled);

    // A relaunch shows it where it was dropped.
    Fixture relaunch;
    relaunch.screens = f.screens;
    relaunch.settings = f.settings;
    auto again = relaunch.make();
    EXPECT_EQ(relaunch.panelOrigin, settled);

    // The next drag starts from the new place.
    presenter.dragChanged(-4, 0);
    EXPECT_EQ(f.panelOrigin, (Point{1380, 25}));
}

TEST(DictateButtonPresenter, NonFiniteDragsAreNeverStored)
{
    Fixture f;
    auto presenter = f.make();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    presenter.dragChanged(nan, 5);
    presenter.dragChanged(std::numeric_limits<double>::infinity(), 0);
    EXPECT_EQ(f.panelOrigin, (Point{1360, 49}));
    f.panelOrigin = {nan, 40}; // a desktop that reported nonsense
    presenter.dragEnded();
    for (const Point& p : f.moves)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p;
}

TEST(DictateButtonPresenter, WithoutAPanelDragsDoNothing)
{
    Fixture f;
    f.settings.showDictateButton = false;
    auto presenter = f.make();
    presenter.dragChanged(10, 10);
    presenter.dragEnded();
    EXPECT_FALSE(presenter.isShown());
    EXPECT_TRUE(f.moves.empty());
}

} // namespace
} // namespace orvane
