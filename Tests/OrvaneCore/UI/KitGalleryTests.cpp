/*
 * Builds the kit's widgets into one offscreen page and checks them by pixel colour, geometry and
 * simulated clicks. The Gallery lays out the page on a Backdrop and keeps pointers to the
 * controls, and its callbacks write to counters and a tab selection that the tests read back.
 * KitGallery runs once per colour scheme, renders the page, saves the picture and samples points
 * whose colour is known. KitViews sets no scheme and looks at layout, clicks and text. An
 * application must exist before any widget is built, and a scheme override has to be set before
 * rendering and cleared afterwards.
 */
#include "Support/Offscreen.hpp"

#include "OrvaneCore/Presentation/HalvickMarkGeometry.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/CardSurface.hpp"
#include "OrvaneCore/UI/Kit/HalvickMark.hpp"
#include "OrvaneCore/UI/Kit/InsetPanel.hpp"
#include "OrvaneCore/UI/Kit/KeyChip.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/RowList.hpp"
#include "OrvaneCore/UI/Kit/SectionHero.hpp"
#include "OrvaneCore/UI/Kit/SectionPage.hpp"
#include "OrvaneCore/UI/Kit/SectionTabs.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using testing::describe;
using testing::near;

// The window background that WindowChrome gives the main window.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        // The scheme is read at paint time, so an override set before the render decides this
        // colour.
        QPainter(this).fillRect(rect(), testing::windowBase(Appearance::current()));
    }
};

// Puts the trigger at the leading edge and the replacement at the trailing edge, with the stretch
// keeping the middle empty. The widget has no parent yet, so the caller must place it in something
// that takes it over.
QWidget* row(const QString& trigger, const QString& replacement)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(18, 13, 18, 13);
    layout->addWidget(kit::label(trigger, OrvaneTheme::body));
    layout->addStretch(1);
    layout->addWidget(kit::label(replacement, OrvaneTheme::callout, OrvaneTheme::secondary));
    return w;
}

// The strip is built with the first three values only. The last has no tab, which lets a test hold
// a selection that nothing in the strip matches.
enum class Tab { overview, words, apps, unused };

// Every control of the kit on one section page, as the pages will use them.
struct Gallery {
    // Root of the widget tree: the page becomes its child, so the pointers below are plain
    // references and must not be deleted or used after the gallery is gone.
    Backdrop backdrop;
    SectionPage* page = nullptr;
    SectionTabs* tabs = nullptr;
    RowList* rows = nullptr;
    RowList* emptyRows = nullptr;
    CardSurface* card = nullptr;
    InsetPanel* inset = nullptr;
    KeyChip* litChip = nullptr;
    KeyChip* unlitChip = nullptr;
    SolidButton* install = nullptr;
    SolidButton* disabled = nullptr;
    HalvickMark* mark = nullptr;
    // The strip keeps no value for the tests to read; its callbacks read and write this field, so
    // a test can change the selection by assigning here.
    Tab selected = Tab::words;
    int dismissed = 0;
    // Shared by the hero's button and the header's button, so one click on each makes 2.
    int actions = 0;

    explicit Gallery(int width)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(20);

        // The order here fixes the indices used with tabRect: 0 is the overview, 1 the words, 2
        // the apps. Both callbacks capture this, so the gallery has to stay at one address while
        // the strip lives.
        tabs = SectionTabs::make<Tab>({{Tab::overview, "Overview"}, {Tab::words, "Words per day"}, {Tab::apps, "Apps"}},
                                      {[this] { return selected; }, [this](const Tab& t) { selected = t; }});
        column->addWidget(tabs);

        rows = new RowList;
        rows->addRow(row("my address", "12 Harbour Street, Leith"));
        rows->addRow(row("sign off", "— Sam"));
        rows->addRow(row("standup", "Yesterday: … Today: … Blockers: none."));
        column->addWidget(rows);
        emptyRows = new RowList;
        column->addWidget(emptyRows);

