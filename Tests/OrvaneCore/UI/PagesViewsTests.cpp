/*
 * Drives the main window and its pages through Qt's offscreen platform and checks both the drawn
 * pixels and the state behind them. Most tests take an app state, either the initial one or a
 * filled sample, put it in a store whose clients answer from memory, and lay a window view over
 * that store. Clicks, keys or direct calls then act on the view, a settle step runs the queued
 * work and the deferred deletes, and the test reads the store, the widgets or a rendered image.
 * The colour scheme is a process-wide override, so it is set before a view is built and cleared
 * after each fixture test. Two tests at window level need no store and start the Qt application
 * themselves.
 */
#include "Support/Offscreen.hpp"

#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitButton.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/LivePage.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Pages/MainWindowView.hpp"
#include "OrvaneCore/UI/Pages/ScratchpadSection.hpp"
#include "OrvaneCore/UI/Window/MainWindow.hpp"
#include "Store/Dependencies.hpp"
#include "Store/MainQueue.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/IssueReporter.hpp"
#include "Store/TestClock.hpp"
#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Clients/ProModelClient.hpp"
#include "ZuvavUde/CloudCleanupClient.hpp"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Section = MainWindowPages::Section;

// Builds a fixed, readable id from a small number: uuid(7) ends in 000000000007. The prefix is 24
// characters and the padded number 12, so the 36 characters and the terminator fit in the buffer.
// Pass no negative number, since a minus sign would break the format and the parse result is
// dereferenced unchecked.
Uuid uuid(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return *Uuid::parse(text);
}

// A week of use, a few dictations, rules, styles and notes: what a user has after some days.
AppFeature::State lived()
{
    AppFeature::State state = AppFeature::initialState();
    const Calendar calendar = Calendar::current();
    const Date now = Date::now();
    // Ordered from the oldest day to today. A zero stands for a day without use, which the loop
    // skips, so the sample has gaps between its days.
    const std::vector<std::int64_t> words{0, 320, 1180, 0, 640, 2210, 860, 140, 0, 975};
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == 0)
            continue;
        // The last entry is today: with ten entries, index 9 is 0 days back and index 1 is 8 days
        // back. The difference is cast to int before it is negated, because negating the unsigned
        // value would wrap.
        const Date day = calendar.startOfDay(*calendar.addingDays(-static_cast<int>(words.size() - 1 - i), now));
        // The second figure grows with the words and is at least 1: 320 words give 320 / 40 + 1 =
        // 9, and 2210 give 56 by integer division.
        state.usageStats.days.push_back(
            {day, words[i], words[i] / 40 + 1, {{"Firefox", 3}, {"Terminal", 2}, {"Thunderbird", 1}}});
    }
    const std::vector<std::string> texts{"Let's rebase onto main, then run git status before we push.",
                                         "Thanks for the notes — I'll have the draft to you by Thursday.",
                                         "kubectl get pods --namespace staging",
                                         "Pick up oat milk, coffee and the parcel from the post office on the way back home "
                                         "tonight, and remember to call the garage about the tyres."};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        DictationRecord record;
        // Ids from 100 up stay clear of the rules (1 to 5) and the notes (10 and 11) set below.
        record.id = uuid(100 + int(i));
        record.text = texts[i];
        // Ten minutes apart with the newest first: the records are 0, 600, 1200 and 1800 seconds
        // old.
        record.date = now.addingSeconds(-600.0 * double(i));
        state.history.records.append(record);
    }
    // Both kinds appear with the last flag on and off, so the rule pages have each variant to
    // draw. One transform has the same trigger and replacement.
    state.textRules = TextRules{{TextRule{uuid(1), TextRule::Kind::snippet, "my address", "4 Quay Row, Lindmoor LM2 7QZ", true},
                                 TextRule{uuid(2), TextRule::Kind::snippet, "standup", "Yesterday: … Today: … Blockers: …", false},
                                 TextRule{uuid(3), TextRule::Kind::transform, "post gress", "Postgres", true},
                                 TextRule{uuid(4), TextRule::Kind::transform, "Kubernetes", "Kubernetes", true},
                                 TextRule{uuid(5), TextRule::Kind::transform, "or vain", "Orvane", false}}};
    state.settings.settings.styleRules = StyleRules{}
                                             .setting(StyleRules::Style::code, "org.gnome.Terminal")
                                             .setting(StyleRules::Style::prose, "thunderbird");
    state.dictation.target = TargetApp{.bundleID = "firefox", .localizedName = "Firefox", .category = std::nullopt};
    // The open note must stay at the front: the typing test edits whichever note is open and then
    // reads the first one in the list.
    state.scratchpad.scratchpad.notes = {ScratchpadNote(uuid(10), "Groceries\noat milk\ncoffee", now.addingSeconds(-60)),
                              ScratchpadNote(uuid(11), "Talk for Thursday\nopen with the demo, then the numbers",
                                             now.addingSeconds(-86400))};
    state.scratchpad.openNote = uuid(10);
    state.permissions.capture.microphone = CaptureAuthorization::Status::granted;
    state.permissions.capture.speech = CaptureAuthorization::Status::granted;
    // Left off while the two capture permissions are granted. The install advice test relies on
    // the home page showing its setup button in this state.
    state.permissions.accessibilityTrusted = false;
    return state;
}

