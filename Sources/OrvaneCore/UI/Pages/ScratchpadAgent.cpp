/*
 * Builds two pages: a notes section backed by a store, and a page of install and copy rows for use
 * with an agent. The section sends clicks and typing to the store as actions, and refresh() brings
 * the state back into the widgets, with applying_ and shown_ keeping the two directions apart. Its
 * constructor makes no store subscription, so refresh() has to be called after a state change for
 * it to show. The agent page has no store: its handlers write to a shared AgentView, then queue a
 * rebuild that reads it.
 */
#include "OrvaneCore/UI/Pages/Pages.hpp"
#include "OrvaneCore/UI/Pages/ScratchpadSection.hpp"

#include "OrvaneCore/Presentation/SettingsPresentation.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/SectionHero.hpp"
#include "OrvaneCore/UI/Kit/SectionPage.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"
#include "OrvaneCore/UI/Pages/FilledBox.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/LivePage.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

using namespace pages;

// ---- Scratchpad ------------------------------------------------------------------------------------------

ScratchpadSection::ScratchpadSection(StoreOf<ScratchpadFeature::State, ScratchpadFeature::Action> store, QWidget* parent) : QWidget(parent), store_(std::move(store))
{
    auto* layout = row(this, 0);

    auto* notes = new QWidget;
    notes->setFixedWidth(240);
    auto* notesColumn = column(notes, 0);
    auto* header = new QWidget;
    auto* headerRow = row(header, 6, {18, 24, 18, 14});
    headerRow->addWidget(kit::label("Scratchpad", {22, FontWeight::regular, FontDesign::serif}));
    headerRow->addStretch();
    auto* newNote = symbolButton("square.and.pencil", QStringLiteral("New note"));
    // The shortcut clicks the button, so keyboard and mouse both go through the handler below.
    newNote->setShortcut(QKeySequence::New);
    connect(newNote, &QAbstractButton::clicked, this,
            [this] { store_.send(ScratchpadFeature::NewNoteTapped{}); });
    headerRow->addWidget(newNote);
    notesColumn->addWidget(header);
    hint_ = kit::label("Dictate here and it stays.", OrvaneTheme::callout, secondary());
    hint_->setContentsMargins(18, 0, 18, 0);
    notesColumn->addWidget(hint_);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    clearBackground(scroll);
    listHost_ = new QWidget;
    listHost_->setAutoFillBackground(false);
    // The stretch goes in first and stays last: rebuildList() inserts the rows at index 0, above
    // it, which holds a short list at the top.
    column(listHost_, 0, {10, 0, 10, 10})->addStretch();
    scroll->setWidget(listHost_);
    listHost_->setAutoFillBackground(false); // the scroll area turned it on
    notesColumn->addWidget(scroll, 1);
    layout->addWidget(notes);
    layout->addWidget(new Divider(Qt::Vertical));

    auto* paneHost = new QWidget;
    // refresh() picks the pages of this stack by number, so the order in which they are added
    // matters: 0 is the empty page, 1 the editor.
    pane_ = new QStackedLayout(paneHost);

    auto* empty = new QWidget;
    auto* emptyLines = column(empty, 8);
    emptyLines->addStretch();
    emptyLines->addWidget(kit::label("Nothing yet.", OrvaneTheme::body), 0, Qt::AlignHCenter);
    auto* sentence = kit::label(ScratchpadPage::emptySentence, OrvaneTheme::callout, secondary(), KitText::Mode::wrapped);
    sentence->setAlignment(Qt::AlignHCenter);
    // A column of its own, 320 wide between stretches: an aligned item would be measured for the whole width
    // and lose its second line.
    sentence->setFixedWidth(320);
    auto* centred = new QWidget;
    auto* centredRow = row(centred, 0);
    centredRow->addStretch();
    centredRow->addWidget(sentence);
    centredRow->addStretch();
    emptyLines->addWidget(centred);
    emptyLines->addStretch();
    pane_->addWidget(empty);

    auto* editing = new QWidget;
    auto* editingColumn = column(editing, 0);
    auto* paneHeader = new QWidget;
    auto* paneRow = row(paneHeader, 6, {26, 22, 26, 10});
    paneRow->addWidget(kit::label("Dictation lands here", OrvaneTheme::footnote, secondary()));
    paneRow->addStretch();
    auto* trash = symbolButton("trash", QStringLiteral("Delete note"), 12);
    // shown_ is read at the time of the click, so the action names the note on display then, and
    // with no note nothing is sent.
    connect(trash, &QAbstractButton::clicked, this, [this] {
        if (shown_)
            store_.send(ScratchpadFeature::DeleteNoteTapped{*shown_});
    });
    trash_ = trash;
    paneRow->addWidget(trash);
    editingColumn->addWidget(paneHeader);
    editor_ = new QPlainTextEdit;
    editor_->setAccessibleName(QStringLiteral("Note"));
    editor_->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the editor.
    editor_->setTabChangesFocus(true);
    kit::styleTextInput(editor_, false);
    editor_->setFont(kit::font(OrvaneTheme::body));
    auto* editorBox = new QWidget;
    column(editorBox, 0, {22, 0, 22, 22})->addWidget(editor_);
    editingColumn->addWidget(editorBox, 1);
    pane_->addWidget(editing);
    layout->addWidget(paneHost, 1);

    // Every change of the text reaches the root at once; the root decides when to write the file.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText() in refresh() emits this signal too, while shown_ still holds the previous
        // note's id. Without the applying_ check, opening note B after note A would send B's text
        // as an edit of A.
        if (applying_ || !shown_)
            return;
        store_.send(ScratchpadFeature::EditNote{*shown_, editor_->toPlainText().toStdString()});
    });
    // The first fill has to come last, because it uses hint_, listHost_, pane_ and editor_.
    refresh();
}