        auto* inner = new QWidget;
        auto* cardColumn = new QVBoxLayout(inner);
        cardColumn->setContentsMargins(22, 20, 22, 22);
        cardColumn->setSpacing(12);
        cardColumn->addWidget(kit::label("Hold your key", OrvaneTheme::cardHeading));
        auto* chips = new QHBoxLayout;
        chips->setSpacing(0);
        // This chip and the next share text and size and differ only in being lit, so any
        // difference between their pixels comes from that state.
        unlitChip = new KeyChip("Right Alt", 20, false);
        litChip = new KeyChip("Right Alt", 20, true);
        chips->addWidget(unlitChip);
        chips->addWidget(litChip);
        chips->addWidget(new KeyChip("Space", 13, false));
        chips->addWidget(new KeyChip("Ctrl", 30, true));
        chips->addStretch(1);
        cardColumn->addLayout(chips);
        auto* well = new QWidget;
        auto* wellRow = new QHBoxLayout(well);
        wellRow->setContentsMargins(0, 0, 0, 0);
        wellRow->addWidget(kit::label("Speak, then let go. The text lands where you were typing.", OrvaneTheme::callout,
                                      OrvaneTheme::secondary, KitText::Mode::wrapped),
                           1);
        inset = new InsetPanel(well, 20);
        cardColumn->addWidget(inset);
        card = new CardSurface(inner);
        column->addWidget(card);

        auto* footer = new QHBoxLayout;
        footer->setSpacing(12);
        install = new SolidButton("Install");
        disabled = new SolidButton("Installing…");
        disabled->setEnabled(false);
        mark = new HalvickMark;
        // The fixed size must match the canvas passed to HalvickMarkGeometry in the drawing test,
        // which computes its sample points for 40 × 40.
        mark->setFixedSize(40, 40);
        footer->addWidget(install);
        footer->addWidget(disabled);
        footer->addStretch(1);
        footer->addWidget(mark);
        footer->addWidget(kit::label(QString::fromStdString(OrvaneBrand::versionText("1.4", "212")),
                                     OrvaneTheme::footnote, OrvaneTheme::secondary));
        column->addLayout(footer);

        SectionHero::Content hero;
        hero.headline = "Say a little,";
        hero.italicTail = "type a lot.";
        hero.subtitle = "Snippets turn a short spoken phrase into the text you type over and over: addresses, "
                        "sign-offs, the standup you give every morning.";
        // The last example is far longer on both sides than the other two, so the hero is also
        // laid out with text that is hard to fit.
        hero.examples = {{"my address", "12 Harbour Street, Leith"},
                         {"sign off", "— Sam"},
                         {"the whole onboarding checklist for new starters in the platform team",
                          "1. Accounts 2. Laptop 3. Repositories 4. On-call rota 5. Coffee with the team lead"}};
        hero.actionTitle = "Add a snippet";
        hero.action = [this] { ++actions; };
        // Only counts. The hero is not taken off the page here, so a test can go on to click its
        // other button.
        hero.onDismiss = [this] { ++dismissed; };

        page = new SectionPage({"Snippets", QStringLiteral("Beta"), QStringLiteral("New snippet"), [this] { ++actions; }},
                               hero, content, &backdrop);
        auto* layout = new QVBoxLayout(&backdrop);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        backdrop.resize(width, 1500);
        backdrop.show();
        // Showing and resizing leave layout work in the event queue. It is run, the root layout is
        // forced to settle, and the events that causes are run too, so positions read after the
        // constructor are final.
        QCoreApplication::processEvents();
        backdrop.layout()->activate();
        QCoreApplication::processEvents();
    }

    // Turns a point inside a control into backdrop coordinates, rounded to the nearest whole
    // pixel: (3, 9.7) in a control at (32, 100) becomes (35, 110).
    QPoint at(QWidget* w, QPointF p) const { return w->mapTo(const_cast<Backdrop*>(&backdrop), p.toPoint()); }
    // The height is one past the column's last row, so the result is the first y below the content
    // and works directly as a crop height.
    int contentBottom() const { return page->column()->mapTo(&backdrop, QPoint(0, page->column()->height())).y(); }
};

class KitGallery : public ::testing::TestWithParam<ColorScheme> {
protected:
    static void SetUpTestSuite() { testing::offscreenApp(); }
    // The override is global to the process; left in place, it would carry one test's scheme into
    // the next.
    void TearDown() override { Appearance::setOverride(std::nullopt); }
};

