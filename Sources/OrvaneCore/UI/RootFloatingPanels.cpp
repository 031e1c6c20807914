/*
 * Connects the floating dictate button and the menu-bar hint to the root store. Both get small
 * callbacks that read the state when called and send actions back, so neither holds a copy handed
 * over here. Observers on three parts of the state then queue the matching redraw.
 */
#include "OrvaneCore/UI/RootFloatingPanels.hpp"

#include "OrvaneCore/UI/Kit/Later.hpp"

namespace orvane {

RootFloatingPanels::RootFloatingPanels(Store<AppFeature>& store, std::function<std::vector<Rect>()> trayIconFrames)
    : store_(store)
{
    button_ = std::make_unique<DesktopDictateButton>(DictateButtonRoot{
        [this] { return store_.state().settings.settings; },
        [this] { return store_.state().dictation.phase; },
        [this] { store_.send(AppFeature::StartListeningTapped{}); },
        [this] { store_.send(AppFeature::StopListeningTapped{}); },
        [this](Point p) { store_.send(AppFeature::DictateButtonMoved{p.x, p.y}); },
    });
    hint_ = makeDesktopMenuBarHint({[this] { return store_.state().showingMenuBarHint; },
                                    [this] { store_.send(AppFeature::MenuBarHintDismissed{}); }},
                                   std::move(trayIconFrames));
    // The observers come after button_ and hint_ are made, because their queued redraws use both.
    // The value passed in is ignored: the redraw reads the store again when it runs.
    subscriptions_.push_back(store_.observe(&AppFeature::State::settings, [this](const SettingsFeature::State&) {
        kit::later(&guard_, [this] { button_->update(); });
    }));
    subscriptions_.push_back(store_.observe(&AppFeature::State::dictation, [this](const DictationFeature::State&) {
        kit::later(&guard_, [this] { button_->refresh(); });
    }));
    subscriptions_.push_back(store_.observe(&AppFeature::State::showingMenuBarHint, [this](const bool&) {
        kit::later(&guard_, [this] { hint_->update(); });
    }));
}

} // namespace orvane
