/*
 * Lays the feedback sheet out once, in the constructor, and afterwards only changes what the
 * widgets show. Input leaves as store actions built from the form in the store at that moment.
 * State changes come back through kit::later to refresh, which chooses the middle part, writes
 * values into the controls and rebuilds the footer when needed. Values written by refresh must not
 * count as input, or they would be sent to the store again. Colours are looked up while painting,
 * so a scheme change needs no more than a repaint.
 */
#include "OrvaneCore/UI/Feedback/FeedbackSheetView.hpp"

#include "OrvaneCore/Presentation/FeedbackSheetContent.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/CloseButton.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/SegmentedPicker.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"
#include "OrvaneCore/UI/SheetParts.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Components are fractions of full intensity, so this is about 20, 24 and 38 on a scale of 255.
constexpr Rgba sheetFillDark{0.078, 0.094, 0.149, 1};

// The rounded well behind the message editor, in the primary colour at 5 %.
class EditorWell : public QWidget {
public:
    explicit EditorWell(QWidget* parent) : QWidget(parent) {}

protected:
    // The scheme is asked for at each paint and nothing is cached, so the update() that
    // Appearance::apply gives to child widgets is enough to recolour the well.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Rgba primary = OrvaneTheme::primary(Appearance::current());
        kit::fillContinuousRect(painter, rect(), FeedbackSheetContent::editorRadius,
                                kit::color(primary.withAlpha(0.05)));
    }
};

} // namespace