// Shared ground for the page tests. It supplies stores with harmless clients, one queue and one
// clock, and a way to bring the window to rest before it is inspected.
class PagesView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::offscreenApp(); }
    // The override outlives the test that set it, so without this reset the next test would start
    // in whatever scheme the last one ended with.
    void TearDown() override { Appearance::setOverride(std::nullopt); }

    // The store writes into memory, never into the user's files.
    std::unique_ptr<Store<AppFeature>> makeStore(AppFeature::State state)
    {
        // The first function fills in the clients and the second builds the store while they are
        // in force. The state is moved into the store, so every call needs a state of its own.
        return withDependencies(
            [this](DependencyValues& d) {
                d.set<TextRulesStore>(memoryStoreClient<TextRulesStore>());
                d.set<ScratchpadStore>(memoryStoreClient<ScratchpadStore>());
                d.set<HistoryPersistence>(memoryStoreClient<HistoryPersistence>());
                d.set<SettingsPersistence>(memoryStoreClient<SettingsPersistence>());
                // What the settings refresh when the shell shows: quiet, fixed answers.
                d.set<CaptureClient>(CaptureClient::inert());
                d.set<HotkeyClient>(HotkeyClient::inert());
                d.set<ProModelClient>(ProModelClient::inert());
                // Each function used here gets an empty or zero answer, so a settings page that
                // asks about installed models finds none and starts no download.
                ProModelFilesClient files;
                files.installLanguage = [](DictationLanguage) { return ChannelConsumer<ProModelInstallEvent>{}; };
                files.languageDownloadBytes = [](DictationLanguage) { return std::int64_t{0}; };
                files.installedAdapters = [] { return std::set<std::string>{}; };
                files.installedVersions = [] { return CleanupArtifactStore::InstalledVersions{}; };
                files.hardware = [] { return ProModelHardwareFacts{}; };
                d.set<ProModelFilesClient>(files);
                d.set<CloudCleanupClient>(CloudCleanupClient::unconfigured());
                d.set<Clock>(clock); // the scratchpad's pause waits on it
                // The time is read once, when the store is made, and then stands still. Relative
                // dates therefore do not shift while a test runs.
                d.set<DateGenerator>(DateGenerator::constant(Date::now()));
            },
            [&] { return std::make_unique<Store<AppFeature>>(std::move(state), queue); });
    }
    // Brings the store and the widgets to rest. Call it after an action and before looking at
    // pages or pixels, because work on the manual queue does not run by itself.
    void settle()
    {
        // One round can cause more work: a queued step may post Qt events, and handling those may
        // queue another step. Three rounds let such short chains finish.
        for (int i = 0; i < 3; ++i) {
            queue->runUntilIdle();
            QCoreApplication::processEvents();
            // A rebuilt page's old content is only hidden until its deferred delete: without this a
            // search of the page still finds it (the first build read where the test binary runs).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The same queue goes to every store the fixture makes, and it only advances where a test
    // calls settle.
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    // No test here moves this clock on, so a timed wait that depends on it stays pending until
    // something else ends it.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
};

// Renders each page for every mix of scheme and sample state, and samples two pixels per shot to
// prove that the right backgrounds were painted.
TEST_F(PagesView, EveryPageDrawsInLightAndDarkAndIsSaved)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        for (const bool empty : {false, true}) {
            auto store = makeStore(empty ? AppFeature::initialState() : lived());
            // Declared after the store so that it is destroyed first. The view works on the store
            // by reference and must not outlive it.
            MainWindowView view(*store);
            view.resize(1180, 800);
            view.show();
            for (const auto& entry : MainWindowPages::sections()) {
                // With the initial state only these pages are drawn again. The others are covered
                // by the filled state alone.
                if (empty && entry.section != Section::home && entry.section != Section::insights &&
                    entry.section != Section::snippets && entry.section != Section::scratchpad)
                    continue;
                // The settings' own sections read their clients outside the store; what they report is theirs.
                std::optional<IssueRecorder> settingsIssues;
                // The recorder has to exist before the section is set, since building the page can
                // already report issues. It lasts until the end of this pass, so it covers the
                // drawing too.
                if (entry.section == Section::voice || entry.section == Section::dictionary)
                    settingsIssues.emplace();
                view.setSection(entry.section);
                settle();
                view.refreshNow();
                const QImage shot = testing::render(&view);
                testing::saveArtefact(shot, QString("page-%1%2-%3")
                                                .arg(pages::qs(entry.rawValue), empty ? "-empty" : "",
                                                     scheme == ColorScheme::dark ? "dark" : "light"));
                // The window colour shows behind the sidebar, the card behind the page.
                EXPECT_TRUE(testing::near(shot.pixelColor(4, shot.height() - 4), testing::windowBase(scheme)))
                    << entry.rawValue;
                // Both samples sit near the bottom edge: in a shot of 1180 by 800 they are (4,
                // 796) for the window and (1140, 760) for the card. The card gets a tolerance of 6
                // for small differences in blending.
                EXPECT_TRUE(testing::near(shot.pixelColor(shot.width() - 40, shot.height() - 40),
                                          kit::color(OrvaneTheme::cardFill(scheme)), 6))
                    << entry.rawValue << " " << testing::describe(shot.pixelColor(shot.width() - 40, shot.height() - 40));
            }
        }
    }
}

