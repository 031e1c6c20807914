/*
 * Checks the values behind the main window's pages: routing between sections, figures, chart bars,
 * labels, rows and button texts. Each test hands plain data to a page function and compares the
 * result, and no test changes anything another one reads. Calls that depend on time get a fixed
 * day and a calendar as arguments, and locale-bound texts get their locale, so results do not
 * shift with the machine's clock or region.
 */
#include "OrvaneCore/Presentation/Pages.hpp"
#include "OrvaneCore/Features/DictationFeature.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace orvane {
namespace {

const Calendar utc = Calendar::inTimeZone("UTC").value();
const Date today = Date::fromUnixSeconds(1718452800); // 2024-06-15 12:00 UTC

// Builds the statistics of one day, counted back from today and stamped at the start of that day
// in UTC: day(6, ...) falls on 2024-06-09 00:00. The chart bars are dated by the start of the day
// too.
UsageStats::Day day(int daysAgo, std::int64_t words, std::int64_t dictations = 1,
                    std::map<std::string, std::int64_t> apps = {})
{
    return {utc.startOfDay(*utc.addingDays(-daysAgo, today)), words, dictations, std::move(apps)};
}

// Takes a single digit. The fixed part leaves room for one last character, so 10 would make the
// final group thirteen digits long, which is no UUID, and the result is dereferenced unchecked.
Uuid uuid(int n)
{
    return *Uuid::parse("00000000-0000-0000-0000-00000000000" + std::to_string(n));
}

// Both parts are optional because an app may lack an ID or a name, and the style tests need each
// of those cases.
TargetApp target(std::optional<std::string> bundleID, std::optional<std::string> name)
{
    TargetApp app;
    app.bundleID = std::move(bundleID);
    app.localizedName = std::move(name);
    return app;
}

TEST(MainWindowPages, SectionsKeepSidebarOrderAndRawValuesRoundTrip)
{
    std::vector<std::string> titles;
    for (const auto& entry : MainWindowPages::sections()) {
        titles.emplace_back(entry.title);
        EXPECT_EQ(MainWindowPages::sectionFromRaw(entry.rawValue), entry.section);
        // Compares addresses, not contents: info() must return the very entry of the table that
        // sections() exposes. Returning copies from either would break this.
        EXPECT_EQ(&MainWindowPages::info(entry.section), &entry);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Dictation", "Insights", "Pro Dazav", "Dictionary", "Snippets",
                                                "Style", "Transforms", "Scratchpad", "Agent"}));
    // An unknown raw value gives no section instead of falling back to a default page.
    // Section::home exists, but "Home" is not its raw value.
    EXPECT_EQ(MainWindowPages::sectionFromRaw("Home"), std::nullopt);
    EXPECT_EQ(MainWindowPages::sectionFromRaw(""), std::nullopt);
}

TEST(MainWindowPages, FirstUseRoutesToItsPage)
{
    using F = OnboardingFeature::FirstUse;
    using S = MainWindowPages::Section;
    // With no first use chosen there is no page to go to, so the caller gets nothing rather than
    // the home section.
    const std::vector<std::pair<std::optional<F>, std::optional<S>>> cases{
        {std::nullopt, std::nullopt}, {F::messages, S::home}, {F::notes, S::scratchpad}, {F::code, S::style}};
    for (const auto& [use, section] : cases)
        EXPECT_EQ(MainWindowPages::firstUseSection(use), section);
}

