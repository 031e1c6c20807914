/*
 * Builds the home page and the insights page as trees of kit widgets, filled from what their
 * stores hold. The home page is put together once from a single read, with cards that appear only
 * when there is something to say. The insights page is a LivePage with a builder that runs again
 * when the span or the tab changes, and both choices live in a shared InsightsView that outlasts
 * each rebuild. The helpers return widgets without a parent, and the layout or scroll area they
 * are put in takes ownership. Clicks leave through store actions, the request callbacks or goTo.
 */
#include "OrvaneCore/UI/Pages/Pages.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Clients/InstallLocationClient.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/InsetPanel.hpp"
#include "OrvaneCore/UI/Kit/KeyChip.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/SectionTabs.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Pages/BarChart.hpp"
#include "OrvaneCore/UI/Pages/FilledBox.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/LivePage.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Settings/ShortcutCard.hpp"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace orvane {

using namespace pages;
using Section = MainWindowPages::Section;

namespace {

// Used at full strength for the notice symbol and at a tenth of it for the card behind.
constexpr Rgba orange{1.0, 0.584, 0.0, 1};

// Asks the application's default locale on each call; in US English it is a comma.
std::string groupSeparator() { return QLocale().groupSeparator().toStdString(); }

// Wraps a page's content in a frameless scroll area, which becomes its owner.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view. With the horizontal bar switched off, long labels
    // have to wrap and the page grows downwards instead.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    clearBackground(scroll);
    // Must come after setWidget(), which turns the content's background filling on.
    content->setAutoFillBackground(false);
    return scroll;
}

// An orange card with a symbol, a title, its detail and a row of buttons.
QWidget* noticeCard(std::string_view symbolName, const std::string& title, const std::string& detail, QWidget* buttons)
{
    // The button row passed in ends up a child of this card, so callers must not reuse or delete
    // it.
    auto* card = new FilledBox(fixed(orange.withAlpha(0.10)), 14);
    auto* layout = row(card, 12, {18, 18, 18, 18});
    layout->addWidget(new kit::SymbolView(std::string(symbolName), 15, fixed(orange), kit::SymbolWeight::light, 20), 0,
                      Qt::AlignTop);
    auto* body = new QWidget;
    auto* lines = column(body, 8);
    lines->addWidget(kit::label(title, {15, FontWeight::semibold}));
    lines->addWidget(kit::label(detail, OrvaneTheme::callout, secondary(), KitText::Mode::wrapped));
    lines->addWidget(buttons);
    // The text column takes the spare width, which gives the wrapped detail room beside the fixed
    // symbol.
    layout->addWidget(body, 1);
    return card;
}

// Builds the notice about where the app is installed. The folder is looked up when the button is
// pressed, not when the card is made.
QWidget* installCard(const InstallAdvisory& advice)
{
    auto* buttons = new QWidget;
    auto* buttonRow = row(buttons, 8);
    auto* open = new SolidButton(qs(advice.actionTitle));
    open->setAccessibleName(qs(advice.actionTitle));
    open->setFocusPolicy(Qt::StrongFocus);
    // Shows the folder to install into in the file manager; nothing is sent.
    QObject::connect(open, &QAbstractButton::clicked, open,
                     [] { QDesktopServices::openUrl(QUrl::fromLocalFile(qs(installFolder()))); });
    buttonRow->addWidget(open);
    // The stretch takes the rest of the row, so the button keeps its natural width at the left.
    buttonRow->addStretch();
    auto* card = noticeCard("exclamationmark.triangle.fill", advice.title, advice.detail, buttons);
    // A fixed name by which the card can be found in the widget tree, whatever its title says.
    card->setObjectName(QStringLiteral("installAdvice"));
    return card;
}