// A page on screen when the appearance changes is drawn in the new scheme at once, without being opened again.
TEST_F(PagesView, EveryPageFollowsALiveSwitchBothWays)
{
    // Runs the whole check from each starting scheme, so that a colour cached when a page is built
    // would show up whichever scheme came first.
    for (const ColorScheme first : {ColorScheme::dark, ColorScheme::light}) {
        const ColorScheme second = first == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        const QString direction = first == ColorScheme::dark ? "dark-to-light" : "light-to-dark";
        Appearance::setOverride(first);
        auto store = makeStore(lived());
        MainWindowView view(*store);
        view.resize(1180, 800);
        view.show();
        for (const auto& entry : MainWindowPages::sections()) {
            std::optional<IssueRecorder> settingsIssues;
            if (entry.section == Section::voice || entry.section == Section::dictionary)
                settingsIssues.emplace();
            // States the starting scheme before each page is built. The loop below also ends on
            // it, so every page is built in the first scheme and only then switched.
            Appearance::setOverride(first);
            view.setSection(entry.section);
            settle();
            // Switches away and back again. The section is not set again in between, so correct
            // colours can only come from the open page reacting to the change.
            for (const ColorScheme scheme : {second, first}) {
                Appearance::setOverride(scheme);
                settle();
                const QImage shot = testing::render(&view);
                // Only the switched-to picture is saved, and its name carries the direction. The
                // way back would otherwise overwrite it under the same name.
                if (scheme == second)
                    testing::saveArtefact(shot, QString("page-%1-%2").arg(pages::qs(entry.rawValue), direction));
                const QColor card = kit::color(OrvaneTheme::cardFill(scheme));
                EXPECT_TRUE(testing::near(shot.pixelColor(4, shot.height() - 4), testing::windowBase(scheme))) << entry.rawValue;
                EXPECT_TRUE(testing::near(shot.pixelColor(shot.width() - 40, shot.height() - 40), card, 6)) << entry.rawValue;
                // The page's title and the sidebar's rows read on what they are drawn on.
                const QRect title = testing::areaIn(view.page(), &view).adjusted(0, 0, 0, -view.page()->height() + 120);
                // The title area is cut down to the top 120 pixels of the page: for a page 700
                // high the bottom edge moves up by 580. Text further down therefore cannot satisfy
                // the check in place of the title.
                EXPECT_GE(testing::strongestContrast(shot, title, card), 4.5) << entry.rawValue;
                const QRect row = testing::areaIn(view.sidebarButton(Section::agent), &view);
                EXPECT_GE(testing::strongestContrast(shot, row, testing::windowBase(scheme)), 3) << entry.rawValue;
            }
        }
    }
}

