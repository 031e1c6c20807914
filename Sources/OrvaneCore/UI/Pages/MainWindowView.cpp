/*
 * Builds the main window's sidebar and the card that holds one page at a time. A click on a
 * section button reaches setSection, which marks the button, has makePage create a new page and
 * swaps it into the card. Store changes go through scheduleRefresh, which queues one refreshNow to
 * redraw an open page that is a LivePage or a ScratchpadSection. scratchpadShown_ is shared by
 * setSection, leave, showEvent and hideEvent, so that the store hears of the scratchpad gaining or
 * losing focus once per change.
 */
#include "OrvaneCore/UI/Pages/MainWindowView.hpp"
#include "OrvaneCore/UI/Pages/Pages.hpp"
#include "OrvaneCore/UI/Pages/ScratchpadSection.hpp"
#include "OrvaneCore/UI/RootScopes.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/Presentation/WindowChrome.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/CardSurface.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Pages/FilledBox.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/LivePage.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace orvane {

using namespace pages;
using Section = MainWindowPages::Section;

namespace {

class Glyph final : public QWidget {
public:
    Glyph() { setFixedSize(21, 21); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGlyph(painter, QRectF(rect()), 0.82, kit::color(OrvaneBrand::accent));
    }
};

QWidget* sidebarHeader()
{
    auto* header = new QWidget;
    auto* layout = row(header, 9, {18, 18, 18, 22});
    layout->addWidget(new Glyph);
    layout->addWidget(kit::label("Orvane", {19, FontWeight::semibold}));
    auto* tag = new FilledBox(accent(0.16), 9);
    row(tag, 0, {7, 3, 7, 3})->addWidget(kit::label("Dazav", {11, FontWeight::medium}, accent()));
    layout->addWidget(tag);
    layout->addStretch();
    return header;
}

// The symbol and the text read the button's "selected" property whenever their colour is asked
// for, so setSection only has to set the property. A button that never gets it, such as Settings
// or Help, reads an invalid variant as false and keeps the secondary colour.
FlatButton* sidebarButton(std::string_view title, std::string_view iconName, int vertical)
{
    auto* button = new FlatButton(qs(title));
    button->contentLayout()->setContentsMargins(12, vertical, 12, vertical);
    button->contentLayout()->addWidget(symbol(iconName, 16, [button](ColorScheme s) {
        return button->property("selected").toBool() ? OrvaneTheme::primary(s) : OrvaneTheme::secondary(s);
    }));
    button->contentLayout()->addWidget(
        new KitText(qs(title), OrvaneTheme::body, [button](ColorScheme s) {
            return button->property("selected").toBool() ? OrvaneTheme::primary(s) : OrvaneTheme::secondary(s);
        }));
    button->contentLayout()->addStretch();
    return button;
}

// The Pro Dazav and Dictionary pages: the page header over the settings' own sections.
// Under the Dictionary page's title: the words a user adds themselves are transforms, on a page of their own.
QWidget* ownWordsLink(const std::function<void(Section)>& goTo)
{
    auto* line = new QWidget;
    auto* cells = row(line, 6, {0, 6, 0, 0});
    cells->addWidget(symbol("info.circle", 13, secondary()));
    cells->addWidget(kit::label("To have a word always spelled your way, add it as a transform.", OrvaneTheme::callout,
                                secondary()));
    auto* open = new FlatButton(QStringLiteral("Open Transforms"), 6);
    open->contentLayout()->setContentsMargins(4, 2, 4, 2);
    open->contentLayout()->setSpacing(5);
    open->contentLayout()->addWidget(kit::label("Open Transforms", OrvaneTheme::callout, accent()));
    open->contentLayout()->addWidget(new kit::SymbolView("arrow.right", 11, accent(), kit::SymbolWeight::regular, 14));
    // The lambda copies goTo, because the reference parameter need not outlive this call while the
    // button does.
    QObject::connect(open, &QAbstractButton::clicked, open, [goTo] { goTo(Section::transforms); });
    cells->addWidget(open);
    cells->addStretch();
    return line;
}

QWidget* settingsSectionPage(Store<AppFeature>& store, Section section, const std::function<void(Section)>& goTo)
{
    auto* page = new QWidget;
    auto* layout = column(page, 0);
    auto* heading = new QWidget;
    auto* headingColumn = column(heading, 0, {32, 28, 32, 4});
    headingColumn->addWidget(
        kit::label(MainWindowPages::info(section).title, {30, FontWeight::regular, FontDesign::serif}));
    if (section == Section::dictionary)
        headingColumn->addWidget(ownWordsLink(goTo));
    layout->addWidget(heading);
    // A local that ends with this function: only the widget taken from it below lives on in the
    // page.
    const SettingsView settings(settingsStore(store), historyStore(store));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    clearBackground(scroll);
    auto* content = section == Section::voice ? settings.intelligenceTab() : settings.dictionaryTab();
    auto* inset = new QWidget;
    // The left margin of 32 matches the heading's, so the sections start under the title.
    column(inset, 0, {32, 8, 32, 24})->addWidget(content);
    scroll->setWidget(inset);
    inset->setAutoFillBackground(false); // the scroll area turned it on
    layout->addWidget(scroll, 1);
    return page;
}

} // namespace

