#pragma once

// The feedback sheet, the settings sheet and the crash notice over a window, on the root store: each
// shows on a dimmed veil while its root field says so, in that order from bottom to top, and each
// closes only through a root action. A click on the veil of either sheet closes it; the crash
// notice's veil takes clicks without acting, so the notice is answered by its own buttons. The
// settings sheet is made afresh each time it opens, so it opens on General, and while it shows the
// microphones and the permissions are read again every two seconds, so its picker follows plugging and its
// permission rows follow what the desktop grants, with nothing to press.

#include "OrvaneCore/Features/RootFeature.hpp"
#include "Store/Store.hpp"

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace orvane {

class CrashNoticeView;
class FeedbackSheetView;
class SettingsSheet;
class SheetBackdrop;

class RootSheets {
public:
    RootSheets(Store<AppFeature>& store, QWidget* host, std::function<void(const std::string&)> revealFile = {});
    ~RootSheets();
    RootSheets(const RootSheets&) = delete;
    RootSheets& operator=(const RootSheets&) = delete;

    CrashNoticeView& crashNotice() const { return *crashNotice_; }
    FeedbackSheetView& feedbackSheet() const { return *feedbackSheet_; }
    SheetBackdrop* crashBackdrop() const { return crashBackdrop_; }
    SheetBackdrop* feedbackBackdrop() const { return feedbackBackdrop_; }
    // Nothing while the settings sheet is closed.
    SheetBackdrop* settingsBackdrop() const { return settingsBackdrop_; }
    SettingsSheet* settingsSheet() const;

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
    void showSettings(bool showing);

    Store<AppFeature>& store_;
    QWidget* host_;
    QObject guard_;
    StayOnTop stayOnTop_{*this};
    CrashNoticeView* crashNotice_;
    FeedbackSheetView* feedbackSheet_;
    SheetBackdrop* crashBackdrop_;
    SheetBackdrop* feedbackBackdrop_;
    SheetBackdrop* settingsBackdrop_ = nullptr;
    QTimer devicePoll_;
    std::vector<Subscription> subscriptions_;
};

} // namespace orvane