TEST(Pages, GroupedIntegers)
{
    // Groups of three are counted from the right, with no separator in front of a full first group
    // (999) and the sign kept outside the grouping (-4,200).
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {12480, "12,480"}, {1234567, "1,234,567"}, {-4200, "-4,200"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(groupedInteger(value), text) << value;
    EXPECT_EQ(groupedInteger(1234567, "."), "1.234.567");
}

// The lead, the tail and the first step change together with the binding's activation, so the page
// never tells the user to hold a key that toggles.
TEST(HomePage, HeadlineFollowsTheActivation)
{
    const auto held = HomePage::headline(HotkeyBinding::rightOptionHold);
    EXPECT_EQ(held.lead, "Hold");
    EXPECT_EQ(held.tail, "and talk.");
    EXPECT_EQ(held.firstStep, "Hold the key");
    const auto pressed = HomePage::headline(HotkeyBinding::optionSpaceToggle);
    EXPECT_EQ(pressed.lead, "Press");
    EXPECT_EQ(pressed.tail, "then talk.");
    EXPECT_EQ(pressed.firstStep, "Press the key");
}

// The chip names the modifiers and the key apart, as the hotkey itself is named everywhere else.
TEST(HomePage, KeyLabelIsTheBindingsOwnName)
{
    using M = HotkeyModifiers;
    // Modifiers come out in a fixed order, Alt before Super, whichever way the flags were
    // combined. A key code without a name of its own is shown by its number, as in "key 2".
    const std::vector<std::pair<HotkeyBinding, std::string>> cases{
        {HotkeyBinding::rightOptionHold, "right Alt"},
        {HotkeyBinding::optionSpaceToggle, "Alt+Space"},
        {HotkeyBinding{49, M::command | M::option, HotkeyActivation::hold}, "Alt+Super+Space"},
        {HotkeyBinding{2, M::command | M::option, HotkeyActivation::hold}, "Alt+Super+key 2"},
    };
    for (const auto& [binding, label] : cases) {
        EXPECT_EQ(HomePage::keyLabel(binding), label);
        EXPECT_EQ(HomePage::headline(binding).keyLabel, label);
    }
}

TEST(HomePage, FiguresCountAllDaysAndThisWeekOnlyTheLastSeven)
{
    UsageStats stats;
    // The last seven days include today, so the day six days back still counts: 500 + 300 = 800
    // for the week, against 1200 + 500 + 300 = 2,000 in total.
    stats.days = {day(30, 1200, 3), day(6, 500, 2), day(0, 300, 1)};
    const auto figures = HomePage::figures(stats, today, utc);
    EXPECT_EQ(figures[0].value, "2,000");
    EXPECT_EQ(figures[0].label, "total words");
    EXPECT_EQ(figures[1].value, "6");
    EXPECT_EQ(figures[1].label, "dictations");
    EXPECT_EQ(figures[2].value, "800");
    EXPECT_EQ(figures[2].label, "this week");
    const auto empty = HomePage::figures(UsageStats{}, today, utc);
    EXPECT_EQ(empty[0].value, "0");
    // Zero takes the plural; the singular is kept for exactly one dictation, as the last check
    // shows.
    EXPECT_EQ(empty[1].label, "dictations");
    EXPECT_EQ(empty[2].value, "0");
    stats.days = {day(0, 12, 1)};
    EXPECT_EQ(HomePage::figures(stats, today, utc)[1].label, "dictation");
}

// The busiest day of the week gets the full height of 42 and the others their share of it, so 5
// words beside 10 give 21. Days without words keep a stub of 3 and are not filled.
TEST(HomePage, WeekBarsScaleToTheBusiestDayAndKeepStubs)
{
    struct Case {
        std::vector<UsageStats::Day> days;
        std::vector<double> heights;
        std::vector<bool> filled;
    };
    // Index 0 is six days ago and index 6 is today, so day(2, ...) lands at index 4. In the last
    // row the 100 words of nine days ago lie outside the week and must not set the scale, or the
    // single word of yesterday would shrink to a stub.
    const std::vector<Case> cases{
        {{}, {3, 3, 3, 3, 3, 3, 3}, {false, false, false, false, false, false, false}},
        {{day(6, 5), day(0, 10)}, {21, 3, 3, 3, 3, 3, 42}, {true, false, false, false, false, false, true}},
        {{day(2, 1)}, {3, 3, 3, 3, 42, 3, 3}, {false, false, false, false, true, false, false}},
        {{day(9, 100), day(1, 1)}, {3, 3, 3, 3, 3, 42, 3}, {false, false, false, false, false, true, false}},
    };
    for (const auto& c : cases) {
        UsageStats stats;
        stats.days = c.days;
        const auto bars = HomePage::weekBars(stats, today, utc);
        // Stops before the loop reads seven bars that may not be there.
        ASSERT_EQ(bars.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_DOUBLE_EQ(bars[i].height, c.heights[i]) << i;
            EXPECT_EQ(bars[i].filled, c.filled[i]) << i;
        }
        EXPECT_EQ(bars.back().date, utc.startOfDay(today));
    }
}

// Permissions are taken in the order microphone, speech, accessibility, and the first missing one
// decides the step. An undetermined status can still be requested, a denied or restricted one is
// blocked, and missing accessibility sends the user to the settings.
TEST(HomePage, PermissionStepShowsTheFirstMissingOne)
{
    using S = CaptureAuthorization::Status;
    using P = PermissionAdvisory::SettingsPane;
    using R = HomePage::PermissionStep::Remedy;
    struct Case {
        S mic, speech;
        bool trusted;
        // Empty when nothing is missing, in which case the page shows no step.
        std::optional<std::pair<P, R>> expected;
    };
    const std::vector<Case> cases{
        {S::granted, S::granted, true, std::nullopt},
        {S::undetermined, S::denied, false, std::pair{P::microphone, R::request}},
        {S::denied, S::granted, true, std::pair{P::microphone, R::blocked}},
        {S::restricted, S::granted, true, std::pair{P::microphone, R::blocked}},
        {S::granted, S::undetermined, false, std::pair{P::speechRecognition, R::request}},
        {S::granted, S::denied, true, std::pair{P::speechRecognition, R::blocked}},
        {S::granted, S::granted, false, std::pair{P::accessibility, R::openSettings}},
    };
    for (const auto& c : cases) {
        PermissionsSnapshot snapshot;
        snapshot.capture.microphone = c.mic;
        snapshot.capture.speech = c.speech;
        snapshot.accessibilityTrusted = c.trusted;
        const auto step = HomePage::permissionStep(snapshot);
        ASSERT_EQ(step.has_value(), c.expected.has_value());
        if (!step)
            continue;
        EXPECT_EQ(step->pane, c.expected->first);
        EXPECT_EQ(step->remedy, c.expected->second);
        EXPECT_FALSE(step->title.empty());
        // A blocked permission has nothing the user could press, so it is the one remedy without
        // an action title.
        EXPECT_EQ(step->actionTitle.empty(), step->remedy == R::blocked);
        // The page says what the menu, the settings and the setup say.
        const auto advised = PermissionAdvisory::steps(snapshot).front();
        EXPECT_EQ(std::tie(step->title, step->detail, step->actionTitle),
                  std::tie(advised.title, advised.detail, advised.actionTitle));
    }
}

TEST(HomePage, RecentRecordsAreTheFourNewest)
{
    std::vector<DictationRecord> records;
    // All six records carry the same date, so just their order in the list can decide which are
    // kept. The history is expected newest first.
    for (int i = 0; i < 6; ++i)
        records.push_back(DictationRecord{.id = uuid(i), .text = "text " + std::to_string(i), .date = today,
                                          .appName = std::nullopt, .bundleID = std::nullopt});
    EXPECT_EQ(HomePage::recentRecords({}).size(), 0u);
    // Fewer than four records are returned as they are, without padding.
    EXPECT_EQ(HomePage::recentRecords({records[0]}).size(), 1u);
    const auto recent = HomePage::recentRecords(records);
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(recent.front().id, uuid(0));
    EXPECT_EQ(recent.back().id, uuid(3));
}

TEST(InsightsPage, DurationTexts)
{
    // Parts that are zero are left out (1500 gives "25m"). From an hour on, seconds are dropped
    // and the minutes rounded: 7230 seconds are 2 hours and 30 seconds, shown as "2h 1m". A
    // negative duration has no meaning and becomes a dash.
    const std::vector<std::pair<double, std::string>> cases{
        {0, "0s"}, {59, "59s"}, {60, "1m"}, {1500, "25m"}, {1510, "25m 10s"}, {3599, "59m 59s"},
        {3600, "1h"}, {3900, "1h 5m"}, {7230, "2h 1m"}, {-1, "—"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(InsightsPage::durationText(seconds), text) << seconds;
}

// The time is the word count divided by 40 words a minute: 1,000 words make 25 minutes, and 3,400
// make 85, shown as "1h 25m". The day 40 days back counts for the year and for all time, but not
// for the week or the month.
TEST(InsightsPage, FiguresFollowTheSpan)
{
    UsageStats stats;
    stats.days = {day(40, 2400, 2), day(3, 1000, 1)};
    struct Case {
        UsageStats::Span span;
        std::string words, dictations, caption, time;
        std::size_t bars;
        double spacing;
    };
    // The year packs 365 bars closer together, with a spacing of 1 instead of 4. All time draws
    // two bars for this data, not one for each of the 41 days from the oldest to today.
    const std::vector<Case> cases{
        {UsageStats::Span::week, "1,000", "1", "dictation", "25m", 7, 4},
        {UsageStats::Span::month, "1,000", "1", "dictation", "25m", 30, 4},
        {UsageStats::Span::year, "3,400", "3", "dictations", "1h 25m", 365, 1},
        {UsageStats::Span::allTime, "3,400", "3", "dictations", "1h 25m", 2, 4},
    };
    for (const auto& c : cases) {
        const auto content = InsightsPage::content(stats, c.span, today, utc);
        EXPECT_FALSE(content.nothingYet);
        EXPECT_EQ(content.figures[0].value, c.words);
        EXPECT_EQ(content.figures[0].caption, "words");
        EXPECT_EQ(content.figures[1].value, c.dictations);
        EXPECT_EQ(content.figures[1].caption, c.caption);
        EXPECT_EQ(content.figures[2].value, c.time);
        EXPECT_EQ(content.figures[2].note, "at 40 wpm");
        EXPECT_EQ(content.bars.size(), c.bars);
        EXPECT_EQ(content.spacing, c.spacing);
    }
}

TEST(InsightsPage, EmptyAndOutOfSpanStatistics)
{
    // nothingYet means that there are no statistics at all. Data that merely lies outside the
    // span, as below, still gives a page of zeros.
    EXPECT_TRUE(InsightsPage::content(UsageStats{}, UsageStats::Span::week, today, utc).nothingYet);

    UsageStats old;
    // Twenty days back is outside the week, so neither its words nor its app may show up.
    old.days = {day(20, 50, 1, {{"Firefox", 1}})};
    const auto week = InsightsPage::content(old, UsageStats::Span::week, today, utc);
    EXPECT_FALSE(week.nothingYet);
    EXPECT_EQ(week.figures[0].value, "0");
    EXPECT_EQ(week.figures[1].caption, "dictations");
    EXPECT_EQ(week.figures[2].value, "0s");
    EXPECT_TRUE(week.apps.empty());
    // With no words in the span there is no busiest day to divide by; the bars stay at the stub
    // height, unfilled.
    for (const auto& bar : week.bars) {
        EXPECT_DOUBLE_EQ(bar.height, 3);
        EXPECT_FALSE(bar.filled);
    }

    UsageStats single;
    single.days = {day(0, 1)};
    // A single word is enough for the full height when no other day has more, because the scale is
    // relative.
    EXPECT_DOUBLE_EQ(InsightsPage::content(single, UsageStats::Span::week, today, utc).bars.back().height, 130);
}

// The bar's day in the abbreviated date style of the locale, read in the calendar's own zone.
TEST(InsightsPage, BarHelpNamesTheDayAbbreviatedAndTheWords)
{
    // In Auckland, thirteen hours ahead in December, this moment is 23:15 on the same date. The
    // start of that day there is 11:00 UTC on the 14th, so a text formatted in UTC would name the
    // wrong day.
    const Date lateOnTheFifteenthInAuckland = Date::fromUnixSeconds(1797330900); // 2026-12-15 10:15 UTC
    const Calendar auckland = Calendar::inTimeZone("Pacific/Auckland").value();
    struct Case {
        const char* locale;
        // A reference to one of the calendars above, which must outlive the table.
        const Calendar& calendar;
        std::int64_t words;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US", utc, 12, "Dec 15, 2026: 12 words"},
        {"en_GB", utc, 1, "15 Dec 2026: 1 words"},
        {"de_DE", utc, 1234, "15.12.2026: 1234 words"},
        {"en_US", auckland, 0, "Dec 15, 2026: 0 words"},
    };
    for (const auto& c : cases) {
        // The bar is dated by the start of the day in the calendar that barHelp is given; mixing
        // two calendars would shift the date.
        const ChartBar bar{c.calendar.startOfDay(lateOnTheFifteenthInAuckland), c.words, 0, c.words != 0};
        EXPECT_EQ(InsightsPage::barHelp(bar, c.calendar, c.locale), c.expected) << c.locale;
    }
}

TEST(InsightsPage, TopFiveAppsWithTiesByName)
{
    UsageStats stats;
    // Counts are summed over the days before ranking, so Firefox gets 3 + 2 = 5 and passes
    // Terminal with 4. Emacs comes before Thunderbird by name at 2 each, and at 1 each Gedit takes
    // the fifth place ahead of Slack, which drops out.
    stats.days = {day(1, 10, 14, {{"Terminal", 4}, {"Firefox", 3}, {"Thunderbird", 2}, {"Emacs", 2}}),
                  day(0, 10, 6, {{"Firefox", 2}, {"Slack", 1}, {"Gedit", 1}, {"Kate", 0}})};
    const auto apps = InsightsPage::content(stats, UsageStats::Span::week, today, utc).apps;
    const std::vector<std::pair<std::string, std::int64_t>> expected{
        {"Firefox", 5}, {"Terminal", 4}, {"Emacs", 2}, {"Thunderbird", 2}, {"Gedit", 1}};
    EXPECT_EQ(apps, expected);
}

TEST(RulesPage, ComposerTextsAndCommitRule)
{
    // The rule's kind picks the captions, and the second argument, whether an existing rule is
    // edited, picks the title's verb and the commit button.
    const auto newSnippet = RulesPage::composer(TextRule::Kind::snippet, false);
    EXPECT_EQ(newSnippet.title, "New snippet");
    EXPECT_EQ(newSnippet.triggerCaption, "When I say");
    EXPECT_EQ(newSnippet.replacementCaption, "Type this");
    EXPECT_EQ(newSnippet.commitTitle, "Add");
    const auto editTransform = RulesPage::composer(TextRule::Kind::transform, true);
    EXPECT_EQ(editTransform.title, "Edit transform");
    EXPECT_EQ(editTransform.triggerCaption, "Replace");
    EXPECT_EQ(editTransform.replacementCaption, "With this");
    EXPECT_EQ(editTransform.commitTitle, "Save");

    struct Case {
        std::string trigger, replacement;
        bool commits;
    };
    // The two fields follow different rules. A trigger of spaces and tabs counts as empty, while a
    // replacement just has to hold some character, since typing spaces can be what the user wants.
    const std::vector<Case> cases{
        {"", "x", false},      {"   \t", "x", false}, {"addr", "", false}, {"addr", "   ", true},
        {" addr ", "4 Quay Row", true}, {"\n", "x", true}, // line breaks are left for the root to refuse
    };
    // The brackets make blank triggers visible in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(RulesPage::canCommit(c.trigger, c.replacement), c.commits) << '[' << c.trigger << ']';
}

TEST(RulesPage, HeroesAndTransformBodies)
{
    const auto snippet = RulesPage::hero(TextRule::Kind::snippet);
    EXPECT_EQ(snippet.headline, "The stuff you shouldn't have to");
    ASSERT_EQ(snippet.examples.size(), 2u);
    EXPECT_EQ(snippet.examples[0].first, "\"my address\"");
    // size() counts bytes: ten for the words and one for each straight quote. Curly quotes take
    // three bytes each in UTF-8 and would give 16.
    EXPECT_EQ(snippet.examples[0].first.size(), 12u);
    EXPECT_EQ(RulesPage::hero(TextRule::Kind::transform).italicTail, "wrong.");

    TextRule rule;
    rule.kind = TextRule::Kind::transform;
    // When trigger and replacement differ in case at most, as with github and GitHub, the rule
    // fixes a spelling and the body says so. Otherwise the body is the replacement itself.
    const std::vector<std::tuple<std::string, std::string, std::string, bool>> cases{
        {"Postgres", "Postgres", "Always spelled this way", true},
        {"github", "GitHub", "Always spelled this way", true},
        {"post gress", "Postgres", "Postgres", false},
    };
    for (const auto& [trigger, replacement, text, always] : cases) {
        rule.trigger = trigger;
        rule.replacement = replacement;
        const auto body = RulesPage::transformBody(rule);
        EXPECT_EQ(body.text, text);
        EXPECT_EQ(body.alwaysSpelled, always);
    }
}

TEST(Pages, DayLabelsNameAWeeksDaysAndSpaceOutALongerSpan)
{
    const Date fifteenth = Date::fromUnixSeconds(1797330900); // 2026-12-15, a Tuesday
    // Builds n consecutive days, oldest first, ending on the fifteenth. dayLabels returns one
    // label for each bar in the same order.
    const auto bars = [&](int n) {
        std::vector<ChartBar> out;
        for (int i = n - 1; i >= 0; --i)
            out.push_back({utc.startOfDay(*utc.addingDays(-i, fifteenth)), 0, 3, false});
        return out;
    };
    EXPECT_EQ(dayLabels(bars(7), utc, "en_US"),
              (std::vector<std::string>{"Wed", "Thu", "Fri", "Sat", "Sun", "Mon", "Tue"}));
    // Weekday names come from the locale passed in, not from that of the process.
    EXPECT_EQ(dayLabels(bars(7), utc, "de_DE").back(), "Di");
    const auto month = dayLabels(bars(30), utc, "en_US");
    ASSERT_EQ(month.size(), 30u);
    EXPECT_EQ(month.back(), "Dec 15");
    // Labels are spaced by five days counted back from the last bar, so index 29 is Dec 15 and
    // index 24 is Dec 10. The newest day is therefore named whatever day the span starts on.
    EXPECT_EQ(month[24], "Dec 10");
    std::size_t named = 0;
    // The bars in between get empty strings, not missing entries, which keeps labels and bars
    // aligned. Indices 4, 9, 14, 19, 24 and 29 make the six named ones.
    for (const auto& label : month)
        named += label.empty() ? 0 : 1;
    EXPECT_EQ(named, 6u);
    EXPECT_TRUE(dayLabels({}, utc, "en_US").empty());
}

TEST(StylePage, TheRowOffersTheTargetElseTheLastAppDictatedInto)
{
    const auto record = [](std::optional<std::string> bundleID, std::optional<std::string> name) {
        DictationRecord r;
        r.bundleID = std::move(bundleID);
        r.appName = std::move(name);
        return r;
    };
    // The first two entries must be passed over: one is this app itself, the other has no bundle
    // ID to attach a style to. Terminal is the first usable one and wins over the later Firefox.
    const std::vector<DictationRecord> history{record(DictationFeature::State::ownBundleID(), "Orvane Dazav"),
                                               record(std::nullopt, std::nullopt),
                                               record("org.gnome.Terminal", "Terminal"),
                                               record("firefox", "Firefox")};
    const TargetApp editor = target("org.gnome.TextEditor", "Text Editor");
    EXPECT_EQ(StylePage::styleTarget(editor, history), editor);
    EXPECT_EQ(StylePage::styleTarget(std::nullopt, history), target("org.gnome.Terminal", "Terminal"));
    // A target with a name but no bundle ID cannot carry a rule, so it is treated like no target.
    EXPECT_EQ(StylePage::styleTarget(target(std::nullopt, "Nameless"), history),
              target("org.gnome.Terminal", "Terminal"));
    // With nothing but unusable entries there is no app to offer.
    EXPECT_EQ(StylePage::styleTarget(std::nullopt, {history[0], history[1]}), std::nullopt);
}

TEST(StylePage, LegendOrderAndCurrentApp)
{
    const auto& legend = StylePage::legend();
    EXPECT_EQ(legend[0].title, "Automatic");
    EXPECT_EQ(legend[1].title, "Keep it literal");
    EXPECT_EQ(legend[1].description, "Commands, paths and code stay exactly as spoken.");
    EXPECT_EQ(legend[2].title, "Write it out");

    // setting() returns the changed rules, so its result has to be kept; the calls can also be
    // chained.
    StyleRules rules = StyleRules{}.setting(StyleRules::Style::code, "org.gnome.Terminal");
    struct Case {
        std::optional<TargetApp> target;
        std::optional<std::string> label;
        StyleRules::Style style;
    };
    // Without a bundle ID there is no row at all. An app without a name is labelled by its ID, and
    // an app without a rule of its own counts as automatic.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, StyleRules::Style::automatic},
        {target(std::nullopt, "Terminal"), std::nullopt, StyleRules::Style::automatic},
        {target("org.gnome.Terminal", "Terminal"), "Set for Terminal", StyleRules::Style::code},
        {target("firefox", std::nullopt), "Set for firefox", StyleRules::Style::automatic},
    };
    for (const auto& c : cases) {
        const auto app = StylePage::currentApp(c.target, rules);
        ASSERT_EQ(app.has_value(), c.label.has_value());
        if (!app)
            continue;
        EXPECT_EQ(app->label, *c.label);
        EXPECT_EQ(app->style, c.style);
        EXPECT_EQ(app->bundleID, *c.target->bundleID); // sent as the target holds it
    }
}

TEST(StylePage, OverrideRowsAreSortedWithNoDividerUnderTheLast)
{
    EXPECT_TRUE(StylePage::overrideRows(StyleRules{}).empty());
    // Added in neither sorted order nor lower case on purpose: the rows must come back sorted,
    // with the IDs in lower case.
    const StyleRules rules = StyleRules{}
                                 .setting(StyleRules::Style::prose, "org.mozilla.Thunderbird")
                                 .setting(StyleRules::Style::code, "Alacritty")
                                 .setting(StyleRules::Style::prose, "firefox");
    const auto rows = StylePage::overrideRows(rules);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].bundleID, "alacritty");
    EXPECT_EQ(rows[0].style, StyleRules::Style::code);
    EXPECT_EQ(rows[2].bundleID, "org.mozilla.thunderbird");
    EXPECT_TRUE(rows[0].divider);
    EXPECT_TRUE(rows[1].divider);
    // The divider separates a row from the next, so the last one has none.
    EXPECT_FALSE(rows[2].divider);
}