// The order matters: setSection needs the filled rows_ and an existing detail_, so the first page
// opens after both are built. The store is observed only after that, so an observer finds a page
// in place.
MainWindowView::MainWindowView(Store<AppFeature>& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName("mainWindowView");
    // Desktops without an icon theme of their own still get the symbols.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    auto* shell = row(this, 0);

    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(252);
    auto* side = column(sidebar, 0);
    side->addWidget(sidebarHeader());
    auto* rows = new QWidget;
    auto* rowsLayout = column(rows, 2, {12, 0, 12, 0});
    for (const auto& entry : MainWindowPages::sections()) {
        // Qualified because inside the class the member sidebarButton(Section) hides the free
        // function.
        auto* button = orvane::sidebarButton(entry.title, entry.symbol, 10);
        connect(button, &QAbstractButton::clicked, this, [this, section = entry.section] { setSection(section); });
        rowsLayout->addWidget(button);
        rows_.push_back(button);
    }
    side->addWidget(rows);
    // The fixed gap holds in a low window, while the stretch takes up spare height and pushes the
    // footer to the bottom.
    side->addSpacing(24);
    side->addStretch();
    auto* footer = new QWidget;
    auto* footerLayout = column(footer, 2, {12, 0, 12, 14});
    settings_ = orvane::sidebarButton("Settings", "gearshape", 9);
    connect(settings_, &QAbstractButton::clicked, this, [this] { store_.send(AppFeature::SetShowingSettings{true}); });
    auto* help = orvane::sidebarButton("Help", "questionmark.circle", 9);
    help->setToolTip(QStringLiteral("Write to support"));
    connect(help, &QAbstractButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(qs(OrvaneBrand::supportMailURL()))); });
    footerLayout->addWidget(settings_);
    footerLayout->addWidget(help);
    side->addWidget(footer);
    shell->addWidget(sidebar);

    detail_ = new CardSurface;
    auto* detailHost = new QWidget;
    column(detailHost, 0, {0, 14, 14, 14})->addWidget(detail_);
    shell->addWidget(detailHost, 1);

    setSection(Section::home);

    using S = AppFeature::State;
    // The changed value is ignored: it only signals that something moved, and the redraw reads the
    // store itself.
    const auto later = [this](const auto&) { scheduleRefresh(); };
    subscriptions_.push_back(store_.observe(&S::permissions, later));
    subscriptions_.push_back(store_.observe(&S::history, later));
    subscriptions_.push_back(store_.observe(&S::usageStats, later));
    subscriptions_.push_back(store_.observe(&S::textRules, later));
    subscriptions_.push_back(store_.observe(&S::scratchpad, later));
    subscriptions_.push_back(store_.observe(&S::pendingFirstUse, later));
    // The dictation state changes with every partial result; only the target matters here, and only to the
    // Style page, so a dictation does not rebuild the others.
    subscriptions_.push_back(store_.observe(&S::dictation, [this, last = std::make_shared<std::optional<TargetApp>>()](
                                                               const DictationFeature::State& dictation) {
        // The last target sits behind a shared pointer, so copies of this callback compare against
        // the same value. With the Style page open, targets A, A, B ask for a redraw at the first
        // A and at B.
        if (dictation.target == *last)
            return;
        *last = dictation.target;
        // With another page open nothing needs to be drawn, as makePage creates the Style page
        // afresh when it is next opened.
        if (section_ == Section::style)
            scheduleRefresh();
    }));
    // Of the settings, the pages show the key and the styles.
    subscriptions_.push_back(store_.observe(&S::settings, [this, last = std::make_shared<std::pair<HotkeyBinding, StyleRules>>()](
                                                              const SettingsFeature::State& settings) {
        auto now = std::pair{settings.settings.hotkeyBinding, settings.settings.styleRules};
        if (now == *last)
            return;
        *last = std::move(now);
        scheduleRefresh();
    }));
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { scheduleRefresh(); });
}