// Pulls the whole section up to the store's current state. The list is rebuilt on each call, but
// the editor is touched only when its note or text differs, so the echo of the user's own typing
// leaves the cursor alone.
void ScratchpadSection::refresh()
{
    const auto& state = store_.state();
    const auto note = ScratchpadPage::displayedNote(state.scratchpad, state.openNote);
    hint_->setVisible(state.scratchpad.notes.empty());
    rebuildList();
    if (!note) {
        // With shown_ empty, the edit and delete handlers do nothing. The editor keeps its old
        // text, but the next note to be displayed will differ from the empty id and so replace it.
        shown_.reset();
        pane_->setCurrentIndex(0);
        return;
    }
    pane_->setCurrentIndex(1);
    const QString body = qs(note->body);
    // Only text that differs from what the editor holds is applied (a dictated addition, another note).
    if (shown_ != note->id || editor_->toPlainText() != body) {
        applying_ = true;
        // This has to be worked out before shown_ takes the new id at the end, or each note would
        // look like the same one.
        const bool sameNote = shown_ == note->id;
        // Saved before setPlainText(), which puts the cursor back at the start.
        const int cursor = editor_->textCursor().position();
        editor_->setPlainText(body);
        QTextCursor moved = editor_->textCursor();
        // The same note keeps its cursor, cut to the new length: position 12 in a body now 8 long
        // becomes 8, while position 10 in a body grown to 25 stays 10. Another note opens with the
        // cursor at its end. Both values count UTF-16 units, as QTextCursor does.
        moved.setPosition(sameNote ? std::min(cursor, static_cast<int>(body.size())) : static_cast<int>(body.size()));
        editor_->setTextCursor(moved);
        applying_ = false;
    }
    // Set only after the text is in place, so that edits from here on are sent under the id of the
    // note the editor really holds.
    shown_ = note->id;
}