TEST(ScratchpadPage, DisplayedNoteAndRowTitles)
{
    Scratchpad pad;
    // A title is the first line with visible text, trimmed. A note of blanks alone is "Untitled",
    // and 61 letters are cut to 57 plus an ellipsis.
    pad.notes = {ScratchpadNote(uuid(1), "\n\n  Groceries\t\nmilk", today),
                 ScratchpadNote(uuid(2), " \n  \n", today.addingSeconds(-60)),
                 ScratchpadNote(uuid(3), std::string(61, 'a'), today.addingSeconds(-120))};
    struct Case {
        std::optional<Uuid> open;
        std::optional<Uuid> shown;
    };
    // With no open note, or an ID that matches none such as uuid(9), the first note is shown.
    const std::vector<Case> cases{{std::nullopt, uuid(1)}, {uuid(3), uuid(3)}, {uuid(9), uuid(1)}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScratchpadPage::displayedNote(pad, c.open)->id, c.shown);
        int highlighted = 0;
        // The shown row adds 1 and a wrongly highlighted one adds 100, so a total of 1 proves that
        // the right row, and no other, is highlighted.
        for (const auto& row : ScratchpadPage::rows(pad, c.open))
            highlighted += row.highlighted ? (row.id == *c.shown ? 1 : 100) : 0;
        EXPECT_EQ(highlighted, 1);
    }
    const auto rows = ScratchpadPage::rows(pad, std::nullopt);
    EXPECT_EQ(rows[0].title, "Groceries");
    EXPECT_EQ(rows[1].title, "Untitled");
    EXPECT_EQ(rows[2].title, std::string(57, 'a') + "…");
    // An empty pad has no first note to fall back on, so even an open ID yields nothing.
    EXPECT_EQ(ScratchpadPage::displayedNote(Scratchpad{}, uuid(1)), std::nullopt);
}