TEST_P(KitGallery, EveryControlDrawsInItsSchemeAndIsSaved)
{
    const ColorScheme scheme = GetParam();
    Appearance::setOverride(scheme);
    Gallery g(960);
    // The backdrop is 1500 high, more than the page needs, so the saved picture is cut 8 below the
    // content. Cropping from (0, 0) keeps backdrop coordinates valid as image coordinates.
    const QImage shot = testing::render(&g.backdrop).copy(0, 0, 960, g.contentBottom() + 8);
    const QString name = scheme == ColorScheme::dark ? "kit-dark.png" : "kit-light.png";
    testing::saveArtefact(shot, name);

    const auto pixel = [&](QWidget* w, QPointF p) { return shot.pixelColor(g.at(w, p)); };
    // Cards and rows in the scheme's fill; the inset panel in its own tint.
    const QColor cardFill = kit::color(OrvaneTheme::cardFill(scheme));
    // Six in from the side is inside the content's 22 margin, so no text can fall on the sampled
    // point.
    EXPECT_TRUE(near(pixel(g.card, {g.card->width() - 6.0, g.card->height() / 2.0}), cardFill))
        << describe(pixel(g.card, {g.card->width() - 6.0, g.card->height() / 2.0}));
    // Three down is above the first row's text, which starts below a margin of 13.
    EXPECT_TRUE(near(pixel(g.rows, {g.rows->width() / 2.0, 3}), cardFill));
    EXPECT_TRUE(near(pixel(g.inset, {g.inset->width() - 8.0, 8}), kit::color(OrvaneTheme::insetFill(scheme))));
    // The card's hairline: its very edge differs from the fill (it is drawn over the content).
    EXPECT_FALSE(near(pixel(g.card, {g.card->width() - 0.5, g.card->height() / 2.0}), cardFill, 1));
    // Outside the rounded corner the window shows through.
    EXPECT_TRUE(near(pixel(g.card, {1, 1}), testing::windowBase(scheme), 4));

    // The hero is the same dark gradient in both schemes.
    SectionHero* hero = g.page->hero();
    // The gradient is sampled close to its two opposite corners, where the colour has barely moved
    // from the end stops; hence a small tolerance instead of an exact match.
    EXPECT_TRUE(near(pixel(hero, {8, 10}), kit::color(OrvaneTheme::heroStart), 4)) << describe(pixel(hero, {8, 10}));
    EXPECT_TRUE(near(pixel(hero, {hero->width() - 10.0, hero->height() - 8.0}), kit::color(OrvaneTheme::heroEnd), 4));

    // Chips: lit in the accent, unlit at 0.18 over the card.
    const QRectF lit = g.litChip->capRect();
    EXPECT_TRUE(near(pixel(g.litChip, {lit.left() + 3, lit.center().y()}), kit::color(OrvaneBrand::accent), 4));
    const QRectF unlit = g.unlitChip->capRect();
    EXPECT_TRUE(near(pixel(g.unlitChip, {unlit.left() + 4, unlit.center().y()}),
                     testing::over(OrvaneBrand::accent.withAlpha(0.18), cardFill), 5))
        << describe(pixel(g.unlitChip, {unlit.left() + 4, unlit.center().y()}));
    // The lit chip's glow reaches past its cap; the unlit one has none.
    EXPECT_FALSE(near(pixel(g.litChip, {lit.left() - 4, lit.center().y()}), cardFill, 6));
    // Uses the same distance from the cap as the lit chip above, so the pair shows that the glow
    // comes from the lit state and not from the chip's shape.
    EXPECT_TRUE(near(pixel(g.unlitChip, {unlit.left() - 4, unlit.center().y()}), cardFill, 2));

    // Buttons: solid accent, disabled faint.
    EXPECT_TRUE(near(pixel(g.install, {4, g.install->height() / 2.0}), kit::color(OrvaneBrand::accent), 3));
    // In a negative check a wide tolerance is the stricter one: the disabled fill has to be
    // clearly away from the accent, not just a few levels off.
    EXPECT_FALSE(near(pixel(g.disabled, {4, g.disabled->height() / 2.0}), kit::color(OrvaneBrand::accent), 40));

    // The mark: its disc, its dot and its ring, which alone follows the scheme.
    const auto m = HalvickMarkGeometry::in({40, 40}, scheme);
    EXPECT_TRUE(near(pixel(g.mark, {m.dotCenter.x, m.dotCenter.y}), kit::color(m.dotColor), 4));
    // The ring's leftmost point, on the side away from its gap. The stroke is thin and its edges
    // are smoothed, so the match is looser than for the dot.
    const QColor ring = pixel(g.mark, {m.center.x - m.ringRadius, m.center.y});
    EXPECT_TRUE(near(ring, kit::color(m.ringColor), 12)) << describe(ring);

    // The selected tab is underlined, the others are not.
    const QRectF words = g.tabs->tabRect(1);
    const QRectF apps = g.tabs->tabRect(2);
    // The bottom of a QRectF is its outer edge, so one less falls on the last pixel row: a tab
    // from 0 to 30 is sampled at 29. The same height serves for the unselected tab.
    const double underline = words.bottom() - 1;
    // The expected colour is blended over the window first, since the text colour may be partly
    // transparent.
    EXPECT_TRUE(near(pixel(g.tabs, {words.center().x(), underline}),
                     testing::over(OrvaneTheme::primary(scheme), testing::windowBase(scheme)), 4));
    EXPECT_TRUE(near(pixel(g.tabs, {apps.center().x(), underline}), testing::windowBase(scheme), 2));
}

