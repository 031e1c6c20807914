#pragma once

// The card shown over the main window after a crash: what happened, the report that would be sent,
// a note, and the choice to send it, mail it or let it go. It reads the crash notice's state and
// sends its actions; it keeps no values of its own.

#include "OrvaneCore/Features/CrashNoticeFeature.hpp"
#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QPlainTextEdit;

namespace orvane {

class KitText;

using CrashNoticeStore = StoreOf<CrashNoticeFeature::State, CrashNoticeFeature::Action>;

class CrashNoticeView : public QWidget {
public:
    // revealFile opens a file manager window on the report (the desktop's by default).
    explicit CrashNoticeView(CrashNoticeStore store, std::function<void(const std::string& path)> revealFile = {},
                             QWidget* parent = nullptr);

    // Shows the store's current state; runs after each change of it.
    void refresh();
    void applyScheme();

    QPlainTextEdit* noteField() const { return note_; }
    QPlainTextEdit* reportText() const { return reportText_; }
    QWidget* reportGroups() const { return reportGroup_; }
    QWidget* failureLine() const { return failure_; }
    QWidget* spinner() const { return spinner_; }
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

private:
    void fitNote();

    CrashNoticeStore store_;
    std::function<void(const std::string&)> revealFile_;
    KitText* body_;
    QWidget* reportGroup_;
    QPlainTextEdit* reportText_;
    QPlainTextEdit* note_;
    QWidget* failure_;
    QWidget* spinner_;
    QHBoxLayout* actions_;
    std::vector<QAbstractButton*> buttons_;
    std::optional<std::tuple<std::vector<CrashNoticeContent::Button>, bool, std::string>> shownActions_;
    std::vector<Subscription> subscriptions_;
};

// Asks the desktop's file manager to show the file selected, else opens its folder.
void revealInFileManager(const std::string& path);

} // namespace orvane
