#pragma once

// The main window's pages, thin views over Presentation/Pages on the root store (the shell around them is
// MainWindowView). Pages read the root state, send root actions and keep only view state (a composer, a
// chosen tab), which starts afresh each time a page is shown.

#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace orvane {

using RulesStore = StoreOf<TextRulesFeature::State, TextRulesFeature::Action>;

// The home page's install advice follows where this copy runs from, read when the page is drawn.
QWidget* makeHomePage(Store<AppFeature>& store, std::function<void(MainWindowPages::Section)> goTo,
                      InstallLocation location);
QWidget* makeInsightsPage(Store<AppFeature>& store);
QWidget* makeRulesPage(RulesStore store, TextRule::Kind kind);
QWidget* makeStylePage(Store<AppFeature>& store);
QWidget* makeAgentPage(std::vector<std::string> examples);

} // namespace orvane