TEST_P(KitGallery, MarkFollowsTheSchemeOnlyInItsRing)
{
    const ColorScheme scheme = GetParam();
    Appearance::setOverride(scheme);
    Backdrop backdrop;
    backdrop.resize(200, 100);
    auto* layout = new QHBoxLayout(&backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    // Given no fixed size, so the layout stretches it over the whole 200 × 100 backdrop. The
    // coordinates below depend on that.
    auto* mark = new HalvickMark;
    layout->addWidget(mark);
    const QImage shot = testing::render(&backdrop);
    testing::saveArtefact(shot, scheme == ColorScheme::dark ? "halvick-mark-dark.png" : "halvick-mark-light.png");
    // In a 200 × 100 canvas: ring radius 25.78 around (100, 50), the dot at 125.78, the gap on the right.
    const auto g = HalvickMarkGeometry::in({200, 100}, scheme);
    // The ring's left side is at 100 − 25.78 = 74.22, which falls in pixel 74.
    EXPECT_TRUE(near(shot.pixelColor(100 - 26, 50), kit::color(g.ringColor), 10)) << describe(shot.pixelColor(74, 50));
    EXPECT_TRUE(near(shot.pixelColor(126, 50), kit::color(g.dotColor), 4));
    EXPECT_TRUE(near(shot.pixelColor(135, 50), testing::windowBase(scheme), 6)) << "beyond the dot, in the gap";
    EXPECT_TRUE(near(shot.pixelColor(100, 26), kit::color(g.ringColor), 10)) << "the ring's top";
    const QColor disc = shot.pixelColor(100, 50);
    // Tests the hue rather than an exact colour: with red at 40, blue must be at least 121.
    EXPECT_GT(disc.blue(), disc.red() + 80);
    EXPECT_EQ(mark->accessibleName(), "Halvick");
}

// Runs every TEST_P of the fixture once for each scheme. The lambda supplies the last part of the
// test's name, so a failure reads as light or dark instead of an index.
INSTANTIATE_TEST_SUITE_P(Schemes, KitGallery, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto& info) { return info.param == ColorScheme::dark ? "dark" : "light"; });

class KitViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::offscreenApp(); }
};

TEST_F(KitViews, PageColumnIsAtMost900WideAndCentred)
{
    // Above 900 the spare width is split evenly: (1200 − 900) / 2 = 150. At 900 and below the
    // column fills the page and starts at 0. The hero is 64 narrower than the column, so 836 in
    // the first two cases and 576 in the last.
    struct Case {
        int page, columnWidth, columnX;
    } cases[] = {{1200, 900, 150}, {900, 900, 0}, {640, 640, 0}};
    for (const auto& c : cases) {
        Gallery g(c.page);
        EXPECT_EQ(g.page->column()->width(), c.columnWidth) << c.page;
        EXPECT_EQ(g.page->column()->mapTo(&g.backdrop, QPoint(0, 0)).x(), c.columnX) << c.page;
        // 32 of padding, 20 between the header, the hero and the content.
        EXPECT_EQ(g.page->hero()->width(), c.columnWidth - 64) << c.page;
        EXPECT_EQ(g.page->titleLabel()->mapTo(g.page->column(), QPoint(0, 0)).x(), 32);
    }
}