FeedbackSheetView::FeedbackSheetView(FeedbackStore store, QWidget* parent) : QWidget(parent), store_(std::move(store))
{
    setObjectName(QStringLiteral("feedbackSheet"));
    setFixedWidth(static_cast<int>(FeedbackSheetContent::width));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->addWidget(new KitText(FeedbackSheetContent::titleText, {20, FontWeight::regular, FontDesign::serif},
                                  OrvaneTheme::primary, KitText::Mode::oneLine, this), 0, Qt::AlignVCenter);
    header->addSpacing(12);
    header->addStretch(1);
    // The look is a side of 18, a mark of 11 in the secondary colour, no disc because the role is
    // empty, and dimming while pressed. Tab-only focus means that clicking the x does not pull the
    // keyboard focus out of the message editor.
    close_ = new CloseButton({18, 11, OrvaneTheme::secondary, {}, true}, this);
    close_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(close_, &QAbstractButton::clicked, this, [this] { store_.send(FeedbackSheetContent::closed()); });
    header->addWidget(close_, 0, Qt::AlignVCenter);
    outer->addLayout(header);
    outer->addWidget(new Divider(Qt::Horizontal, {}, this));

    form_ = new QWidget(this);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(20, 20, 20, 20);
    formColumn->setSpacing(14);
    // Read once to make the picker's segments. Later states move the selection but do not add,
    // remove or rename segments.
    const auto initial = FeedbackSheetContent::content(store_.state());
    std::vector<QString> titles;
    for (const auto& kind : initial.kinds)
        titles.push_back(QString::fromStdString(kind.second));
    // The lambda keeps its own copy of the kinds the titles came from, so a segment's index finds
    // the matching kind: index 1 gives the second pair's first member. The index is not checked
    // and must lie within that list. The form is read from the store at the time of the choice, so
    // a message already typed goes along with the new kind.
    picker_ = new SegmentedPicker(std::move(titles), [this, kinds = initial.kinds](int index) {
        store_.send(
            FeedbackSheetContent::kindChosen(store_.state().form, kinds[static_cast<std::size_t>(index)].first));
    }, form_);
    formColumn->addWidget(picker_);

    auto* well = new EditorWell(form_);
    well->setFixedHeight(static_cast<int>(FeedbackSheetContent::editorHeight));
    auto* wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(6, 6, 6, 6);
    message_ = new QPlainTextEdit(well);
    message_->setFrameShape(QFrame::NoFrame);
    message_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_->setFont(kit::font(OrvaneTheme::callout));
    // Tab moves on to the next control instead of typing a tab character, which keeps the reply
    // field and the buttons reachable from the keyboard.
    message_->setTabChangesFocus(true);
    message_->setAccessibleName(QStringLiteral("Message"));
    message_->document()->setDocumentMargin(4);
    // The handler uses placeholder_, which is created further down and has no initial value, so
    // nothing may change the editor's text between this connection and that creation. The
    // placeholder is switched here at once, because refresh comes later through kit::later.
    // Comparing with the store avoids sending an action for text it already holds.
    QObject::connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = message_->toPlainText().toStdString();
        placeholder_->setVisible(text.empty());
        if (text != store_.state().form.message)
            store_.send(FeedbackSheetContent::messageEdited(store_.state().form, text));
    });
    wellLayout->addWidget(message_);
    // Lies over the editor's top-leading corner and lets clicks through to it.
    placeholder_ = new KitText(FeedbackSheetContent::placeholderText, OrvaneTheme::callout, OrvaneTheme::secondary,
                               KitText::Mode::oneLine, well);
    // No layout manages the placeholder, so it is sized and placed by hand. The well's margin of 6
    // and the document margin of 4 put the editor's text 10 in from the left and top, before any
    // padding from its style; a change to either margin means moving this label too. It has to be
    // created after message_, since later siblings are stacked on top.
    placeholder_->adjustSize();
    placeholder_->move(11, 14);
    formColumn->addWidget(well);

    auto* reply = new QVBoxLayout;
    reply->setSpacing(5);
    replyTo_ = new QLineEdit(form_);
    replyTo_->setFont(kit::font(OrvaneTheme::callout));
    replyTo_->setPlaceholderText(FeedbackSheetContent::replyToPlaceholder);
    replyTo_->setAccessibleName(QStringLiteral("Reply address"));
    // QLineEdit emits textEdited for the user's edits but not for setText, so refresh can write to
    // this field without causing another action.
    QObject::connect(replyTo_, &QLineEdit::textEdited, this, [this](const QString& text) {
        store_.send(FeedbackSheetContent::replyToEdited(store_.state().form, text.toStdString()));
    });
    reply->addWidget(replyTo_);
    reply->addWidget(new KitText(FeedbackSheetContent::privacyNote, OrvaneTheme::caption, OrvaneTheme::secondary,
                                 KitText::Mode::wrapped, form_));
    formColumn->addLayout(reply);
    outer->addWidget(form_);

    // Shares the column with form_ and noAddress_. At most one of the three is visible after
    // refresh, and the layout gives the hidden ones no room.
    thankYou_ = new QWidget(this);
    auto* thanks = new QVBoxLayout(thankYou_);
    thanks->setContentsMargins(20, 34, 20, 34);
    thanks->setSpacing(10);
    thanks->addWidget(new kit::SymbolView("checkmark.circle.fill", 30, [](ColorScheme) { return OrvaneBrand::accent; },
                                          kit::SymbolWeight::light, 36, thankYou_),
                      0, Qt::AlignHCenter);
    thanks->addWidget(new KitText(FeedbackSheetContent::thankYouText, OrvaneTheme::callout, OrvaneTheme::primary,
                                  KitText::Mode::oneLine, thankYou_),
                      0, Qt::AlignHCenter);
    replyLine_ = new KitText({}, OrvaneTheme::caption, OrvaneTheme::secondary, KitText::Mode::wrapped, thankYou_);
    thanks->addWidget(replyLine_, 0, Qt::AlignHCenter);
    outer->addWidget(thankYou_);

    noAddress_ = new QWidget(this);
    auto* noAddress = new QVBoxLayout(noAddress_);
    noAddress->setContentsMargins(20, 20, 20, 20);
    noAddress->setSpacing(6);
    noAddress->addWidget(new KitText(FeedbackSheetContent::noAddressTitle, OrvaneTheme::callout, OrvaneTheme::primary,
                                     KitText::Mode::wrapped, noAddress_));
    noAddress->addWidget(new KitText(QString::fromStdString(FeedbackSheetContent::noAddressText()), OrvaneTheme::caption,
                                     OrvaneTheme::secondary, KitText::Mode::wrapped, noAddress_));
    outer->addWidget(noAddress_);

    outer->addWidget(new Divider(Qt::Horizontal, {}, this));
    footer_ = new QHBoxLayout;
    footer_->setContentsMargins(20, 14, 20, 14);
    footer_->setSpacing(10);
    // Created here but left out of the layout: refresh puts it in the footer when sending has
    // failed. The sheet is its parent, so it outlives the footer rebuilds.
    failure_ = sheet::warningLine(FeedbackSheetContent::failureText, true, this);
    outer->addLayout(footer_);

    // The observed value is ignored because refresh reads the store itself, so a delayed call
    // shows the state as it is by then. Both observers go through kit::later rather than touching
    // widgets inside the store's notification.
    const auto later = [this](const auto&) { kit::later(this, [this] { refresh(); }); };
    subscriptions_.push_back(store_.observeState(later));
    subscriptions_.push_back(store_.observe(&FeedbackFeature::State::showing, [this](bool showing) {
        if (showing)
            kit::later(this, [this] { focusMessage(); });
    }));
    kit::styleTextInput(message_, false);
    kit::styleTextInput(replyTo_, true);
    QObject::connect(&Appearance::shared(), &Appearance::changed, this, [this] { applyScheme(); });
    applyScheme();
    // Has to come after all the building above: refresh dereferences the widget and layout
    // pointers, which hold nothing valid until they are assigned.
    refresh();
}

void FeedbackSheetView::applyScheme()
{
    update();
}