// leave() is called here because hideEvent cannot do it: once this destructor has finished, the
// base class no longer reaches the override. The members are still alive at this point, so
// observers answering the send can use them.
MainWindowView::~MainWindowView() { leave(); }

// The enum value is the index, so MainWindowPages::sections() must list the sections in enum
// order, from zero and without gaps. setSection relies on the same match.
FlatButton* MainWindowView::sidebarButton(Section section) const { return rows_[static_cast<std::size_t>(section)]; }

// The flag is cleared before the send, so repeated calls are harmless: hiding the window and then
// destroying it reports the lost focus once.
void MainWindowView::leave()
{
    if (scratchpadShown_) {
        scratchpadShown_ = false;
        store_.send(AppFeature::Scratchpad{ScratchpadFeature::FocusChanged{false}});
    }
}

// Choosing the section that is already open still replaces its page with a new one.
void MainWindowView::setSection(Section section)
{
    // Read before section_ is overwritten below. page_ is null on the constructor's call, when
    // there is no page to leave.
    const bool wasScratchpad = section_ == Section::scratchpad && page_;
    section_ = section;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const bool selected = static_cast<std::size_t>(section) == i;
        rows_[i]->setSelectedFill(selected ? ColorRole([](ColorScheme s) { return OrvaneTheme::cardFill(s); })
                                           : ColorRole{});
        rows_[i]->setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
        rows_[i]->setProperty("selected", selected);
    }
    QWidget* next = makePage(section);
    auto* layout = detail_->layout();
    // The old page vanishes at once but is deleted only back in the event loop, since the call
    // that led here may come from one of its own widgets.
    if (page_) {
        page_->hide();
        page_->deleteLater();
        layout->removeWidget(page_);
    }
    page_ = next;
    static_cast<CardSurface*>(detail_)->contentLayout()->addWidget(page_);
    // The pages' scroll bars keep clear of the card's rounded corners and its edge.
    static_cast<CardSurface*>(detail_)->contentLayout()->setContentsMargins(0, 6, 3, 6);
    page_->show();
    // From the scratchpad to the scratchpad neither this branch nor the next one fires, so focus
    // stays as it was. From the scratchpad to home, leave() reports the loss.
    if (wasScratchpad && section != Section::scratchpad)
        leave();
    // In a hidden window the focus is not reported yet; showEvent does it when the window appears.
    if (section == Section::scratchpad && !scratchpadShown_ && isVisible()) {
        scratchpadShown_ = true;
        store_.send(AppFeature::Scratchpad{ScratchpadFeature::FocusChanged{true}});
    }
    update();
}

