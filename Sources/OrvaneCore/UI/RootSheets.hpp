#pragma once

// The crash notice and the feedback sheet over a window, on the root store: each shows on a dimmed
// veil while its root field says so, the crash notice above the feedback sheet, and each closes
// only through a root action. A click on the feedback sheet's veil closes it; the crash notice's
// veil takes clicks without acting, so the notice is answered by its own buttons.

#include "OrvaneCore/Features/RootFeature.hpp"
#include "Store/Store.hpp"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace orvane {

class CrashNoticeView;
class FeedbackSheetView;
class SheetBackdrop;

class RootSheets {
public:
    RootSheets(Store<AppFeature>& store, QWidget* host, std::function<void(const std::string&)> revealFile = {});
    RootSheets(const RootSheets&) = delete;
    RootSheets& operator=(const RootSheets&) = delete;

    CrashNoticeView& crashNotice() const { return *crashNotice_; }
    FeedbackSheetView& feedbackSheet() const { return *feedbackSheet_; }
    SheetBackdrop* crashBackdrop() const { return crashBackdrop_; }
    SheetBackdrop* feedbackBackdrop() const { return feedbackBackdrop_; }

    // Shows or hides each backdrop for the store's current state.
    void update();

private:
    // Keeps the backdrops above whatever the window adds later (its pages, the setup route).
    class StayOnTop : public QObject {
    public:
        explicit StayOnTop(RootSheets& sheets) : sheets_(sheets) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        RootSheets& sheets_;
    };
    void raiseInOrder();

    Store<AppFeature>& store_;
    QObject guard_;
    StayOnTop stayOnTop_{*this};
    CrashNoticeView* crashNotice_;
    FeedbackSheetView* feedbackSheet_;
    SheetBackdrop* crashBackdrop_;
    SheetBackdrop* feedbackBackdrop_;
    std::vector<Subscription> subscriptions_;
};

} // namespace orvane