// Replaces the list widget with a new one built from the state, rather than updating rows in
// place. Only the name of the focused row is carried over from the old list.
void ScratchpadSection::rebuildList()
{
    const auto& state = store_.state();
    auto* layout = listHost_->layout();
    // Taken before the old list goes. The new rows are different widgets, so the focused one can
    // be matched only by its accessible name; it stays empty when the focus is outside the list.
    QString focused;
    if (QWidget* now = QApplication::focusWidget(); now && list_ && list_->isAncestorOf(now))
        focused = now->accessibleName();
    if (list_) {
        layout->removeWidget(list_);
        list_->hide();
        // Deletion waits for the event loop because a row's own click can lead here: if refresh()
        // runs while that click is being sent to the store, the button is still in use. Hiding it
        // first keeps the old rows from showing beside the new ones until then.
        list_->deleteLater();
    }
    list_ = new QWidget;
    auto* rows = column(list_, 2);
    for (const auto& entry : ScratchpadPage::rows(state.scratchpad, state.openNote)) {
        auto* button = new FlatButton(qs(entry.title), 8);
        button->contentLayout()->setContentsMargins(12, 9, 12, 9);
        auto* lines = new QWidget;
        // The labels cover the button, so they let the mouse through and a click on the text
        // reaches the button.
        lines->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* linesColumn = column(lines, 3);
        linesColumn->addWidget(kit::label(entry.title, {13, FontWeight::medium}, primary(), KitText::Mode::elided));
        // The same date style as History's, in the user's locale.
        linesColumn->addWidget(new KitText(qs(HistoryPresentation::dateText(entry.modified)), OrvaneTheme::caption, tertiary()));
        button->contentLayout()->addWidget(lines, 1);
        if (entry.highlighted)
            button->setSelectedFill([](ColorScheme s) { return OrvaneTheme::insetFill(s); });
        // The id is copied into the handler, since entry is gone once the loop has moved on.
        connect(button, &QAbstractButton::clicked, this, [this, id = entry.id] { store_.send(ScratchpadFeature::OpenNoteTapped{id}); });
        rows->addWidget(button);
        if (!focused.isEmpty() && button->accessibleName() == focused)
            button->setFocus();
    }
    // insertWidget() belongs to the box layouts, not to QLayout, hence the cast; it relies on the
    // constructor having given listHost_ a column. Index 0 keeps the list above the stretch.
    static_cast<QVBoxLayout*>(layout)->insertWidget(0, list_);
    list_->show();
}

// ---- Agent -----------------------------------------------------------------------------------------------

namespace {

void copy(const std::string& line)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(qs(line));
}

// What the agent page must remember between rebuilds, since its widgets are made anew each time.
// An empty outcome means that no install has been tried from this page.
struct AgentView {
    std::optional<AgentInstall::Outcome> cliOutcome;
    std::optional<AgentInstall::Outcome> skillOutcome;
    // Holds one example, so copying a second one moves the checkmark to it.
    std::optional<std::string> copiedExample;
    // Grows with each copy, so copied lines keep their checkmarks as long as the page lives.
    // Copying a line twice adds it twice, which the lookup doesn't notice.
    std::vector<std::string> copiedLines;
    std::vector<std::string> examples;
};

QWidget* heading(std::string_view title) { return kit::label(title, OrvaneTheme::sectionTitle); }

// Commands and shell lines, in the desktop's fixed-width font at the theme's size.
QFont monospace(double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Some platforms answer with a proportional font; fontconfig's alias is fixed-width everywhere.
    if (!QFontInfo(font).fixedPitch())
        font = QFont(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The size is in pixels, not points, and the cast drops any fraction: 12.9 would give 12.
    font.setPixelSize(static_cast<int>(size));
    return font;
}

// A row that runs press when clicked. It doesn't change its own look: press is expected to record
// the copy and ask for a rebuild, which makes a new row with copied set.
QWidget* copyRow(const std::string& shown, bool copied, FontSpec font, double fillAlpha, std::function<void()> press,
                 bool code = false)
{
    auto* button = new FlatButton(qs("Copy " + shown), 8);
    button->setSelectedFill([fillAlpha](ColorScheme s) { return OrvaneTheme::primary(s).withAlpha(fillAlpha); });
    button->contentLayout()->setContentsMargins(12, 9, 12, 9);
    button->contentLayout()->setSpacing(10);
    auto* label = kit::label(shown, font, OrvaneTheme::primary, KitText::Mode::wrapped);
    // The cast calls QWidget's own setFont(), which takes a QFont, whatever the label's class
    // declares under that name.
    if (code)
        static_cast<QWidget*>(label)->setFont(monospace(font.size));
    button->contentLayout()->addWidget(label, 1);
    button->contentLayout()->addSpacing(8);
    button->contentLayout()->addWidget(symbol(copied ? "checkmark" : "doc.on.doc", 11, copied ? accent() : secondary()));
    // The change of icon can only be seen, so the copied state is also given as text for screen
    // readers.
    button->setAccessibleDescription(copied ? QStringLiteral("Copied") : QString());
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(press));
    return button;
}

} // namespace