// Follows clicks in the sidebar through to the root state: the chosen section, the focus flag of
// the scratchpad and the settings flag.
TEST_F(PagesView, SidebarSelectsOnePageAndTheScratchpadCountsAsFocusedWhileShown)
{
    auto store = makeStore(lived());
    MainWindowView view(*store);
    view.resize(1100, 760);
    view.show();
    EXPECT_EQ(view.section(), Section::home);
    QTest::mouseClick(view.sidebarButton(Section::scratchpad), Qt::LeftButton);
    settle();
    EXPECT_EQ(view.section(), Section::scratchpad);
    EXPECT_TRUE(store->state().scratchpad.isFocused);
    // Goes through all rows rather than just the clicked one, so a row that kept its old selection
    // would fail as well.
    for (const auto& entry : MainWindowPages::sections())
        EXPECT_EQ(view.sidebarButton(entry.section)->property("selected").toBool(), entry.section == Section::scratchpad);
    QTest::mouseClick(view.sidebarButton(Section::agent), Qt::LeftButton);
    settle();
    // Going to another page must clear the flag without any further action on the scratchpad
    // itself.
    EXPECT_FALSE(store->state().scratchpad.isFocused);
    QTest::mouseClick(view.settingsButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->state().showingSettings);
}

TEST_F(PagesView, TheHomePageAdvisesMovingACopyThatRunsFromATemporaryOrRemovablePlace)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        // The locations that call for advice are not listed here. The expectation comes from
        // advisory() for each location, so the card and that function have to agree both when
        // there is advice and when there is none.
        for (const auto location : {InstallLocation::translocated, InstallLocation::diskImage,
                                    InstallLocation::applications, InstallLocation::elsewhere}) {
            auto state = lived();
            state.installLocation = location;
            auto store = makeStore(state);
            MainWindowView view(*store);
            view.resize(1180, 800);
            view.show();
            settle();
            view.refreshNow();
            settle();
            QWidget* card = view.page()->findChild<QWidget*>(QStringLiteral("installAdvice"));
            const auto advice = advisory(location);
            // Compares presence in both directions: a missing card fails, and so does a card that
            // should not be there. It is fatal because the lines below use the card.
            ASSERT_EQ(card != nullptr, advice.has_value()) << rawValue(location);
            if (!advice)
                continue;
            // The title may be any of the card's texts, so one match among them is enough and the
            // card's layout can change freely.
            bool titled = false;
            for (KitText* text : testing::widgetsOf<KitText>(card))
                titled = titled || text->text() == pages::qs(advice->title);
            EXPECT_TRUE(titled) << rawValue(location);
            if (location == InstallLocation::translocated) {
                const QImage shot = testing::render(&view);
                testing::saveArtefact(shot, QString("page-home-temporary-copy-%1").arg(scheme == ColorScheme::dark ? "dark" : "light"));
                // Above the permission card, which this state also shows.
                QWidget* permission = nullptr;
                // The permission card is found through its button, by the visible label. Changing
                // that wording means changing it here too.
                for (auto* button : view.page()->findChildren<QAbstractButton*>())
                    if (button->text() == "Walk me through setup")
                        permission = button;
                ASSERT_NE(permission, nullptr);
                // Both rectangles are mapped into the view's coordinates first. Positions relative
                // to different parents could not be compared.
                EXPECT_LT(testing::areaIn(card, &view).bottom(), testing::areaIn(permission, &view).top());
            }
        }
    }
}