// Builds the notice for a permission that still needs attention. The walk through setup is offered
// in each case, and a direct action only where one exists.
QWidget* permissionCard(const HomePage::PermissionStep& step, const HomeStore& store, const HomeRequests& requests)
{
    auto* buttons = new QWidget;
    auto* buttonRow = row(buttons, 8);
    QWidget* card = nullptr;
    // A blocked step has no action of its own, so its card shows only the walkthrough button.
    if (step.remedy != HomePage::PermissionStep::Remedy::blocked) {
        auto* act = new SolidButton(qs(step.actionTitle));
        act->setAccessibleName(qs(step.actionTitle));
        act->setFocusPolicy(Qt::StrongFocus);
        // The store and the step are captured by value: both arrive as references, and the click
        // comes long after this function has returned.
        QObject::connect(act, &QAbstractButton::clicked, act, [store, step] {
            // A step that can be requested asks for capture access; the other remedy that reaches
            // this point opens the settings pane named in the step.
            if (step.remedy == HomePage::PermissionStep::Remedy::request)
                store.send(SettingsFeature::RequestCaptureTapped{});
            else
                store.send(SettingsFeature::OpenSettingsPaneTapped{step.pane});
        });
        buttonRow->addWidget(act);
    }
    auto* walk = new QPushButton(QStringLiteral("Walk me through setup"));
    walk->setAccessibleName(walk->text());
    // Copies just the one callback, so the button does not depend on the requests object staying
    // alive.
    QObject::connect(walk, &QPushButton::clicked, walk, [walkThroughSetup = requests.walkThroughSetup] { walkThroughSetup(); });
    buttonRow->addWidget(walk);
    buttonRow->addStretch();
    card = noticeCard("lock.trianglebadge.exclamationmark.fill", step.title, step.detail, buttons);
    return card;
}

// Shows what was heard beside what gets typed, under a chip with the user's own key. Its text
// colours are fixed shades of white because the gradient behind is the same in light and dark.
QWidget* demoCard(const std::string& key)
{
    // No fill role is given, since the gradient set next colours the card.
    auto* card = new FilledBox({}, 14);
    card->setGradient(OrvaneTheme::heroStart, OrvaneTheme::heroEnd);
    auto* layout = column(card, 0, {24, 24, 24, 24});
    auto* top = new QWidget;
    auto* topRow = row(top, 9);
    // Half of the 7 pixel side as radius makes the square a dot; the step numbers below do the
    // same with 22 and 11.
    auto* dot = new FilledBox(accent(), 3.5);
    dot->setFixedSize(7, 7);
    topRow->addWidget(dot);
    topRow->addWidget(kit::label("Holding", OrvaneTheme::footnote, fixed(OrvaneTheme::white.withAlpha(0.6))));
    topRow->addWidget(new KeyChip(qs(key), 11, false));
    topRow->addStretch();
    layout->addWidget(top);
    layout->addSpacing(18);
    const auto eyebrow = [](std::string_view word) {
        auto* label = kit::label(word, {10, FontWeight::medium}, fixed(OrvaneTheme::white.withAlpha(0.4)));
        return label;
    };
    layout->addWidget(eyebrow("HEARD"));
    layout->addSpacing(6);
    layout->addWidget(kit::label(HomePage::heardSample, OrvaneTheme::body, fixed(OrvaneTheme::white.withAlpha(0.55)),
                                 KitText::Mode::wrapped));
    layout->addSpacing(18);
    layout->addWidget(eyebrow("TYPED"));
    layout->addSpacing(6);
    layout->addWidget(
        kit::label(HomePage::typedSample, {17, FontWeight::medium}, fixed(OrvaneTheme::white), KitText::Mode::wrapped));
    return card;
}