TEST_F(KitViews, HeaderButtonNeedsBothTitleAndActionAndSitsAtTheTrailingEdge)
{
    struct Case {
        std::optional<QString> title;
        bool action;
        bool shown;
    } cases[] = {{"New", true, true}, {"New", false, false}, {std::nullopt, true, false}};
    for (const auto& c : cases) {
        // Stays empty unless the case asks for an action; an empty function is how a page is told
        // there is none.
        std::function<void()> action;
        if (c.action)
            action = [] {};
        SectionPage page({"Rules", std::nullopt, c.title, action}, std::nullopt, new QWidget);
        page.resize(800, 600);
        page.show();
        QCoreApplication::processEvents();
        // A header lacking either half has no button at all: the accessor gives null, not a hidden
        // widget.
        EXPECT_EQ(page.actionButton() != nullptr, c.shown);
        EXPECT_EQ(page.hero(), nullptr);
        if (page.actionButton()) {
            const QRect button = page.actionButton()->geometry();
            // QRect::right() is the last column inside the rectangle, so one is added to get the
            // edge. The 800 page is under the 900 limit, so the edge is expected at 800 − 32 =
            // 768.
            EXPECT_EQ(button.right() + 1, page.column()->width() - 32);
            const QRect title = page.titleLabel()->geometry();
            // Integer centres round down, so heights of different parity can put them one apart.
            EXPECT_NEAR(button.center().y(), title.center().y(), 1);
        }
    }
}

TEST_F(KitViews, HeroButtonsRunTheirActionsOnce)
{
    Gallery g(960);
    SectionHero* hero = g.page->hero();
    ASSERT_NE(hero->closeButton(), nullptr);
    // The close circle sits 14 in from the top and trailing edges.
    EXPECT_EQ(hero->closeButton()->geometry(), QRect(hero->width() - 14 - 22, 14, 22, 22));
    QTest::mouseClick(hero->closeButton(), Qt::LeftButton);
    EXPECT_EQ(g.dismissed, 1);
    QTest::mouseClick(hero->actionButton(), Qt::LeftButton);
    QTest::mouseClick(g.page->actionButton(), Qt::LeftButton);
    EXPECT_EQ(g.actions, 2);

    // No action title and two empty callbacks: the hero must then create neither button.
    SectionHero bare({"Rules", std::nullopt, "Plain.", {}, std::nullopt, {}, {}});
    EXPECT_EQ(bare.closeButton(), nullptr);
    EXPECT_EQ(bare.actionButton(), nullptr);
}

TEST_F(KitViews, TabsWriteTheClickedValueAndAnEmptyListHasNoSize)
{
    Gallery g(960);
    const QRectF apps = g.tabs->tabRect(2);
    // The gap between title and underline belongs to the tab too.
    QTest::mouseClick(g.tabs, Qt::LeftButton, {}, QPointF(apps.center().x(), apps.bottom() - 5).toPoint());
    EXPECT_EQ(g.selected, Tab::apps);
    g.selected = Tab::unused; // a selection matching no tab leaves them all plain
    // A click has to work from the unmatched state as well, and write the first tab's value.
    QTest::mouseClick(g.tabs, Qt::LeftButton, {}, g.tabs->tabRect(0).center().toPoint());
    EXPECT_EQ(g.selected, Tab::overview);

    // Declared before the strip whose callbacks hold a reference to it, so it is destroyed after
    // the strip.
    Tab none = Tab::overview;
    std::unique_ptr<SectionTabs> empty(
        SectionTabs::make<Tab>({}, {[&] { return none; }, [&](const Tab& t) { none = t; }}));
    EXPECT_EQ(empty->sizeHint(), QSize(0, 0));
}