// Keeps three things apart that are easily mixed up in a sidebar row: being selected, having the
// focus, and showing the focus ring.
TEST_F(PagesView, AClickSelectsARowWithoutRingingItAndOnlyKeyboardFocusShowsARing)
{
    Appearance::setOverride(ColorScheme::light);
    auto store = makeStore(lived());
    MainWindowView view(*store);
    view.resize(1100, 760);
    view.show();
    QApplication::setActiveWindow(&view);
    QTest::mouseClick(view.sidebarButton(Section::insights), Qt::LeftButton);
    settle();
    // The home page moves the window elsewhere (as its links do) while the clicked row keeps the focus.
    view.setSection(Section::agent);
    settle();
    // Scans four pixels inward from the row's left edge at half its height, and one hit is enough.
    // The ring's exact column may vary with antialiasing, hence the wide tolerance of 90.
    const auto ringAt = [&](const QImage& shot, Section section) {
        const QRect row = testing::areaIn(view.sidebarButton(section), &view);
        for (int x = row.left(); x <= row.left() + 3; ++x)
            // The ring is antialiased onto the sidebar: near the accent, far from the sidebar's own colour.
            if (testing::near(shot.pixelColor(x, row.center().y()), kit::color(OrvaneBrand::accent), 90))
                return true;
        return false;
    };
    // Samples 30 pixels in and 3 down from the row's corner, close to the top edge and so away
    // from the label. A selected row has the card colour there.
    const auto filled = [&](const QImage& shot, Section section) {
        const QRect row = testing::areaIn(view.sidebarButton(section), &view);
        return testing::near(shot.pixelColor(row.left() + 30, row.top() + 3), kit::color(OrvaneTheme::cardFill(ColorScheme::light)), 4);
    };
    QImage shot = testing::render(&view);
    testing::saveArtefact(shot, "sidebar-after-click");
    // The clicked row is Insights but the section is now Agent. No row may show a ring, and the
    // fill must follow the section and not the click.
    for (const auto& entry : MainWindowPages::sections()) {
        EXPECT_FALSE(ringAt(shot, entry.section)) << entry.rawValue;
        EXPECT_EQ(filled(shot, entry.section), entry.section == Section::agent) << entry.rawValue;
    }
    // Moving with the keyboard rings the row that takes the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
    settle();
    shot = testing::render(&view);
    testing::saveArtefact(shot, "sidebar-after-tab");
    // The test does not fix which row Tab reaches. It asks for one row that has the focus and
    // shows the ring at the same time, so a ring on the wrong row does not count.
    bool ringed = false;
    for (const auto& entry : MainWindowPages::sections())
        ringed = ringed || (view.sidebarButton(entry.section)->hasFocus() && ringAt(shot, entry.section));
    EXPECT_TRUE(ringed);
}

// Covers the notice bar from hidden to shown and back, with its place above the pages and the
// legibility of its text.
TEST_F(PagesView, WithoutATrayTheWindowSaysWhereItsMenuWent)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        auto store = makeStore(lived());
        MainWindow window;
        auto* view = new MainWindowView(*store);
        window.setPages(view);
        window.resize(1100, 760);
        // The window is not shown yet, so isVisible() would be false for any child. isVisibleTo()
        // tells whether the bar would appear once the window does.
        EXPECT_FALSE(window.noticeBar()->isVisibleTo(&window));
        window.setNotice("Your desktop has no system tray, so Orvane Dazav keeps its menu here, in its window.");
        window.show();
        settle();
        const QImage shot = testing::render(&window);
        testing::saveArtefact(shot, QString("main-window-no-tray-%1").arg(scheme == ColorScheme::dark ? "dark" : "light"));
        ASSERT_TRUE(window.noticeBar()->isVisible());
        const QRect bar = testing::areaIn(window.noticeBar(), &window);
        EXPECT_LE(bar.bottom(), testing::areaIn(view, &window).top());
        // The crop leaves out 40 pixels on the left, 14 at the top, 20 on the right and 4 at the
        // bottom. That keeps the bar's edges from supplying the contrast that the text should
        // have.
        EXPECT_GE(testing::strongestContrast(shot, bar.adjusted(40, 14, -20, -4), kit::color(OrvaneTheme::insetFill(scheme))), 4.5);
        // Clearing the notice takes effect at once: the bar is checked without a settle in
        // between.
        window.setNotice(QString());
        EXPECT_FALSE(window.noticeBar()->isVisibleTo(&window));
    }
}