// Lays out three numbered steps side by side. Only the first depends on the shortcut, so its
// wording is passed in.
QWidget* stepsStrip(const std::string& firstStep)
{
    auto* strip = new QWidget;
    auto* layout = row(strip, 0);
    const std::array<std::pair<const char*, std::string>, 3> steps{
        {{"1", firstStep}, {"2", "Say what you mean"}, {"3", "It appears where your cursor is"}}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A line goes before each step but the first, so three steps get two lines.
        if (i > 0) {
            auto* line = new Divider(Qt::Vertical);
            line->setFixedHeight(34);
            layout->addSpacing(14);
            layout->addWidget(line);
            layout->addSpacing(14);
        }
        auto* step = new QWidget;
        auto* lines = column(step, 7);
        auto* number = new FilledBox(accent(0.16), 11);
        number->setFixedSize(22, 22);
        row(number, 0)->addWidget(kit::label(steps[i].first, {12, FontWeight::semibold, FontDesign::rounded}, accent()),
                                  0, Qt::AlignCenter);
        lines->addWidget(number);
        lines->addWidget(kit::label(steps[i].second, OrvaneTheme::callout, secondary(), KitText::Mode::wrapped));
        // Equal stretch gives the steps equal widths, however long their texts are.
        layout->addWidget(step, 1);
    }
    return new InsetPanel(strip, 20);
}

// Lists the records in the order given, each with its time of day. An empty list would still show
// the heading, so the caller leaves the section out.
QWidget* recentList(const std::vector<DictationRecord>& records)
{
    auto* list = new QWidget;
    auto* layout = column(list, 0);
    layout->addWidget(kit::label("RECENT", {11, FontWeight::medium}, tertiary()));
    layout->addSpacing(10);
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto* line = new QWidget;
        auto* cells = row(line, 16, {0, 11, 0, 11});
        // The seconds are cut to a whole number and read as local time. Only the time of day is
        // shown, not the date.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(records[i].date.unixSeconds()));
        auto* time = new KitText(QLocale().toString(when.time(), QLocale::ShortFormat), OrvaneTheme::footnote, tertiary());
        // A fixed width keeps the texts in one column, whether the locale writes a short or a long
        // time.
        time->setFixedWidth(62);
        cells->addWidget(time, 0, Qt::AlignTop);
        auto* body = kit::label(records[i].text, OrvaneTheme::callout, OrvaneTheme::primary, KitText::Mode::wrapped);
        body->setMaximumHeight(36); // two lines
        cells->addWidget(body, 1);
        layout->addWidget(line);
        if (i + 1 < records.size())
            layout->addWidget(new Divider);
    }
    return list;
}

// Builds the narrow panel beside the home page: usage figures, the week's chart and a link to the
// insights page.
QWidget* sideColumn(const UsageStats& stats, const std::function<void(Section)>& goTo)
{
    auto* side = new QWidget;
    auto* layout = column(side, 0);
    // One moment and one calendar serve both the figures and the chart, so the two agree on which
    // day is today even when built around midnight.
    const Date now = Date::now();
    const Calendar calendar = Calendar::current();
    for (const auto& figure : HomePage::figures(stats, now, calendar, groupSeparator())) {
        auto* line = new QWidget;
        auto* cells = row(line, 8, {0, 5, 0, 5});
        // The number and its caption have very different sizes, so the alignments differ to bring
        // them to a common line.
        cells->addWidget(kit::label(figure.value, {28, FontWeight::regular, FontDesign::serif}), 0, Qt::AlignBaseline);
        cells->addWidget(kit::label(figure.label, OrvaneTheme::callout, secondary()), 0, Qt::AlignBottom);
        cells->addStretch();
        // Joins the two labels for screen readers, which would otherwise meet a bare number.
        line->setAccessibleName(qs(figure.value + " " + figure.label));
        layout->addWidget(line);
    }
    layout->addSpacing(16);
    layout->addWidget(new Divider);
    layout->addSpacing(16);
    layout->addWidget(kit::label("THIS WEEK", {10, FontWeight::medium}, tertiary()));
    layout->addSpacing(9);
    layout->addWidget(new BarChart(HomePage::weekBars(stats, now, calendar), HomePage::weekChartHeight, 4, true));
    layout->addSpacing(16);
    auto* insights = new FlatButton(QStringLiteral("See insights"), 6);
    insights->contentLayout()->setContentsMargins(0, 2, 0, 2);
    insights->contentLayout()->setSpacing(5);
    insights->contentLayout()->addWidget(kit::label("See insights", OrvaneTheme::callout, accent()));
    insights->contentLayout()->addWidget(new kit::SymbolView("arrow.right", 11, accent(), kit::SymbolWeight::regular, 14));
    insights->contentLayout()->addStretch();
    // Copies goTo, which is only a reference here. With the column as context, the connection ends
    // when the column is destroyed.
    QObject::connect(insights, &QAbstractButton::clicked, side, [goTo] { goTo(Section::insights); });
    layout->addWidget(insights);
    auto* panel = new InsetPanel(side, 22);
    // The panel keeps this width while the main column takes up changes in the window's size.
    panel->setFixedWidth(224);
    return panel;
}

} // namespace