TEST_F(KitViews, RowListWithoutRowsTakesNoHeightAndLongTitlesAreNeverCut)
{
    Gallery g(960);
    EXPECT_EQ(g.emptyRows->height(), 0);
    // The three rows have 13 above and below their text, 78 in margins alone, so passing 100 needs
    // the text's own height as well.
    EXPECT_GT(g.rows->height(), 100);
    // The tab strip grows to its titles' full width.
    EXPECT_GE(g.tabs->width(), g.tabs->tabRect(2).right());
}

TEST_F(KitViews, KeyChipKeepsItsProportions)
{
    KeyChip small("Alt", 13, false);
    KeyChip large("Alt", 30, false);
    // Neither chip is in a layout, so each is given its preferred size by hand before its cap is
    // measured.
    small.resize(small.sizeHint());
    large.resize(large.sizeHint());
    // Padding and radius are fixed multiples of the size; the room for the glow too.
    EXPECT_NEAR(small.capRect().height() / large.capRect().height(), 13.0 / 30.0, 0.06);
    // The room is rounded up to a whole number: 0.7 × 13 = 9.1 gives 10.
    EXPECT_EQ(small.glowMargin(), std::ceil(0.7 * 13));
    small.setLit(true);
    EXPECT_TRUE(small.isLit());
}

// A plain text keeps inside its contents margins, as the scratchpad's hint and the rule pages' empty line are
// padded, and a wrapped one centred in a fixed column keeps every line.
TEST_F(KitViews, TextKeepsInsideItsMarginsAndAFixedColumnKeepsEveryLine)
{
    KitText hint("Dictate here and it stays.", OrvaneTheme::callout, OrvaneTheme::primary);
    hint.setContentsMargins(18, 0, 18, 0);
    const QSize bare = KitText("Dictate here and it stays.", OrvaneTheme::callout, OrvaneTheme::primary).sizeHint();
    // The two side margins add 18 + 18 = 36 to the width, and the height stays that of the bare
    // text.
    EXPECT_EQ(hint.sizeHint(), bare + QSize(36, 0));
    hint.resize(hint.sizeHint());
    const QImage shot = testing::render(&hint);
    // The corner lies in the left margin, so it gives the background to compare with, whichever
    // scheme is in effect.
    const QColor behind = shot.pixelColor(0, 0);
    // A contrast ratio of 1 means nothing in the strip differs in brightness from the background.
    // The next check looks just right of the margin and needs readable ink there, so a blank
    // picture cannot pass both.
    EXPECT_EQ(testing::strongestContrast(shot, QRect(0, 0, 18, shot.height()), behind), 1) << "ink in the margin";
    EXPECT_GE(testing::strongestContrast(shot, QRect(18, 0, 40, shot.height()), behind), 4.5);

    auto* sentence = new KitText(
        "Dictate while this page is open \u2014 what you say is kept here rather than typed into another app.",
        OrvaneTheme::callout, OrvaneTheme::secondary, KitText::Mode::wrapped);
    sentence->setAlignment(Qt::AlignHCenter);
    // Far too narrow for the sentence on one line, so the text has to wrap and its height has to
    // follow from this width.
    sentence->setFixedWidth(320);
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->addStretch();
    row->addWidget(sentence);
    row->addStretch();
    layout->addWidget(centred);
    // A widget whose height does not depend on its width returns -1 from heightForWidth; the size
    // hint's height is used then.
    column.resize(700, column.heightForWidth(700) > 0 ? column.heightForWidth(700) : column.sizeHint().height());
    column.show();
    testing::render(&column);
    const int line = QFontMetrics(kit::font(OrvaneTheme::callout)).height();
    // A label given the height of a single line would lose the rest of the sentence, so at least
    // two lines are required.
    EXPECT_GE(sentence->height(), 2 * line);
}

// Needs no fixture, as it only converts numbers. Besides 0 and 2 it passes 7, to show that a value
// with no meaning of its own also falls back to light.
TEST(AppearanceValue, PortalValueOneIsDarkEverythingElseLight)
{
    EXPECT_EQ(Appearance::fromPortalValue(1), ColorScheme::dark);
    EXPECT_EQ(Appearance::fromPortalValue(0), ColorScheme::light);
    EXPECT_EQ(Appearance::fromPortalValue(2), ColorScheme::light);
    EXPECT_EQ(Appearance::fromPortalValue(7), ColorScheme::light);
}

} // namespace
} // namespace orvane