QWidget* MainWindowView::makePage(Section section)
{
    // Queued instead of called directly, so the click handler in the old page returns before
    // setSection replaces that page.
    const auto goTo = [this](Section to) { kit::later(&guard_, [this, to] { setSection(to); }); };
    switch (section) {
    case Section::home:
        // The builder runs on each refresh, so the install location and the store are read anew
        // each time.
        return new LivePage([this, goTo] {
            HomeRequests requests{
                .walkThroughSetup = [this] { store_.send(AppFeature::SetUpPermissionsTapped{}); },
                .sendFeedback = [this] { store_.send(AppFeature::Feedback{FeedbackFeature::SetShowing{true}}); },
            };
            return makeHomePage(homeStore(store_), requests, goTo, store_.state().installLocation);
        });
    case Section::insights: return makeInsightsPage(insightsStore(store_));
    case Section::voice:
    case Section::dictionary: return settingsSectionPage(store_, section, goTo);
    case Section::snippets: return makeRulesPage(rulesStore(store_), TextRule::Kind::snippet);
    case Section::transforms: return makeRulesPage(rulesStore(store_), TextRule::Kind::transform);
    case Section::style: return new LivePage([this] { return makeStylePage(styleStore(store_)); });
    case Section::scratchpad: return new ScratchpadSection(scratchpadStore(store_));
    case Section::agent: return makeAgentPage(AgentPage::exampleRequests());
    }
    // Reached only by a value outside the cases above; setSection still gets a widget it can show.
    return new QWidget;
}

// Joins several changes into one redraw: if history and usageStats change before the queued call
// runs, the second finds the flag set and returns.
void MainWindowView::scheduleRefresh()
{
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    kit::later(&guard_, [this] { refreshNow(); });
}

// The flag is cleared first, so a change caused by the work below can queue another redraw.
// Routing comes before the casts because it may replace page_.
void MainWindowView::refreshNow()
{
    refreshQueued_ = false;
    routeFirstUse();
    if (auto* live = dynamic_cast<LivePage*>(page_))
        live->refresh();
    else if (auto* pad = dynamic_cast<ScratchpadSection*>(page_))
        pad->refresh();
    update();
}

// While the window is hidden the request stays in the state, and showEvent tries again. If
// pendingFirstUse stayed set after routing, each refresh would pull the user back to that section,
// hence the action sent afterwards.
void MainWindowView::routeFirstUse()
{
    if (!isVisible())
        return;
    if (auto to = MainWindowPages::firstUseSection(store_.state().pendingFirstUse)) {
        setSection(*to);
        store_.send(AppFeature::FirstUseConsumed{});
    }
}

void MainWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kit::color(WindowChrome::background(Appearance::current() == ColorScheme::dark)));
}

void MainWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the shell comes on screen the settings refresh what their pages show.
    store_.send(AppFeature::Settings{SettingsFeature::RefreshPermissions{}});
    store_.send(AppFeature::Settings{SettingsFeature::LoadCaptureLocales{}});
    store_.send(AppFeature::Settings{SettingsFeature::LoadInputDevices{}});
    store_.send(AppFeature::Settings{SettingsFeature::RefreshProModel{}});
    routeFirstUse();
    // Covers a scratchpad that was already selected when the window was hidden. If routeFirstUse
    // has just opened it, the flag is set and nothing is sent twice.
    if (section_ == Section::scratchpad && !scratchpadShown_) {
        scratchpadShown_ = true;
        store_.send(AppFeature::Scratchpad{ScratchpadFeature::FocusChanged{true}});
    }
}

// section_ is kept, so the same page is there on the next show and showEvent can report the focus
// again.
void MainWindowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    leave();
}

} // namespace orvane
