/*
 * Builds the crash card once and then keeps its widgets in step with the store. The constructor
 * creates the text, report, note and button areas; each state change schedules a refresh, which
 * turns the state into content and writes only what differs into the widgets. Typing and button
 * clicks travel the other way, as actions sent to the store, except for showing the report file,
 * which goes straight to the reveal callback. Since text and note can change height, refresh and
 * note fitting end by having the affected groups measured again.
 */
#include "OrvaneCore/UI/CrashNotice/CrashNoticeView.hpp"

#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/CardSurface.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"
#include "OrvaneCore/UI/Kit/Spinner.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"
#include "OrvaneCore/UI/SheetParts.hpp"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

// The tinted box behind the report's text.
class ReportBox : public QWidget {
public:
    explicit ReportBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up at each paint, so a repaint is enough to follow a change of
        // appearance.
        kit::fillContinuousRect(painter, rect(), CrashNoticeContent::reportBoxRadius,
                                kit::color(OrvaneTheme::insetFill(Appearance::current())));
    }
};

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    // Qt layouts otherwise take margins from the style, which would add to the card's own padding.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

void revealInFileManager(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"));
    if (manager.isValid()) {
        // The call blocks the caller, so the wait is capped at three seconds. A timeout comes back
        // as an error message rather than a reply, and so falls through to opening the folder.
        manager.setTimeout(3000);
        const QDBusMessage reply =
            manager.call(QStringLiteral("ShowItems"), QStringList{QUrl::fromLocalFile(file).toString()}, QString());
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    // The folder opens in whatever the desktop uses for folders, without a shell.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

// An empty revealFile is replaced by the default here, so the click handler can call revealFile_
// without checking it.
CrashNoticeView::CrashNoticeView(CrashNoticeStore store, std::function<void(const std::string&)> revealFile,
                                 QWidget* parent)
    : QWidget(parent), store_(std::move(store)), revealFile_(revealFile ? std::move(revealFile) : revealInFileManager)
{
    setObjectName(QStringLiteral("crashNotice"));
    setFixedWidth(static_cast<int>(CrashNoticeContent::width));
    auto* content = new QWidget;
    auto* groups = new QVBoxLayout(content);
    const int pad = static_cast<int>(CrashNoticeContent::padding);
    groups->setContentsMargins(pad, pad, pad, pad);
    groups->setSpacing(static_cast<int>(CrashNoticeContent::groupSpacing));

    auto* message = new QWidget(content);
    auto* messageColumn = column(message, 8);
    messageColumn->addWidget(new KitText(CrashNoticeContent::titleText, {24, FontWeight::regular, FontDesign::serif},
                                         OrvaneTheme::primary, KitText::Mode::wrapped, message));
    body_ = new KitText({}, OrvaneTheme::callout, OrvaneTheme::secondary, KitText::Mode::wrapped, message);
    messageColumn->addWidget(body_);
    groups->addWidget(message);

    // Holds both the sent report and the note, so that refresh hides or shows them together with
    // one call.
    reportGroup_ = new QWidget(content);
    auto* reportColumn = column(reportGroup_, 18);
    auto* sent = new QWidget(reportGroup_);
    auto* sentColumn = column(sent, 8);
    sentColumn->addWidget(sheet::eyebrow(CrashNoticeContent::sentHeader, sent));
    auto* box = new ReportBox(sent);
    box->setFixedHeight(static_cast<int>(CrashNoticeContent::reportBoxHeight));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 4, 12);
    reportText_ = new QPlainTextEdit(box);
    reportText_->setReadOnly(true);
    reportText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    reportText_->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the text width constant, so the wrapping does not shift
    // with the report's length.
    reportText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reportText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reportText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    reportText_->document()->setDocumentMargin(0);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    reportText_->setFont(mono);
    boxLayout->addWidget(reportText_);
    sentColumn->addWidget(box);
    sentColumn->addWidget(new KitText(CrashNoticeContent::privacyLine, OrvaneTheme::caption, OrvaneTheme::secondary,
                                      KitText::Mode::wrapped, sent));
    reportColumn->addWidget(sent);

    auto* noteGroup = new QWidget(reportGroup_);
    auto* noteColumn = column(noteGroup, 6);
    noteColumn->addWidget(sheet::eyebrow(CrashNoticeContent::noteHeader, noteGroup));
    note_ = new QPlainTextEdit(noteGroup);
    note_->setFont(kit::font(OrvaneTheme::callout));
    // Tab leaves the field for the next control instead of being typed into the note.
    note_->setTabChangesFocus(true);
    note_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note_->setAccessibleName(QStringLiteral("What were you doing?"));
    QObject::connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        fitNote();
        // Sends only a text the store does not hold yet, so an unchanged note causes no further
        // action and refresh.
        const std::string text = note_->toPlainText().toStdString();
        if (text != store_.state().note)
            store_.send(CrashNoticeContent::noteEdited(text));
    });
    noteColumn->addWidget(note_);
    reportColumn->addWidget(noteGroup);
    groups->addWidget(reportGroup_);

    failure_ = sheet::warningLine(CrashNoticeContent::failureText, false, content);
    groups->addWidget(failure_);

    auto* actionRow = new QWidget(content);
    actions_ = new QHBoxLayout(actionRow);
    actions_->setContentsMargins(0, 0, 0, 0);
    actions_->setSpacing(10);
    spinner_ = new Spinner(actionRow);
    groups->addWidget(actionRow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new CardSurface(content, this));

    // The state handed to the observer is ignored: refresh reads the store itself when it runs,
    // and so shows the state of that moment.
    const auto later = [this](const auto&) { kit::later(this, [this] { refresh(); }); };
    subscriptions_.push_back(store_.observeState(later));
    kit::styleTextInput(note_, true);
    kit::styleTextInput(reportText_, false);
    QObject::connect(&Appearance::shared(), &Appearance::changed, this, [this] { applyScheme(); });
    applyScheme();
    // Comes last because refresh uses the widget pointers that the constructor sets above.
    refresh();
}

