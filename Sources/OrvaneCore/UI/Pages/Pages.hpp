#pragma once

// The main window's shell and pages, thin views over Presentation/Pages on the root store. Pages read the
// root state, send root actions and keep only view state (a composer, a chosen tab), which starts afresh
// each time a page is shown.

#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "Store/Store.hpp"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QStackedLayout;

namespace orvane {

namespace pages {
class FlatButton;
class LivePage;
} // namespace pages

class MainWindowView;

// The settings and history parts of the root store, for the settings' own views.
StoreOf<SettingsFeature::State, SettingsFeature::Action> settingsStore(Store<AppFeature>& store);
StoreOf<HistoryFeature::State, HistoryFeature::Action> historyStore(Store<AppFeature>& store);

// The home page's install advice follows where this copy runs from, read when the page is drawn.
QWidget* makeHomePage(Store<AppFeature>& store, std::function<void(MainWindowPages::Section)> goTo,
                      InstallLocation location);
QWidget* makeInsightsPage(Store<AppFeature>& store);
QWidget* makeRulesPage(Store<AppFeature>& store, TextRule::Kind kind);
QWidget* makeStylePage(Store<AppFeature>& store);
QWidget* makeAgentPage(std::vector<std::string> examples);

// The notes list and the open note. The editor is kept while the page shows, so typing never loses the
// cursor; it takes the root's text only when the displayed note or its body changed elsewhere.
class ScratchpadSection : public QWidget {
public:
    explicit ScratchpadSection(Store<AppFeature>& store, QWidget* parent = nullptr);
    void refresh();
    QPlainTextEdit* editor() const { return editor_; }

private:
    void rebuildList();
    Store<AppFeature>& store_;
    QWidget* list_ = nullptr;
    QWidget* listHost_ = nullptr;
    QWidget* hint_ = nullptr;
    QStackedLayout* pane_ = nullptr;
    QWidget* trash_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    std::optional<Uuid> shown_;
    bool applying_ = false;
};

// The sidebar and the card that shows the selected page. It follows the root store like the floating panels
// do: changes are drawn on the next turn of the event loop, once they have settled.
class MainWindowView : public QWidget {
public:
    using Section = MainWindowPages::Section;

    explicit MainWindowView(Store<AppFeature>& store, QWidget* parent = nullptr);
    ~MainWindowView() override;

    Section section() const { return section_; }
    void setSection(Section section);
    QWidget* page() const { return page_; }
    pages::FlatButton* sidebarButton(Section section) const;
    pages::FlatButton* settingsButton() const { return settings_; }
    // Draws pending changes now (tests, screenshots).
    void refreshNow();
    // The app going away: the open page is left, so typed notes are written.
    void leave();
    // Where this copy runs from, asked at each draw of the home page (tests stand in a place).
    void setInstallLocationSource(std::function<InstallLocation()> source) { installLocation_ = std::move(source); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void scheduleRefresh();
    QWidget* makePage(Section section);
    void routeFirstUse();

    Store<AppFeature>& store_;
    Section section_ = Section::home;
    std::vector<pages::FlatButton*> rows_;
    pages::FlatButton* settings_ = nullptr;
    QWidget* detail_ = nullptr;
    QWidget* page_ = nullptr;
    bool scratchpadShown_ = false;
    bool refreshQueued_ = false;
    std::function<InstallLocation()> installLocation_ = currentInstallLocation;
    QObject guard_;
    std::vector<Subscription> subscriptions_;
};

} // namespace orvane