// Builds the page from the store's present state and does not refresh the blocks it builds here;
// showing newer history or permissions means making the page again.
QWidget* makeHomePage(const HomeStore& store, const HomeRequests& requests, std::function<void(Section)> goTo,
                      InstallLocation location)
{
    // One read serves the permission notice, the recent list and the side column.
    const auto lent = store.reads();
    const auto headline = HomePage::headline(store.state().settings.hotkeyBinding);

    auto* content = new QWidget;
    auto* columns = row(content, 22, {32, 32, 32, 32});
    auto* main = new QWidget;
    auto* items = column(main, 20);

    auto* head = new QWidget;
    auto* headRow = row(head, 9);
    // The headline is two labels with a key chip between them, and the labels share this font so
    // that they read as one sentence.
    constexpr FontSpec serif30{30, FontWeight::regular, FontDesign::serif};
    headRow->addWidget(kit::label(headline.lead, serif30));
    headRow->addWidget(new KeyChip(qs(headline.keyLabel), 24, false));
    headRow->addWidget(kit::label(headline.tail, serif30));
    headRow->addStretch();
    // Puts the sentence back together for screen readers: a lead "Hold", a key "F9" and a tail "to
    // talk" become "Hold F9 to talk".
    head->setAccessibleName(qs(headline.lead + " " + headline.keyLabel + " " + headline.tail));
    items->addWidget(head);

    // Each notice appears only if its check returns something. Both can show at once, the install
    // notice first.
    if (auto advice = advisory(location))
        items->addWidget(installCard(*advice));
    if (auto step = HomePage::permissionStep(lent.permissions))
        items->addWidget(permissionCard(*step, store, requests));
    items->addWidget(demoCard(headline.keyLabel));
    // On the page's own fill the card shows no edge: its text lines up with the blocks above, as "RECENT" does.
    auto* shortcut = new ShortcutCard(store);
    // Relies on ShortcutCard having set its layout in its constructor; layout() would be null
    // otherwise.
    shortcut->layout()->setContentsMargins(0, 4, 0, 4);
    items->addWidget(shortcut);
    items->addWidget(stepsStrip(headline.firstStep));
    // recentRecords() decides which records are shown; when it returns none, the heading is left
    // out as well.
    const auto recent = HomePage::recentRecords({lent.history.records.begin(), lent.history.records.end()});
    if (!recent.empty())
        items->addWidget(recentList(recent));

    auto* feedback = new QWidget;
    auto* feedbackRow = row(feedback, 10, {0, 4, 0, 0});
    feedbackRow->addWidget(new kit::SymbolView("bubble.left.and.text.bubble.right", 13, secondary(),
                                               kit::SymbolWeight::light, 16));
    feedbackRow->addWidget(
        kit::label("Something missing, or not working the way you expected?", OrvaneTheme::caption, secondary()));
    auto* send = new FlatButton(QStringLiteral("Send feedback"), 6);
    send->contentLayout()->setContentsMargins(4, 2, 4, 2);
    send->contentLayout()->addWidget(kit::label("Send feedback", {12, FontWeight::medium}, accent()));
    QObject::connect(send, &QAbstractButton::clicked, feedback, [sendFeedback = requests.sendFeedback] { sendFeedback(); });
    feedbackRow->addWidget(send);
    feedbackRow->addStretch();
    items->addWidget(feedback);
    // Takes the spare height, so on a tall window the blocks stay together at the top.
    items->addStretch();

    columns->addWidget(main, 1);
    // Aligned to the top, so the panel keeps its own height beside a longer main column.
    columns->addWidget(sideColumn(lent.usage, goTo), 0, Qt::AlignTop);
    return scrolling(content);
}