// Makes a page that rebuilds its content from view after each click. The build function and the
// handlers share ownership of view, so it lasts as long as any of them.
QWidget* makeAgentPage(std::vector<std::string> examples)
{
    auto view = std::make_shared<AgentView>();
    view->examples = std::move(examples);
    // Starts with a blank builder because the real one needs redraw, and redraw needs the page to
    // exist.
    auto* page = new LivePage([] { return new QWidget; });
    // The rebuild is put off until the click handler has returned, because that handler belongs to
    // a button on the page about to be rebuilt.
    const auto redraw = [page] { kit::later(page, [page] { page->refresh(); }); };
    page->setBuild([view, redraw] {
        auto* content = new QWidget;
        auto* blocks = column(content, 28);

        auto* setUp = new QWidget;
        auto* setUpColumn = column(setUp, 14);
        setUpColumn->addWidget(heading("Set up"));
        // Captures by reference, which works because it is called only during this build. The
        // action is different: it is moved into the connection and runs long after, so it must
        // hold its own copies.
        const auto installRow = [&](std::string_view title, std::string_view detail, bool installed,
                                    const std::optional<AgentInstall::Outcome>& outcome, std::function<void()> action) {
            // AgentPage turns the installed flag and the last outcome into the button title, the
            // optional status line and the failed flag; the code below only draws them.
            const auto shown = AgentPage::installRow(installed, outcome);
            auto* box = new FilledBox([](ColorScheme s) { return OrvaneTheme::primary(s).withAlpha(0.04); }, 10);
            auto* cells = row(box, 12, {14, 14, 14, 14});
            auto* lines = new QWidget;
            auto* linesColumn = column(lines, 3);
            linesColumn->addWidget(kit::label(title, {13, FontWeight::medium}));
            linesColumn->addWidget(kit::label(detail, OrvaneTheme::caption, secondary(), KitText::Mode::wrapped));
            if (shown.status) {
                const ColorRole tint = shown.failed ? fixed({1.0, 0.584, 0.0, 1}) : accent();
                auto* status = new QWidget;
                auto* statusRow = row(status, 5);
                statusRow->addWidget(symbol(shown.failed ? "exclamationmark.triangle.fill" : "checkmark", 11, tint), 0,
                                     Qt::AlignTop);
                statusRow->addWidget(kit::label(*shown.status, OrvaneTheme::caption, tint, KitText::Mode::wrapped), 1);
                linesColumn->addWidget(status);
            }
            cells->addWidget(lines, 1);
            cells->addSpacing(12);
            auto* button = new SolidButton(qs(shown.buttonTitle));
            // The row's title is added so that two buttons with the same text can be told apart: a
            // button titled "Install" in the second row would be named "Install The skill".
            button->setAccessibleName(qs(shown.buttonTitle + " " + std::string(title)));
            button->setFocusPolicy(Qt::StrongFocus);
            QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
            cells->addWidget(button, 0, Qt::AlignTop);
            return box;
        };
        // The installed check is made again on each build, so the redraw after an install shows
        // its effect. The outcome has to be stored before redraw() for the rebuilt row to report
        // it.
        setUpColumn->addWidget(installRow("The orvane command", "Installs to ~/.local/bin — no password needed.",
                                          AgentInstall::isCLIInstalled(), view->cliOutcome, [view, redraw] {
                                              view->cliOutcome = AgentInstall::installCLI();
                                              redraw();
                                          }));
        // Matches by exact text, so the string looked up must be the one that copyLine stored.
        const auto lineCopied = [view](const std::string& line) {
            return std::find(view->copiedLines.begin(), view->copiedLines.end(), line) != view->copiedLines.end();
        };
        // Returns a click handler rather than copying at once. The handler keeps its own copy of
        // the line, which outlives the loop or block that supplied it.
        const auto copyLine = [view, redraw](std::string line) {
            return [view, redraw, line] {
                copy(line);
                view->copiedLines.push_back(line);
                redraw();
            };
        };
        // Checked on each build, so the hint goes away at the next redraw once the check succeeds.
        if (!AgentInstall::isOnPath()) {
            auto* hint = new QWidget;
            auto* hintRow = row(hint, 8, {2, 0, 0, 0});
            hintRow->addWidget(symbol("info.circle", 13, accent()), 0, Qt::AlignTop);
            auto* hintLines = new QWidget;
            auto* hintColumn = column(hintLines, 6);
            hintColumn->addWidget(kit::label("If your shell can't find orvane afterwards, add this to your profile:",
                                             OrvaneTheme::caption, secondary(), KitText::Mode::wrapped));
            const std::string exportLine(AgentInstall::pathExportLine);
            hintColumn->addWidget(copyRow(exportLine, lineCopied(exportLine), {12}, 0.05, copyLine(exportLine), true));
            hintRow->addWidget(hintLines, 1);
            setUpColumn->addWidget(hint);
        }
        setUpColumn->addWidget(installRow("The skill",
                                          "Teaches Claude Code how to drive Orvane. Copies to ~/.claude/skills/orvane/.",
                                          AgentInstall::isSkillInstalled(), view->skillOutcome, [view, redraw] {
                                              view->skillOutcome = AgentInstall::installSkill();
                                              redraw();
                                          }));
        setUpColumn->addWidget(
            kit::label("Using a different agent? Install the skill, then point it at that file — it's "
                       "plain Markdown.",
                       OrvaneTheme::caption, secondary(), KitText::Mode::wrapped));
        blocks->addWidget(setUp);

        auto* ask = new QWidget;
        auto* askColumn = column(ask, 12);
        askColumn->addWidget(heading("Then just ask"));
        askColumn->addWidget(kit::label("Once both are installed, say any of these to your assistant:",
                                        OrvaneTheme::callout, secondary(), KitText::Mode::wrapped));
        auto* examplesBox = new QWidget;
        auto* examplesColumn = column(examplesBox, 8);
        // The row shows the example in its quoted form, but the clipboard and copiedExample get
        // the bare text, which is also what the checkmark is compared with.
        for (const auto& example : view->examples)
            examplesColumn->addWidget(copyRow(AgentPage::quoted(example), view->copiedExample == example,
                                              OrvaneTheme::callout, 0.04, [view, redraw, example] {
                                                  copy(example);
                                                  view->copiedExample = example;
                                                  redraw();
                                              }));
        askColumn->addWidget(examplesBox);
        blocks->addWidget(ask);

        auto* run = new QWidget;
        auto* runColumn = column(run, 12);
        runColumn->addWidget(heading("Or run it yourself"));
        auto* linesBox = new QWidget;
        auto* linesColumn = column(linesBox, 6);
        // These lines share copiedLines with the export line above, so copying one leaves the
        // checkmarks of the others in place.
        for (const auto& line : AgentPage::commandLines())
            linesColumn->addWidget(copyRow(line, lineCopied(line), {12}, 0.05, copyLine(line), true));
        runColumn->addWidget(linesBox);
        runColumn->addWidget(
            kit::label("Changes apply immediately — Orvane doesn't need restarting. Anything refused is "
                       "explained on stderr rather than dropped quietly.",
                       OrvaneTheme::caption, secondary(), KitText::Mode::wrapped));
        blocks->addWidget(run);
        blocks->addStretch();

        SectionHero::Content hero;
        hero.headline = QStringLiteral("Let your assistant");
        hero.italicTail = QStringLiteral("keep Orvane tuned");
        hero.subtitle = QStringLiteral("Add words it keeps mishearing, set up snippets, change how your dictation is "
                                       "written — by asking, instead of filling in another form.");
        return new SectionPage({QStringLiteral("Agent"), std::nullopt, std::nullopt, {}}, std::move(hero), content);
    });
    return page;
}

} // namespace orvane