void FeedbackSheetView::focusMessage()
{
    // isVisibleTo asks whether the editor would be visible if the sheet were, so this also works
    // before the sheet is on screen. When the thanks or the missing-address text has replaced the
    // form, the focus stays where it is.
    if (message_->isVisibleTo(this))
        message_->setFocus(Qt::OtherFocusReason);
}

// Qt can show the widget without the store's showing field changing, so the focus is requested on
// this path as well as from the subscription.
void FeedbackSheetView::showEvent(QShowEvent*) { focusMessage(); }

void FeedbackSheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::current() == ColorScheme::dark;
    kit::fillContinuousRect(painter, rect(), FeedbackSheetContent::cornerRadius,
                            kit::color(dark ? sheetFillDark : OrvaneTheme::white));
}

// Brings the widgets in line with the store. It can be called repeatedly: with an unchanged state
// it leaves the text, the cursor and the footer buttons alone.
void FeedbackSheetView::refresh()
{
    const FeedbackSheetContent content = FeedbackSheetContent::content(store_.state());
    form_->setVisible(content.middle == FeedbackSheetContent::Middle::form);
    thankYou_->setVisible(content.middle == FeedbackSheetContent::Middle::thankYou);
    noAddress_->setVisible(content.middle == FeedbackSheetContent::Middle::noAddress);
    // The enum's numeric value serves as the segment index, so the kinds listed by the content
    // must stay in enum order, starting at 0.
    picker_->setSelected(static_cast<int>(content.kind));
    // While the user types, the store already matches the editor and this is skipped; setPlainText
    // would otherwise reset the cursor and the undo history at each keystroke. When the text does
    // differ, for example after the draft is emptied, the blocker keeps textChanged from sending
    // it back, and the cursor goes to the end. With that signal blocked, the placeholder has to be
    // set separately below.
    if (message_->toPlainText().toStdString() != content.message) {
        const QSignalBlocker quiet(message_);
        message_->setPlainText(QString::fromStdString(content.message));
        message_->moveCursor(QTextCursor::End);
    }
    placeholder_->setVisible(content.placeholderShown);
    if (replyTo_->text().toStdString() != content.replyTo)
        replyTo_->setText(QString::fromStdString(content.replyTo));
    replyLine_->setVisible(content.replyLine.has_value());
    replyLine_->setText(QString::fromStdString(content.replyLine.value_or("")));

    // Typing changes the draft, not the footer: rebuild it only when its buttons or failure line change.
    if (shownFooter_ == std::pair{content.buttons, content.failed}) {
        // The middle part and the reply line can change while the footer stays the same, so the
        // parts are measured again before this early return too.
        for (QWidget* part : {form_, thankYou_, noAddress_, static_cast<QWidget*>(replyLine_), failure_})
            sheet::remeasure(part, this);
        return;
    }
    // Empty before the first refresh, so the first comparison fails and the footer gets built. The
    // buttons keep a copy of their action, so two Button values may compare equal only if their
    // actions do.
    shownFooter_ = std::pair{content.buttons, content.failed};
    // deleteLater leaves the old buttons alive until control is back in the event loop, in case
    // one of them is still handling an event. Deleting what takeAt returns frees the layout item
    // but not its widget, which is why failure_ can be added again below.
    for (auto* button : buttons_)
        button->deleteLater();
    buttons_.clear();
    while (footer_->count() > 0)
        delete footer_->takeAt(0);
    failure_->setVisible(content.failed);
    if (content.failed)
        footer_->addWidget(failure_, 1);
    // After a failure the warning line has stretch 1 and takes the spare width, so the spacer gets
    // 0. Otherwise the spacer takes the width. Either way the buttons end up at the trailing edge.
    footer_->addStretch(content.failed ? 0 : 1);
    for (const auto& button : content.buttons) {
        const QString title = QString::fromStdString(button.title);
        QAbstractButton* widget = button.solid ? static_cast<QAbstractButton*>(new SolidButton(title))
                                               : new TextButton(TextButton::Style::plain, title);
        widget->setEnabled(button.enabled);
        // A button without an action belongs to no store change and opens the support mail address
        // instead.
        if (button.action)
            QObject::connect(widget, &QAbstractButton::clicked, this, [this, action = *button.action] { store_.send(action); });
        else
            QObject::connect(widget, &QAbstractButton::clicked, this,
                             [] { QDesktopServices::openUrl(QUrl(QString::fromStdString(OrvaneBrand::supportMailURL()))); });
        footer_->addWidget(widget, 0, Qt::AlignVCenter);
        buttons_.push_back(widget);
    }
    for (QWidget* part : {form_, thankYou_, noAddress_, static_cast<QWidget*>(replyLine_), failure_})
        sheet::remeasure(part, this);
}

} // namespace orvane