// A page scrolls as far as its content goes and no further, with and without its hero; the end of each is
// saved to look at.
TEST_F(PagesView, EveryPageScrollsToItsLastContentAndNoFurther)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        for (const bool empty : {false, true}) {
            auto store = makeStore(empty ? AppFeature::initialState() : lived());
            MainWindowView view(*store);
            // Smaller than in the drawing tests, so that long pages overflow and really have
            // something to scroll.
            view.resize(1000, 560);
            view.show();
            // Only sections whose page is a LivePage around a scroll area belong here. Adding
            // another kind of page would fail the casts below.
            for (const auto section : {Section::home, Section::insights, Section::snippets, Section::transforms,
                                       Section::style, Section::agent}) {
                view.setSection(section);
                settle();
                auto* live = dynamic_cast<pages::LivePage*>(view.page());
                ASSERT_NE(live, nullptr);
                auto* area = dynamic_cast<QScrollArea*>(live->content());
                ASSERT_NE(area, nullptr);
                QWidget* inner = area->widget();
                int bottom = 0;
                for (auto* child : inner->findChildren<QWidget*>()) {
                    // Counts only visible widgets without child widgets. A container can stretch
                    // over the full page, and its bottom edge would hide the surplus height this
                    // test looks for.
                    if (!child->isVisibleTo(inner) || child->findChild<QWidget*>())
                        continue;
                    bottom = std::max(bottom, child->mapTo(inner, QPoint(0, child->height())).y());
                }
                const auto name = MainWindowPages::info(section).rawValue;
                // A page may fill its viewport or end up to 64 pixels below its last content. With
                // a viewport of 500, content ending at 900 allows 964, while content ending at 200
                // allows 500.
                EXPECT_LE(inner->height(), std::max(area->viewport()->height(), bottom + 64))
                    << name << (empty ? " empty" : "") << ": content ends at " << bottom;
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                QCoreApplication::processEvents();
                testing::saveArtefact(testing::render(&view),
                                      QString("page-%1%2-scrolled-to-end-%3")
                                          .arg(pages::qs(name), empty ? "-empty" : "",
                                               scheme == ColorScheme::dark ? "dark" : "light"));
            }
        }
    }
}

// A page redrawn for a change of the root state (a dictation recorded) stays where the user scrolled it.
TEST_F(PagesView, ARedrawnPageKeepsItsScrollPosition)
{
    auto store = makeStore(lived());
    MainWindowView view(*store);
    // Only 300 high, so that the home page is taller than its viewport and gets a scroll range.
    view.resize(1000, 300);
    view.show();
    for (const auto section : {Section::home}) {
        view.setSection(section);
        settle();
        auto* live = dynamic_cast<pages::LivePage*>(view.page());
        ASSERT_NE(live, nullptr);
        auto* area = dynamic_cast<QAbstractScrollArea*>(live->content());
        ASSERT_NE(area, nullptr);
        testing::render(&view); // lays the page out, which gives its scroll bar the range
        // A scroll bar clamps its value to its range. With a maximum below 40 the next line would
        // set something smaller and the final comparison would mean nothing.
        ASSERT_GE(area->verticalScrollBar()->maximum(), 40) << MainWindowPages::info(section).rawValue;
        area->verticalScrollBar()->setValue(40);
        store->send(AppFeature::History{HistoryFeature::Recorded{"one more", "Firefox", "firefox"}});
        settle();
        auto* rebuilt = dynamic_cast<QAbstractScrollArea*>(live->content());
        ASSERT_NE(rebuilt, nullptr);
        // The old area may already be deleted by the settle above, so the pointer is only compared
        // here and must not be read.
        EXPECT_NE(rebuilt, area) << "the page was rebuilt";
        EXPECT_EQ(rebuilt->verticalScrollBar()->value(), 40) << MainWindowPages::info(section).rawValue;
    }
}

// Ctrl+W closes the window as its close button does; without a tray to come back from, closing only
// minimises it, and the app is not told that its window went.
TEST(MainWindowClose, CtrlWClosesAndWithoutATrayTheWindowOnlyMinimises)
{
    // This test uses no fixture, so it has to make sure of the Qt application before it creates a
    // widget.
    testing::offscreenApp();
    for (const bool minimises : {false, true}) {
        MainWindow window;
        window.setMinimisesOnClose(minimises);
        int closed = 0;
        window.onClosed([&] { ++closed; });
        window.show();
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // Qt still counts a minimised window as visible. With minimising on, both checks are
        // therefore true and the callback count stays 0; with it off, both are false and the count
        // is 1.
        EXPECT_EQ(window.isVisible(), minimises) << minimises;
        EXPECT_EQ(window.isMinimized(), minimises) << minimises;
        EXPECT_EQ(closed, minimises ? 0 : 1) << minimises;
    }
}