// ---- Insights --------------------------------------------------------------------------------------------

namespace {

// The reader's choices on the insights page. They start at the week and the usage tab each time
// the page is made, and survive its rebuilds.
struct InsightsView {
    UsageStats::Span span = UsageStats::Span::week;
    InsightsPage::Tab tab = InsightsPage::Tab::usage;
};

// Wraps content in a rounded box. The fill is given as a function of the scheme, so it is not tied
// to the one in use when the box is made.
QWidget* card(QWidget* content)
{
    auto* box = new FilledBox([](ColorScheme s) { return OrvaneTheme::insetFill(s); }, 16);
    column(box, 0, {20, 20, 20, 20})->addWidget(content);
    return box;
}

} // namespace

// Makes a page that rebuilds itself: a choice is written to the shared view, then the page is
// refreshed and the builder reads it back.
QWidget* makeInsightsPage(InsightsStore store)
{
    // Shared ownership, because the builder and the handlers go on using it after this function
    // returns.
    auto view = std::make_shared<InsightsView>();
    // Fixed when the page is made: each rebuild passes this same moment on, so switching spans
    // does not shift the days.
    const Date now = Date::now();
    // Starts with an empty placeholder because the real builder captures the page, which therefore
    // has to exist first. setBuild() below puts the real one in.
    auto* page = new LivePage([] { return new QWidget; });
    auto build = [store, view, now, page]() -> QWidget* {
        const auto content = InsightsPage::content(store.reads().usage, view->span, now, Calendar::current(),
                                                   groupSeparator());
        auto* inner = new QWidget;
        auto* layout = column(inner, 22, {36, 36, 36, 36});

        auto* header = new QWidget;
        auto* headerRow = row(header, 8);
        headerRow->addWidget(kit::label("Insights", {30, FontWeight::regular, FontDesign::serif}));
        headerRow->addStretch();
        auto* spans = new QComboBox;
        spans->setAccessibleName(QStringLiteral("Span"));
        // The index in the box is used as the enum's value both ways, so allUsageSpans must list
        // the spans in the order of their values, starting at 0.
        for (auto span : allUsageSpans)
            spans->addItem(qs(InsightsPage::spanTitle(span)));
        spans->setCurrentIndex(static_cast<int>(view->span));
        // activated fires only when the user picks an entry, so the setCurrentIndex() call above
        // cannot set off another refresh.
        QObject::connect(spans, &QComboBox::activated, page, [view, page](int index) {
            view->span = static_cast<UsageStats::Span>(index);
            // Left for later because a refresh builds the page anew, this combo box included,
            // while the box is still in the middle of its own signal.
            kit::later(page, [page] { page->refresh(); });
        });
        headerRow->addWidget(spans);
        layout->addWidget(header);

        auto* tabs = SectionTabs::make<InsightsPage::Tab>(
            {{InsightsPage::Tab::usage, qs(InsightsPage::tabTitle(InsightsPage::Tab::usage))},
             {InsightsPage::Tab::apps, qs(InsightsPage::tabTitle(InsightsPage::Tab::apps))}},
            {[view] { return view->tab; },
             [view, page](const InsightsPage::Tab& tab) {
                 // The choice is stored before the refresh is queued, so the next build finds it;
                 // the getter above reads the same field to mark the selected tab.
                 view->tab = tab;
                 kit::later(page, [page] { page->refresh(); });
             }});
        tabs->setAccessibleName(QStringLiteral("Insights tabs"));
        layout->addWidget(tabs, 0, Qt::AlignLeft);

        // Checked before the tab: without any usage both tabs show this same note, while the span
        // box and the tabs above stay in place.
        if (content.nothingYet) {
            auto* empty = new QWidget;
            auto* lines = column(empty, 8, {0, 40, 0, 40});
            lines->addWidget(kit::label("Nothing here yet.", {20, FontWeight::medium}));
            lines->addWidget(kit::label("Dictate something and this fills in. It is all counted on this computer.",
                                        OrvaneTheme::callout, secondary(), KitText::Mode::wrapped));
            layout->addWidget(empty);
        } else if (view->tab == InsightsPage::Tab::apps) {
            // There can be usage without a recorded app, so this tab has an empty state of its
            // own.
            if (content.apps.empty()) {
                auto* none = kit::label("No apps recorded yet.", OrvaneTheme::callout, secondary());
                none->setContentsMargins(0, 30, 0, 30);
                layout->addWidget(none);
            } else {
                auto* apps = new QWidget;
                auto* lines = column(apps, 10);
                lines->addWidget(kit::label("Where you dictate", OrvaneTheme::cardHeading));
                for (std::size_t i = 0; i < content.apps.size(); ++i) {
                    const auto& [name, count] = content.apps[i];
                    auto* line = new QWidget;
                    auto* cells = row(line, 8, {0, 6, 0, 6});
                    // The icon is looked up by the lowercased name, while the label keeps the name
                    // as recorded.
                    cells->addWidget(icon(orvane::text::lowercased(name), 18));
                    cells->addWidget(kit::label(name, OrvaneTheme::callout));
                    cells->addStretch();
                    cells->addWidget(kit::label(std::to_string(count), OrvaneTheme::callout, secondary()));
                    line->setAccessibleName(qs(name + ": " + std::to_string(count)));
                    lines->addWidget(line);
                    // Dividers go between rows only, so none is left hanging under the last app.
                    if (i + 1 < content.apps.size())
                        lines->addWidget(new Divider);
                }
                layout->addWidget(card(apps));
            }
        } else {
            auto* figures = new QWidget;
            auto* cells = row(figures, 20);
            for (const auto& figure : content.figures) {
                auto* box = new QWidget;
                auto* lines = column(box, 3);
                lines->addWidget(kit::label(figure.value, {40, FontWeight::semibold, FontDesign::rounded}, accent()));
                lines->addWidget(kit::label(figure.caption, OrvaneTheme::callout, secondary()));
                // The note is optional, so cards may hold two or three lines.
                if (figure.note)
                    lines->addWidget(kit::label(*figure.note, OrvaneTheme::caption, tertiary()));
                // Holds the text at the top of its card when a neighbour with a note is taller.
                lines->addStretch();
                box->setAccessibleName(qs(figure.value + " " + figure.caption));
                cells->addWidget(card(box), 1);
            }
            layout->addWidget(figures);
            auto* chart = new QWidget;
            auto* lines = column(chart, 10);
            lines->addWidget(kit::label("Words per day", OrvaneTheme::cardHeading));
            // The bars and their spacing both come from the content for the chosen span, so they
            // change together.
            lines->addWidget(new BarChart(content.bars, InsightsPage::chartHeight, content.spacing, true));
            layout->addWidget(card(chart));
        }
        // Outside the branches above, so the note closes the page whichever of them was taken.
        layout->addWidget(
            kit::label(InsightsPage::privacyNote, OrvaneTheme::callout, secondary(), KitText::Mode::wrapped));
        layout->addStretch();
        return scrolling(inner);
    };
    // The page keeps the builder, and the builder refers to the page by plain pointer, so neither
    // holds the other alive.
    page->setBuild(std::move(build));
    return page;
}

} // namespace orvane