TEST(AgentPage, ExamplesAndInstallRows)
{
    const auto requests = AgentPage::exampleRequests();
    // Guards the indexing of requests up to 3 below.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1], "Make ‘my email’ expand to sam@example.com when I dictate.");
    EXPECT_EQ(AgentPage::quoted(requests[3]), "“What's currently in my Orvane dictionary?”");
    EXPECT_EQ(AgentPage::commandLines()[1], "orvane rule set snippet \"my email\" \"sam@example.com\"");

    using O = AgentInstall::Outcome;
    struct Case {
        bool installed;
        std::optional<O> outcome;
        std::string button;
        std::optional<std::string> status;
        bool failed;
    };
    // Without an outcome the button tells whether the tool is already there. Once an install was
    // tried, the status shows the outcome, the path on success or the reason on failure, and the
    // button reads "Install" even when the tool is present.
    const std::vector<Case> cases{
        {false, std::nullopt, "Install", std::nullopt, false},
        {true, std::nullopt, "Reinstall", std::nullopt, false},
        {true, O::installed("/home/sam/.local/bin/orvane"), "Install", "/home/sam/.local/bin/orvane", false},
        {false, O::failed("Permission denied"), "Install", "Permission denied", true},
    };
    for (const auto& c : cases) {
        const auto row = AgentPage::installRow(c.installed, c.outcome);
        EXPECT_EQ(row.buttonTitle, c.button);
        EXPECT_EQ(row.status, c.status);
        EXPECT_EQ(row.failed, c.failed);
    }
}

} // namespace
} // namespace orvane