// A first use left pending in the state must pick the page when the view appears. For the code
// choice that is the style page.
TEST_F(PagesView, FirstUseRoutesOnceTheShellShows)
{
    auto state = lived();
    state.pendingFirstUse = OnboardingFeature::FirstUse::code;
    auto store = makeStore(state);
    MainWindowView view(*store);
    view.show();
    settle();
    EXPECT_EQ(view.section(), Section::style);
    // The request is cleared once it has been followed, so showing the window again does not pull
    // the user back to that page.
    EXPECT_EQ(store->state().pendingFirstUse, std::nullopt);
}

// Types into the real editor and compares the note in the store after each burst, then checks when
// the pending save is written.
TEST_F(PagesView, TypedNoteTextReachesTheRootAtOnceAndKeepsTheCursor)
{
    auto store = makeStore(lived());
    MainWindowView view(*store);
    view.resize(1100, 760);
    view.show();
    view.setSection(Section::scratchpad);
    settle();
    auto* pad = dynamic_cast<ScratchpadSection*>(view.page());
    ASSERT_NE(pad, nullptr);
    pad->editor()->setFocus();
    pad->editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(pad->editor(), Qt::Key_Return);
    QTest::keyClicks(pad->editor(), "bread");
    EXPECT_EQ(store->state().scratchpad.scratchpad.notes.front().body, "Groceries\noat milk\ncoffee\nbread"); // before any redraw
    settle();
    // If the redraw put the text into the editor again, the cursor would jump away from the end
    // and the exclamation mark would land somewhere else in the note.
    view.refreshNow();
    QTest::keyClicks(pad->editor(), "!");
    EXPECT_EQ(store->state().scratchpad.scratchpad.notes.front().body, "Groceries\noat milk\ncoffee\nbread!");
    EXPECT_TRUE(store->state().scratchpad.savePending);
    view.setSection(Section::home); // leaving the page writes the note
    // Checked straight after the section change with no settle, so the save must happen as part of
    // leaving and not wait for the pause.
    EXPECT_FALSE(store->state().scratchpad.savePending);
}

TEST_F(PagesView, TheComposerAddsASnippetFromTheKeyboard)
{
  for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    Appearance::setOverride(scheme);
    // Starts without any rules, because the button searched for below offers to add the first one.
    auto store = makeStore(AppFeature::initialState());
    MainWindow window;
    auto* view = new MainWindowView(*store);
    window.setPages(view);
    window.resize(1100, 760);
    window.show();
    view->setSection(Section::snippets);
    settle();
    auto* page = view->page();
    KitButton* add = nullptr;
    for (auto* button : page->findChildren<KitButton*>())
        if (button->accessibleName() == "Add your first" || button->text() == "Add your first")
            add = button;
    ASSERT_NE(add, nullptr);
    add->click();
    auto* composer = window.findChild<QWidget*>("ruleComposer");
    ASSERT_NE(composer, nullptr);
    auto* trigger = composer->findChild<QLineEdit*>();
    auto* replacement = composer->findChild<QPlainTextEdit*>();
    QTest::keyClicks(trigger, "   ");
    QTest::keyClick(trigger, Qt::Key_Return); // nothing to commit yet
    EXPECT_TRUE(composer->isVisible());
    // Removes the three spaces typed above, so that the trigger compared at the end is exactly
    // "sig".
    trigger->clear();
    QTest::keyClicks(trigger, "sig");
    QTest::keyClick(trigger, Qt::Key_Tab);
    QTest::keyClicks(replacement, "Best,");
    // Shift+Return puts a line break into the replacement, whereas the plain Return further down
    // commits the rule. This is how the stored text becomes two lines.
    QTest::keyClick(replacement, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(replacement, "Ana");
    // A sheet over the window, on its dimmed veil, not a window of its own.
    EXPECT_FALSE(composer->isWindow());
    const QImage shot = testing::render(&window);
    testing::saveArtefact(shot, scheme == ColorScheme::dark ? "composer-dark" : "composer-light");
    const QRect card = testing::areaIn(composer, &window);
    // Centred to within one pixel: in a window 1100 wide the card's middle must lie between 549
    // and 551.
    EXPECT_NEAR(card.center().x(), window.width() / 2, 1);
    EXPECT_LT(shot.pixelColor(4, 4).lightness(), testing::windowBase(scheme).lightness());
    EXPECT_TRUE(testing::near(shot.pixelColor(card.left() + 10, card.center().y()), kit::color(OrvaneTheme::cardFill(scheme)), 4));
    QTest::keyClick(replacement, Qt::Key_Return);
    settle();
    const auto rules = store->state().textRules.rulesOfKind(TextRule::Kind::snippet);
    // Exactly one rule also proves that the earlier Return on the blank trigger stored nothing.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].trigger, "sig");
    EXPECT_EQ(rules[0].replacement, "Best,\nAna");
  }
}

