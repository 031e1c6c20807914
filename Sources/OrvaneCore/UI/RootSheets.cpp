/*
 * Keeps three overlays in step with the root store. The constructor builds the feedback sheet and
 * the crash notice once, then observes three root fields; a change in one leads to update(), which
 * reads the whole state again and shows, hides, lays out and restacks. Close handlers only send
 * actions, so the hiding itself comes back by the same path. The settings backdrop exists only
 * while its sheet is open, and its pointer doubles as the open flag.
 */
#include "OrvaneCore/UI/RootSheets.hpp"

#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"
#include "OrvaneCore/Presentation/FeedbackSheetContent.hpp"
#include "OrvaneCore/UI/CrashNotice/CrashNoticeView.hpp"
#include "OrvaneCore/UI/Feedback/FeedbackSheetView.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/RootScopes.hpp"
#include "OrvaneCore/UI/Settings/SettingsSheet.hpp"
#include "OrvaneCore/UI/SheetParts.hpp"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace orvane {

RootSheets::RootSheets(Store<AppFeature>& store, QWidget* host, std::function<void(const std::string&)> revealFile)
    : store_(store), host_(host)
{
    // Made bottom to top: the feedback sheet first, the crash notice over it.
    feedbackSheet_ = new FeedbackSheetView(feedbackStore(store_));
    const auto closeFeedback = [this] { store_.send(AppFeature::Feedback{FeedbackSheetContent::closed()}); };
    feedbackBackdrop_ =
        new SheetBackdrop(host, feedbackSheet_, FeedbackSheetContent::veilOpacity, {}, closeFeedback, closeFeedback);
    crashNotice_ = new CrashNoticeView(crashNoticeStore(store_), std::move(revealFile));
    // Escape answers the notice as "Not now" does; a click on its veil does nothing.
    crashBackdrop_ = new SheetBackdrop(host, crashNotice_, CrashNoticeContent::veilOpacity,
                                       {CrashNoticeContent::shadowRadius, CrashNoticeContent::shadowOffsetDown,
                                        CrashNoticeContent::shadowOpacity},
                                       {}, [this] {
                                           // With no action to give for the current state, Escape
                                           // sends nothing.
                                           if (auto action = CrashNoticeContent::escapeAction(store_.state().crashNotice))
                                               store_.send(AppFeature::CrashNotice{std::move(*action)});
                                       });
    // Sets the interval only; showSettings() starts the timer on opening and stops it on closing.
    devicePoll_.setInterval(2000);
    QObject::connect(&devicePoll_, &QTimer::timeout, &guard_, [this] {
        store_.send(AppFeature::Settings{SettingsFeature::LoadInputDevices{}});
        store_.send(AppFeature::Settings{SettingsFeature::RefreshPermissions{}});
    });
    // The update goes through kit::later instead of running inside the observer, because update()
    // can send actions itself: opening the settings sends two. The observed value is ignored, as
    // update() reads the fields it needs.
    const auto later = [this](const auto&) { kit::later(&guard_, [this] { update(); }); };
    host->installEventFilter(&stayOnTop_);
    subscriptions_.push_back(store_.observe(&AppFeature::State::feedback, later));
    subscriptions_.push_back(store_.observe(&AppFeature::State::showingSettings, later));
    subscriptions_.push_back(store_.observe(&AppFeature::State::crashNotice, later));
    // Applies the state as it stands, so a sheet already marked as showing does not wait for a
    // change.
    update();
}

RootSheets::~RootSheets() { delete settingsBackdrop_; }

void RootSheets::update()
{
    const auto& state = store_.state();
    feedbackBackdrop_->setVisible(state.feedback.showing);
    showSettings(state.showingSettings);
    crashBackdrop_->setVisible(CrashNoticeContent::isShown(state.crashNotice));
    feedbackBackdrop_->layOut();
    crashBackdrop_->layOut();
    raiseInOrder();
}

SettingsSheet* RootSheets::settingsSheet() const
{
    // The cast holds because showSettings() is the one place that makes this backdrop, and it
    // gives it a SettingsSheet.
    return settingsBackdrop_ ? static_cast<SettingsSheet*>(settingsBackdrop_->card()) : nullptr;
}

void RootSheets::showSettings(bool showing)
{
    // Runs on each update, also when only another sheet changed; without this return an open
    // settings sheet would be rebuilt and lose its place.
    if (showing == (settingsBackdrop_ != nullptr))
        return;
    if (!showing) {
        devicePoll_.stop();
        // The pointer is cleared first, so the sheet counts as closed at once. Deletion waits for
        // the event loop because the close may come from a control inside the sheet whose handler
        // is still running; hide() covers the time until then.
        auto* backdrop = std::exchange(settingsBackdrop_, nullptr);
        backdrop->hide();
        backdrop->deleteLater();
        return;
    }
    const auto close = [this] { store_.send(AppFeature::SetShowingSettings{false}); };
    auto* sheet = new SettingsSheet(settingsStore(store_), historyStore(store_), close);
    settingsBackdrop_ = new SheetBackdrop(host_, sheet, SettingsSheet::veilOpacity,
                                          {SettingsSheet::shadowRadius, SettingsSheet::shadowOffsetDown,
                                           SettingsSheet::shadowOpacity},
                                          close, close);
    settingsBackdrop_->show();
    sheet->setFocus();
    // The timer first fires 2000 ms after its start, so the first reading is asked for here.
    store_.send(AppFeature::Settings{SettingsFeature::RefreshPermissions{}});
    store_.send(AppFeature::Settings{SettingsFeature::LoadInputDevices{}});
    devicePoll_.start();
}

void RootSheets::raiseInOrder()
{
    // Each raise() puts its widget on top, so the last one raised ends up highest.
    feedbackBackdrop_->raise();
    if (settingsBackdrop_)
        settingsBackdrop_->raise();
    crashBackdrop_->raise();
}

bool RootSheets::StayOnTop::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ChildAdded while the child may still be under construction, so the restacking is
    // put off. The event itself passes on untouched.
    if (event->type() == QEvent::ChildAdded)
        kit::later(&sheets_.guard_, [this] { sheets_.raiseInOrder(); });
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