void CrashNoticeView::applyScheme()
{
    update();
}

// Sets the note's height from its wrapped lines, summed over paragraphs: three paragraphs of 1, 1
// and 2 lines count as 4. A paragraph not laid out yet reports 0 and is counted as 1.
void CrashNoticeView::fitNote()
{
    // Two lines at least, growing to four; a longer note scrolls inside the field.
    const QFontMetricsF metrics(note_->font());
    int lines = 0;
    for (QTextBlock block = note_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout()->lineCount());
    lines = std::clamp(lines, CrashNoticeContent::noteMinLines, CrashNoticeContent::noteMaxLines);
    // Border and document margin each occur at the top and the bottom, hence twice.
    const int frame = 2 * note_->frameWidth() + 2 * static_cast<int>(note_->document()->documentMargin());
    // Rounded up so the last line is not clipped: two lines of 15.4 pixels need 31.
    const int height = static_cast<int>(std::ceil(metrics.lineSpacing() * lines)) + frame;
    // Skips the new measurement when nothing changed. The minimum is tested too, because a
    // matching height may not have been fixed yet.
    if (height == note_->height() && note_->minimumHeight() == height)
        return;
    note_->setFixedHeight(height);
    sheet::remeasure(note_, this);
}

void CrashNoticeView::refresh()
{
    if (!CrashNoticeContent::isShown(store_.state()))
        return; // keeps its last look while the overlay fades
    const CrashNoticeContent content = CrashNoticeContent::content(store_.state());
    body_->setText(QString::fromStdString(content.body));
    reportGroup_->setVisible(content.report.has_value());
    // Setting the text again would drop the reader's selection and scroll position, so an equal
    // text is left alone.
    if (content.report && reportText_->toPlainText().toStdString() != content.report->mailText)
        reportText_->setPlainText(QString::fromStdString(content.report->mailText));
    // While the user types, the store normally has the same text already and the cursor stays put;
    // a note changed elsewhere replaces the field's text.
    if (note_->toPlainText().toStdString() != content.note) {
        // Without the blocker, setPlainText would emit textChanged and could send the
        // half-finished update back to the store.
        const QSignalBlocker quiet(note_);
        note_->setPlainText(QString::fromStdString(content.note));
        note_->moveCursor(QTextCursor::End);
    }
    // Needed here as well, since the blocked signal did not fit the field.
    fitNote();
    failure_->setVisible(content.failed);

    // Typing the note changes no button: rebuild the row only when its buttons, spinner or report change.
    auto actions = std::tuple{content.buttons, content.spinner, content.report ? content.report->path : std::string()};
    // shownActions_ is empty before the first build and then equals no tuple, so the first shown
    // state always builds the row.
    if (shownActions_ == actions) {
        for (QWidget* group : {static_cast<QWidget*>(body_), reportGroup_, failure_, actions_->parentWidget()})
            sheet::remeasure(group, this);
        return;
    }
    shownActions_ = std::move(actions);
    // Deletion waits for the event loop, so a rebuild reached from a button's own click does not
    // destroy that button while it is still emitting.
    for (auto* button : buttons_)
        button->deleteLater();
    buttons_.clear();
    // takeAt passes the layout item to the caller. Deleting it leaves its widget alive, which lets
    // the spinner be added again below.
    while (actions_->count() > 0)
        delete actions_->takeAt(0);
    spinner_->setVisible(content.spinner);
    bool pastLeading = false;
    for (const auto& button : content.buttons) {
        // The stretch goes in before the first button that is not showFile, pushing it and all
        // later ones to the far end: showFile, A, B with a spinner becomes showFile, stretch,
        // spinner, A, B.
        if (button.control != CrashNoticeContent::Control::showFile && !pastLeading) {
            actions_->addStretch(1);
            if (content.spinner)
                actions_->addWidget(spinner_, 0, Qt::AlignVCenter);
            pastLeading = true;
        }
        // Each button style needs a case below, because widget is dereferenced right after the
        // switch.
        QAbstractButton* widget = nullptr;
        const QString title = QString::fromStdString(button.title);
        switch (button.style) {
        case CrashNoticeContent::ButtonStyle::link: widget = new TextButton(TextButton::Style::link, title); break;
        case CrashNoticeContent::ButtonStyle::plain: widget = new TextButton(TextButton::Style::bordered, title); break;
        case CrashNoticeContent::ButtonStyle::solid: widget = new SolidButton(title); break;
        }
        widget->setEnabled(button.enabled);
        if (button.control == CrashNoticeContent::Control::showFile) {
            // The path is copied into the handler. It cannot go stale, since the path is part of
            // shownActions_ and a new one rebuilds the row.
            const std::string path = content.report ? content.report->path : std::string();
            QObject::connect(widget, &QAbstractButton::clicked, this, [this, path] { revealFile_(path); });
        } else if (button.action) {
            // The action is captured by value because content is gone by the time of a click.
            QObject::connect(widget, &QAbstractButton::clicked, this,
                             [this, action = *button.action] { store_.send(action); });
        }
        // Adding to the layout also makes the action row the button's parent, which is why the
        // buttons are created without one.
        actions_->addWidget(widget, 0, Qt::AlignVCenter);
        buttons_.push_back(widget);
    }
    // With no button past the leading ones, the stretch still keeps those at the start of the row.
    if (!pastLeading)
        actions_->addStretch(1);
    for (QWidget* group : {static_cast<QWidget*>(body_), reportGroup_, failure_, actions_->parentWidget()})
        sheet::remeasure(group, this);
}

} // namespace orvane