// The composer open over the window when the appearance changes: its card, its fields and the typed text all
// take the new scheme, and so does the no-tray notice above the pages.
TEST_F(PagesView, TheOpenComposerAndTheNoticeFollowALiveSwitchBothWays)
{
    for (const ColorScheme first : {ColorScheme::dark, ColorScheme::light}) {
        const ColorScheme second = first == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        const QString direction = first == ColorScheme::dark ? "dark-to-light" : "light-to-dark";
        Appearance::setOverride(first);
        // The filled state already has snippets, so the button here reads "Add new" and not the
        // first-use wording.
        auto store = makeStore(lived());
        MainWindow window;
        auto* view = new MainWindowView(*store);
        window.setPages(view);
        window.setNotice("Your desktop has no system tray, so Orvane Dazav keeps its menu here, in its window.");
        window.resize(1100, 760);
        window.show();
        view->setSection(Section::snippets);
        settle();
        KitButton* add = nullptr;
        for (auto* button : view->page()->findChildren<KitButton*>())
            if (button->text() == "Add new" || button->accessibleName() == "Add new")
                add = button;
        ASSERT_NE(add, nullptr);
        add->click();
        auto* composer = window.findChild<QWidget*>("ruleComposer");
        ASSERT_NE(composer, nullptr);
        auto* trigger = composer->findChild<QLineEdit*>();
        // Typed before the switch, so there is existing text that has to be repainted in the new
        // scheme.
        QTest::keyClicks(trigger, "sig");
        for (const ColorScheme scheme : {second, first}) {
            Appearance::setOverride(scheme);
            settle();
            const QImage shot = testing::render(&window);
            if (scheme == second)
                testing::saveArtefact(shot, QString("composer-%1").arg(direction));
            const QColor card = kit::color(OrvaneTheme::cardFill(scheme));
            const QRect area = testing::areaIn(composer, &window);
            EXPECT_TRUE(testing::near(shot.pixelColor(area.left() + 10, area.center().y()), card, 4))
                << testing::describe(shot.pixelColor(area.left() + 10, area.center().y()));
            const QRect field = testing::areaIn(trigger, &window);
            // The background is taken from the shot itself, near the field's right end and beyond
            // the short text. The check thus measures the text against what was really painted
            // around it.
            EXPECT_GE(testing::strongestContrast(shot, field.adjusted(4, 4, -4, -4), shot.pixelColor(field.right() - 6, field.center().y())), 4.5);
            const QRect bar = testing::areaIn(window.noticeBar(), &window);
            EXPECT_GE(testing::strongestContrast(shot, bar.adjusted(40, 14, -20, -4), kit::color(OrvaneTheme::insetFill(scheme))), 4.5);
        }
    }
}

// The route hides the pages but does not replace them: the same page widget has to be alive and
// visible again once the route is cleared with null.
TEST(MainWindowRoute, TheSetupRouteStandsInForThePagesUntilCleared)
{
    testing::offscreenApp();
    MainWindow window;
    auto* pages = new QWidget;
    window.setPages(pages);
    window.show();
    auto* route = new QWidget;
    window.setSetupRoute(route);
    EXPECT_TRUE(route->isVisible());
    EXPECT_FALSE(pages->isVisible());
    window.setSetupRoute(nullptr);
    EXPECT_TRUE(pages->isVisible());
    EXPECT_EQ(window.setupRoute(), nullptr);
}

} // namespace
} // namespace orvane
