#pragma once

// The feedback form over the main window: kind, message and an optional reply address, then one
// press to send; without a feedback address, where to write instead. It reads the feedback's draft and
// send state and sends its actions; every edit carries the whole draft, and the controls keep no
// text of their own.

#include "OrvaneCore/Features/FeedbackFeature.hpp"
#include "OrvaneCore/Presentation/FeedbackSheetContent.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;

namespace orvane {

class KitText;
class SegmentedPicker;

using FeedbackStore = StoreOf<FeedbackFeature::State, FeedbackFeature::Action>;

class FeedbackSheetView : public QWidget {
public:
    explicit FeedbackSheetView(FeedbackStore store, QWidget* parent = nullptr);

    // Shows the store's current state; runs after each change of the feedback fields.
    void refresh();
    void applyScheme();
    // Gives the message editor the keyboard focus, as each showing of the sheet does.
    void focusMessage();

    SegmentedPicker* kindPicker() const { return picker_; }
    QPlainTextEdit* messageEditor() const { return message_; }
    QWidget* placeholder() const { return placeholder_; }
    QLineEdit* replyToField() const { return replyTo_; }
    QWidget* form() const { return form_; }
    QWidget* thankYou() const { return thankYou_; }
    QWidget* noAddress() const { return noAddress_; }
    KitText* replyLine() const { return replyLine_; }
    QWidget* failureLine() const { return failure_; }
    QAbstractButton* closeSymbol() const { return close_; }
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    FeedbackStore store_;
    SegmentedPicker* picker_;
    QPlainTextEdit* message_;
    QWidget* placeholder_;
    QLineEdit* replyTo_;
    QWidget* form_;
    QWidget* thankYou_;
    QWidget* noAddress_;
    KitText* replyLine_;
    QWidget* failure_;
    QAbstractButton* close_;
    QHBoxLayout* footer_;
    std::vector<QAbstractButton*> buttons_;
    std::optional<std::pair<std::vector<FeedbackSheetContent::Button>, bool>> shownFooter_;
    std::vector<Subscription> subscriptions_;
};

} // namespace orvane
