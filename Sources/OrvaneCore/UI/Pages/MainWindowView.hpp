#pragma once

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

namespace orvane {

namespace pages {
class FlatButton;
} // namespace pages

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
    QObject guard_;
    std::vector<Subscription> subscriptions_;
};

} // namespace orvane
