#pragma once

#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/UI/DictateButton/DesktopDictateButton.hpp"
#include "OrvaneCore/UI/DictateButton/DictateButtonView.hpp"
#include "OrvaneCore/UI/MenuBarHint/MenuBarHintView.hpp"
#include "Store/Store.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace orvane {

// The floating dictate button and the menu-bar hint on the root store: they read its state, send it their
// actions and follow its changes on the next turn of the event loop, once the change has settled.
class RootFloatingPanels {
public:
    RootFloatingPanels(Store<AppFeature>& store, std::function<std::vector<Rect>()> trayIconFrames);
    RootFloatingPanels(const RootFloatingPanels&) = delete;
    RootFloatingPanels& operator=(const RootFloatingPanels&) = delete;

    DesktopDictateButton& dictateButton() { return *button_; }

private:
    Store<AppFeature>& store_;
    // Drops the redraws still queued when the panels are gone.
    QObject guard_;
    std::unique_ptr<DesktopDictateButton> button_;
    std::shared_ptr<MenuBarHintPresenter> hint_;
    std::vector<Subscription> subscriptions_;
};

} // namespace orvane
