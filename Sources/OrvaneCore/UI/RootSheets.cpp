#include "OrvaneCore/UI/RootSheets.hpp"

#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"
#include "OrvaneCore/Presentation/FeedbackSheetContent.hpp"
#include "OrvaneCore/UI/CrashNotice/CrashNoticeView.hpp"
#include "OrvaneCore/UI/Feedback/FeedbackSheetView.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/SheetParts.hpp"

#include <QEvent>
#include <QWidget>

namespace orvane {

RootSheets::RootSheets(Store<AppFeature>& store, QWidget* host, std::function<void(const std::string&)> revealFile)
    : store_(store)
{
    // Made bottom to top: the feedback sheet first, the crash notice over it.
    feedbackSheet_ = new FeedbackSheetView(store_);
    feedbackBackdrop_ = new SheetBackdrop(host, feedbackSheet_, FeedbackSheetContent::veilOpacity, {}, [this] {
        store_.send(FeedbackSheetContent::closed());
    });
    crashNotice_ = new CrashNoticeView(store_, std::move(revealFile));
    crashBackdrop_ = new SheetBackdrop(host, crashNotice_, CrashNoticeContent::veilOpacity,
                                       {CrashNoticeContent::shadowRadius, CrashNoticeContent::shadowOffsetDown,
                                        CrashNoticeContent::shadowOpacity});
    const auto later = [this](const auto&) { kit::later(&guard_, [this] { update(); }); };
    host->installEventFilter(&stayOnTop_);
    subscriptions_.push_back(store_.observe(&AppFeature::State::showingFeedback, later));
    subscriptions_.push_back(store_.observe(&AppFeature::State::crashReport, later));
    subscriptions_.push_back(store_.observe(&AppFeature::State::lastCrash, later));
    update();
}

void RootSheets::update()
{
    const auto& state = store_.state();
    feedbackBackdrop_->setVisible(state.showingFeedback);
    crashBackdrop_->setVisible(CrashNoticeContent::isShown(state));
    feedbackBackdrop_->layOut();
    crashBackdrop_->layOut();
    raiseInOrder();
}

void RootSheets::raiseInOrder()
{
    feedbackBackdrop_->raise();
    crashBackdrop_->raise();
}

bool RootSheets::StayOnTop::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded)
        kit::later(&sheets_.guard_, [this] { sheets_.raiseInOrder(); });
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
