#pragma once

// The main window's pages, thin views over Presentation/Pages (the shell around them is MainWindowView).
// Each page works on the store of the child it shows, lent what the root keeps and the page reads; it
// sends the child's actions and keeps only view state (a composer, a chosen tab), which starts afresh
// each time a page is shown.

#include "InsertionKit/TargetApp.hpp"
#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Features/StyleFeature.hpp"
#include "OrvaneCore/Features/TextRulesFeature.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "OrvaneCore/Models/UsageStats.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

using RulesStore = StoreOf<TextRulesFeature::State, TextRulesFeature::Action>;

// The home page shows the settings child (the key, the shortcut card), lent the permissions, the
// dictations and the usage.
struct HomeReads {
    const PermissionsSnapshot& permissions;
    const HistoryFeature::State& history;
    const UsageStats& usage;
};
using HomeStore = LendingStoreOf<SettingsFeature::State, SettingsFeature::Action, HomeReads>;
// What the home page asks of the app beyond its child: the setup's walk-through, the feedback sheet.
struct HomeRequests {
    std::function<void()> walkThroughSetup;
    std::function<void()> sendFeedback;
};

// The insights count the dictations the history keeps: the history child, lent the usage.
struct InsightsReads {
    const UsageStats& usage;
};
using InsightsStore = LendingStoreOf<HistoryFeature::State, HistoryFeature::Action, InsightsReads>;

// The style page edits the styles, lent the app the next dictation goes to and the dictations' apps.
struct StyleReads {
    const std::optional<TargetApp>& target;
    const HistoryFeature::State& history;
};
using StyleStore = LendingStoreOf<StyleFeature::State, StyleFeature::Action, StyleReads>;

// The home page's install advice follows where this copy runs from, read when the page is drawn.
QWidget* makeHomePage(const HomeStore& store, const HomeRequests& requests,
                      std::function<void(MainWindowPages::Section)> goTo, InstallLocation location);
QWidget* makeInsightsPage(InsightsStore store);
QWidget* makeRulesPage(RulesStore store, TextRule::Kind kind);
QWidget* makeStylePage(const StyleStore& store);
QWidget* makeAgentPage(std::vector<std::string> examples);

} // namespace orvane
