/*
 * Builds the rules page, for snippets or transforms, with its composer sheet, and the style page.
 * makeRulesPage returns a LivePage whose build function reads the rules of one kind from the store
 * and lays them out as rows or cards; the controls send actions to the store instead of editing
 * the rules they show. The composer opens over the window, tied to the page by a holder object,
 * and passes its two texts to a callback that sends an add or an update. makeStylePage reads its
 * store once and returns a fixed page whose pickers send the chosen style for an app.
 */
#include "OrvaneCore/UI/Pages/Pages.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitButton.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/InsetPanel.hpp"
#include "OrvaneCore/UI/Kit/RowList.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/SectionHero.hpp"
#include "OrvaneCore/UI/Kit/SectionPage.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Pages/FilledBox.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/LivePage.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Settings/SettingsSheet.hpp"
#include "OrvaneCore/UI/SheetParts.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

using namespace pages;

namespace {

SectionHero::Content heroContent(const RulesPage::Hero& hero, std::function<void()> action, bool withAction)
{
    SectionHero::Content content;
    content.headline = qs(hero.headline);
    content.italicTail = qs(hero.italicTail);
    content.subtitle = qs(hero.subtitle);
    for (const auto& [phrase, result] : hero.examples)
        content.examples.emplace_back(qs(phrase), qs(result));
    // Without withAction the action handed in is dropped and both action fields keep their
    // defaults.
    if (withAction) {
        content.actionTitle = QStringLiteral("Add your first");
        content.action = std::move(action);
    }
    return content;
}

ColorRole chip() { return [](ColorScheme s) { return OrvaneTheme::insetFill(s); }; }
ColorRole cardFill() { return [](ColorScheme s) { return OrvaneTheme::cardFill(s); }; }
ColorRole cardBorder() { return [](ColorScheme s) { return OrvaneTheme::cardStroke(s); }; }

FlatButton* trashButton(const QString& name) { return symbolButton("trash", name, 12); }

QCheckBox* ruleSwitch(const TextRule& rule)
{
    auto* toggle = new QCheckBox;
    kit::makeSwitch(toggle);
    // Set before the callers connect to toggled, so building a switch for an enabled rule does not
    // send an action.
    toggle->setChecked(rule.isEnabled);
    toggle->setAccessibleName(qs("Use " + rule.trigger));
    return toggle;
}

// The composer: a sheet over the window with the two fields, on the window's dimmed veil. Enter commits
// (Shift+Enter breaks a line in the replacement); Escape cancels.
class Composer final : public QWidget {
public:
    // kind and editing choose the wording, and a rule in editing also fills the fields. What
    // happens to the texts is left to commit, so the sheet knows nothing of the store. close runs
    // after a commit as well as on Cancel and Escape.
    Composer(TextRule::Kind kind, std::optional<TextRule> editing, std::function<void(std::string, std::string)> commit,
             std::function<void()> close)
        : commit_(std::move(commit)), close_(std::move(close))
    {
        const auto texts = RulesPage::composer(kind, editing.has_value());
        setObjectName("ruleComposer");
        setAccessibleName(qs(texts.title));
        setFixedWidth(460);
        auto* layout = column(this, 18, {26, 26, 26, 26});
        layout->addWidget(kit::label(texts.title, OrvaneTheme::sectionTitle));
        trigger_ = new QLineEdit;
        trigger_->setAccessibleName(qs(texts.triggerCaption));
        kit::styleTextInput(trigger_, true);
        replacement_ = new QPlainTextEdit;
        replacement_->setAccessibleName(qs(texts.replacementCaption));
        // Otherwise Tab would type a tab character and the keyboard could not move on to the
        // buttons.
        replacement_->setTabChangesFocus(true);
        kit::styleTextInput(replacement_, true);
        // Room for three lines plus frame and document margin above and below: line spacing 16,
        // frame 1 and margin 4 give 48 + 2 + 8 = 58. Measured after styleTextInput, so the font
        // and frame it leaves in place are the ones counted.
        replacement_->setFixedHeight(QFontMetrics(replacement_->font()).lineSpacing() * 3 + 2 * replacement_->frameWidth() +
                                     2 * static_cast<int>(replacement_->document()->documentMargin()));
        // A QPlainTextEdit has no returnPressed signal and takes Enter as a line break, so
        // eventFilter has to see the key first.
        replacement_->installEventFilter(this);
        if (editing) {
            trigger_->setText(qs(editing->trigger));
            replacement_->setPlainText(qs(editing->replacement));
        }
        // The pairs refer to the captions inside texts, which lives until the constructor ends.
        for (auto [caption, field] : {std::pair<const std::string&, QWidget*>{texts.triggerCaption, trigger_},
                                      std::pair<const std::string&, QWidget*>{texts.replacementCaption, replacement_}}) {
            auto* group = new QWidget;
            auto* lines = column(group, 6);
            lines->addWidget(kit::label(caption, {11, FontWeight::medium}, secondary()));
            lines->addWidget(field);
            layout->addWidget(group);
        }
        auto* buttons = new QWidget;
        auto* buttonRow = row(buttons, 8);
        buttonRow->addStretch();
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        cancel->setAccessibleName(cancel->text());
        // An auto-default button can be pressed by Enter inside a dialog; Enter is meant to commit
        // here, not cancel.
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [this] { close_(); });
        commitButton_ = new SolidButton(qs(texts.commitTitle));
        commitButton_->setAccessibleName(qs(texts.commitTitle));
        commitButton_->setFocusPolicy(Qt::StrongFocus);
        connect(commitButton_, &QAbstractButton::clicked, this, [this] { tryCommit(); });
        buttonRow->addWidget(cancel);
        buttonRow->addWidget(commitButton_);
        layout->addWidget(buttons);
        connect(trigger_, &QLineEdit::textChanged, this, [this] { updateCommit(); });
        connect(trigger_, &QLineEdit::returnPressed, this, [this] { tryCommit(); });
        connect(replacement_, &QPlainTextEdit::textChanged, this, [this] { updateCommit(); });
        // The fields were filled before textChanged was connected, so the button's first state has
        // to be worked out by hand.
        updateCommit();
    }

    QLineEdit* trigger() const { return trigger_; }
    QPlainTextEdit* replacement() const { return replacement_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::current();
        kit::fillContinuousRect(painter, QRectF(rect()), OrvaneTheme::cardRadius, kit::color(OrvaneTheme::cardFill(scheme)),
                                kit::color(OrvaneTheme::cardStroke(scheme)), OrvaneTheme::hairline);
    }
    // Qt passes a key the focused child ignores up to its parent, so Escape pressed in a child can
    // end here. With a modifier held it is not taken as cancel.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Returning true swallows the key, so no line break lands in the text before the commit.
    // Shift+Enter falls through and the field breaks the line itself. Key_Enter is the one on the
    // keypad.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == replacement_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & Qt::ShiftModifier)) {
                tryCommit();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void updateCommit()
    {
        commitButton_->setEnabled(
            RulesPage::canCommit(trigger_->text().toStdString(), replacement_->toPlainText().toStdString()));
    }
    void tryCommit()
    {
        const std::string trigger = trigger_->text().toStdString();
        const std::string replacement = replacement_->toPlainText().toStdString();
        // Checked again although the button is disabled for such texts, because Enter in either
        // field gets here without the button.
        if (!RulesPage::canCommit(trigger, replacement))
            return;
        commit_(trigger, replacement);
        // Closing hides the sheet and schedules its deletion instead of deleting it at once, so
        // this object is still whole while the click or key event unwinds.
        close_();
    }

    std::function<void(std::string, std::string)> commit_;
    std::function<void()> close_;
    QLineEdit* trigger_;
    QPlainTextEdit* replacement_;
    KitButton* commitButton_;
};

// The open composer's sheet lies over the page's whole window; this child of the page holds it, so the
// sheet goes when the page goes.
class ComposerHolder final : public QObject {
public:
    // Being a child of the page is what ties the two lifetimes: Qt deletes the holder with the
    // page, and the destructor takes the sheet down.
    ComposerHolder(QWidget* page, SheetBackdrop* backdrop) : QObject(page), backdrop_(backdrop)
    {
        // closeComposer finds the holder by this name, so the two strings must stay the same.
        setObjectName(QStringLiteral("ruleComposerHolder"));
    }
    ~ComposerHolder() override
    {
        // Later: a button of the sheet may still be in its click.
        if (backdrop_) {
            backdrop_->hide();
            backdrop_->deleteLater();
        }
    }

private:
    // Turns null by itself if the backdrop is destroyed first, for instance together with the
    // window, so the destructor does not touch a dead widget.
    QPointer<SheetBackdrop> backdrop_;
};

// Deleting the holder is what closes the sheet, through its destructor. With no composer open,
// findChild returns null and delete does nothing, so this may be called at any time. The holder
// leaves the page's children at once, even though the sheet is deleted later.
void closeComposer(QWidget* page)
{
    delete page->findChild<QObject*>(QStringLiteral("ruleComposerHolder"), Qt::FindDirectChildrenOnly);
}

void showComposer(QWidget* page, Composer* composer)
{
    // Leaves at most one composer per page: an open one is closed, with its text dropped, before
    // the next appears.
    closeComposer(page);
    // The settings sheet's veil: both are sheets the user opened, not a notice that interrupts.
    auto* backdrop = new SheetBackdrop(page->window(), composer, SettingsSheet::veilOpacity, {});
    // Not kept in a variable because the page owns it as its parent.
    new ComposerHolder(page, backdrop);
    backdrop->show();
    backdrop->raise();
    // Comes after show(), so typing goes straight into the trigger field.
    composer->trigger()->setFocus(Qt::OtherFocusReason);
}

// A transform card: a click anywhere on it, or Enter or Space while it has focus, edits its rule.
class ClickCard final : public FilledBox {
public:
    ClickCard(const QString& name, std::function<void()> onEdit)
        : FilledBox([](ColorScheme s) { return OrvaneTheme::cardFill(s); }, 12,
                    [this](ColorScheme s) {
                        // Reads hovering_ at paint time, so the event handlers below just flip the
                        // flag and call update(). The role is handed to the base class before
                        // hovering_ is initialised, so the base constructor must store it without
                        // calling it.
                        return hovering_ ? OrvaneBrand::accent.withAlpha(0.5) : OrvaneTheme::cardStroke(s);
                    }),
          onEdit_(std::move(onEdit))
    {
        setAccessibleName(name);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The release decides, not the press: moving off the card before letting go leaves the rule
    // alone.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint()))
            onEdit_();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            onEdit_();
        else
            FilledBox::keyPressEvent(event);
    }
    void enterEvent(QEnterEvent*) override { hovering_ = true; update(); }
    void leaveEvent(QEvent*) override { hovering_ = false; update(); }
    // Focus shares the flag with the pointer, so a card reached by keyboard gets the same accent
    // border as one under the mouse.
    void focusInEvent(QFocusEvent*) override { hovering_ = true; update(); }
    void focusOutEvent(QFocusEvent*) override { hovering_ = false; update(); }

private:
    std::function<void()> onEdit_;
    bool hovering_ = false;
};

// Lays out a switch, one wide button holding both texts, and a bin. The callbacks arrive by
// reference but the lambdas copy them, since the row outlives this call. Each connection has the
// row as its context and ends with it.
QWidget* snippetRow(const TextRule& rule, const std::function<void()>& onEdit, const std::function<void(bool)>& onToggle,
                    const std::function<void()>& onDelete)
{
    // The empty role leaves the row unpainted, so the list behind it shows through.
    auto* line = new FilledBox({}, 0);
    auto* cells = row(line, 12, {16, 11, 16, 11});
    auto* toggle = ruleSwitch(rule);
    QObject::connect(toggle, &QCheckBox::toggled, line, [onToggle](bool on) { onToggle(on); });
    cells->addWidget(toggle);
    auto* edit = new FlatButton(qs("Edit " + rule.trigger), 6);
    edit->setToolTip(QStringLiteral("Edit"));
    edit->contentLayout()->setContentsMargins(4, 2, 4, 2);
    edit->contentLayout()->setSpacing(12);
    auto* trigger =
        kit::label(rule.trigger, {13, FontWeight::regular, FontDesign::standard}, primary(), KitText::Mode::wrapped);
    trigger->setFont({13});
    // A fixed width lines up the arrows and replacements from row to row, however long the
    // triggers are.
    trigger->setFixedWidth(170);
    edit->contentLayout()->addWidget(trigger);
    edit->contentLayout()->addWidget(symbol("arrow.right", 10, tertiary()));
    auto* replacement = kit::label(rule.replacement, OrvaneTheme::callout, rule.isEnabled ? primary() : secondary(),
                                   KitText::Mode::wrapped);
    // Caps the height, so a long replacement cannot stretch its row.
    replacement->setMaximumHeight(36);
    edit->contentLayout()->addWidget(replacement, 1);
    QObject::connect(edit, &QAbstractButton::clicked, line, [onEdit] { onEdit(); });
    cells->addWidget(edit, 1);
    auto* trash = trashButton(qs("Delete " + rule.trigger));
    QObject::connect(trash, &QAbstractButton::clicked, line, [onDelete] { onDelete(); });
    cells->addWidget(trash);
    if (!rule.isEnabled) {
        // Dims the whole row, children included, but leaves input alone: the switch still works,
        // so the rule can be turned on again. The row takes ownership of the effect.
        auto* effect = new QGraphicsOpacityEffect(line);
        effect->setOpacity(0.6);
        line->setGraphicsEffect(effect);
    }
    return line;
}

// The card itself is the edit control, unlike a snippet row with its inner button. The switch and
// the bin are buttons of their own on top of it.
QWidget* transformCard(const TextRule& rule, const std::function<void()>& onEdit, const std::function<void(bool)>& onToggle,
                       const std::function<void()>& onDelete)
{
    auto* card = new ClickCard(qs("Edit " + rule.trigger), onEdit);
    card->setToolTip(QStringLiteral("Edit"));
    // Height and minimum width match createCard, so the cells of the grid line up.
    card->setFixedHeight(108);
    card->setMinimumWidth(210);
    auto* lines = column(card, 10, {14, 14, 14, 14});
    auto* header = new QWidget;
    auto* headerRow = row(header, 6);
    auto* triggerChip = new FilledBox(chip(), 6);
    row(triggerChip, 0, {8, 4, 8, 4})->addWidget(kit::label(rule.trigger, {12}));
    headerRow->addWidget(triggerChip);
    headerRow->addStretch();
    auto* toggle = ruleSwitch(rule);
    QObject::connect(toggle, &QCheckBox::toggled, card, [onToggle](bool on) { onToggle(on); });
    headerRow->addWidget(toggle);
    auto* trash = trashButton(qs("Delete " + rule.trigger));
    QObject::connect(trash, &QAbstractButton::clicked, card, [onDelete] { onDelete(); });
    headerRow->addWidget(trash);
    lines->addWidget(header);
    // alwaysSpelled picks between two looks. That form is in the secondary colour whether the rule
    // is on or off; the other wraps, and turns secondary when the rule is off.
    const auto body = RulesPage::transformBody(rule);
    if (body.alwaysSpelled)
        lines->addWidget(kit::label(body.text, OrvaneTheme::callout, secondary()));
    else
        lines->addWidget(kit::label(body.text, {14, FontWeight::medium}, rule.isEnabled ? primary() : secondary(),
                                    KitText::Mode::wrapped));
    lines->addStretch();
    if (!rule.isEnabled) {
        auto* effect = new QGraphicsOpacityEffect(card);
        effect->setOpacity(0.55);
        card->setGraphicsEffect(effect);
    }
    return card;
}

// A FlatButton fully covered by a FilledBox: the box gives the look of a transform card, the
// button behind it supplies click, keyboard and accessible name.
QWidget* createCard(const std::function<void()>& action)
{
    auto* button = new FlatButton(QStringLiteral("Create your own"), 12);
    button->setFixedHeight(108);
    button->setMinimumWidth(210);
    auto* card = new FilledBox(cardFill(), 12, cardBorder());
    // Qt then skips the box and its children when it looks for the widget under the pointer, so
    // presses and the hand cursor belong to the button.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Replaces the button's default margins, which would leave a gap around the card.
    button->contentLayout()->setContentsMargins(0, 0, 0, 0);
    button->contentLayout()->addWidget(card);
    auto* lines = column(card, 10, {14, 14, 14, 14});
    auto* plus = new FilledBox(chip(), 12);
    // The radius of 12 is half the side of 24, which rounds the box fully.
    plus->setFixedSize(24, 24);
    row(plus, 0)->addWidget(symbol("plus", 11, primary()), 0, Qt::AlignCenter);
    lines->addWidget(plus);
    lines->addWidget(kit::label("Create your own", {14, FontWeight::medium}));
    lines->addWidget(
        kit::label("A word Orvane keeps getting wrong", OrvaneTheme::footnote, secondary(), KitText::Mode::wrapped));
    lines->addStretch();
    QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
    return button;
}

} // namespace

// The page, the composer and the controls reach the store through copies held in their callbacks,
// so the caller need not keep its own. kind is fixed for the life of the page.
QWidget* makeRulesPage(RulesStore store, TextRule::Kind kind)
{
    // Every send goes through one function object, so no control inlines the move of an action it just
    // made (GCC 12 then warns that the alternatives the action does not hold may be uninitialised).
    const std::function<void(TextRulesFeature::Action)> send = [store](TextRulesFeature::Action action) {
        store.send(std::move(action));
    };
    // Starts with a placeholder, because the real build function needs open, and open needs the
    // page pointer. The constructor already builds once, so it must be given something that
    // returns a widget.
    auto* page = new LivePage([] { return new QWidget; });
    // nullopt means a new rule. Otherwise editing is a copy of the rule, so the sheet keeps its
    // texts and id even if the page is rebuilt while it is open.
    const auto open = [send, kind, page](std::optional<TextRule> editing) {
        auto* composer = new Composer(
            kind, editing,
            [send, kind, editing](std::string trigger, std::string replacement) {
                // An update goes by the rule's id, so changing the trigger still reaches the same
                // rule; an add sends the kind instead.
                if (editing)
                    send(TextRulesFeature::UpdateTapped{editing->id, std::move(trigger), std::move(replacement)});
                else
                    send(TextRulesFeature::AddTapped{kind, std::move(trigger), std::move(replacement)});
            },
            [page] { closeComposer(page); });
        showComposer(page, composer);
    };
    // Runs at a rebuild and reads the rules from the store anew. Everything it makes captures by
    // value, because the controls outlive the run that created them.
    page->setBuild([store, send, kind, open] {
        const auto rules = store.state().rulesOfKind(kind);
        const auto composeNew = [open] { open(std::nullopt); };
        auto* content = new QWidget;
        auto* layout = column(content, 14);
        // Makes one callback per rule. Editing copies the whole rule since the composer shows its
        // texts; the toggle and remove makers below keep just the id.
        const auto edit = [open](const TextRule& rule) { return [open, rule] { open(rule); }; };
        const auto toggle = [send](const TextRule& rule) {
            return [send, id = rule.id](bool on) { send(TextRulesFeature::SetEnabled{id, on}); };
        };
        const auto remove = [send](const TextRule& rule) {
            return [send, id = rule.id] { send(TextRulesFeature::RemoveTapped{id}); };
        };
        if (kind == TextRule::Kind::snippet) {
            if (rules.empty()) {
                auto* nothing = kit::label("Nothing here yet.", OrvaneTheme::callout, secondary());
                nothing->setContentsMargins(0, 8, 0, 8);
                layout->addWidget(nothing);
            } else {
                auto* list = new RowList;
                for (std::size_t i = 0; i < rules.size(); ++i) {
                    list->addRow(snippetRow(rules[i], edit(rules[i]), toggle(rules[i]), remove(rules[i])));
                    // Dividers go between rows and not after the last: three rows get two. Their
                    // left margin of 16 equals that of the rows, so the line starts under the
                    // switch.
                    if (i + 1 < rules.size()) {
                        auto* inset = new QWidget;
                        row(inset, 0, {16, 0, 0, 0})->addWidget(new Divider);
                        list->addRow(inset);
                    }
                }
                layout->addWidget(list);
            }
        } else {
            auto* header = new QWidget;
            auto* headerRow = row(header, 10);
            headerRow->addWidget(kit::label("My transforms", OrvaneTheme::sectionTitle));
            headerRow->addStretch();
            auto* reset = new FlatButton(QStringLiteral("Reset to defaults"), 6);
            reset->contentLayout()->setContentsMargins(6, 4, 6, 4);
            reset->contentLayout()->setSpacing(5);
            reset->contentLayout()->addWidget(symbol("arrow.counterclockwise", 12, secondary()));
            reset->contentLayout()->addWidget(kit::label("Reset to defaults", OrvaneTheme::callout, secondary()));
            QObject::connect(reset, &QAbstractButton::clicked, reset, [send] { send(TextRulesFeature::ResetTransformsTapped{}); });
            headerRow->addWidget(reset);
            auto* create = new SolidButton(QStringLiteral("Create New"));
            create->setAccessibleName(create->text());
            create->setFocusPolicy(Qt::StrongFocus);
            QObject::connect(create, &QAbstractButton::clicked, create, composeNew);
            headerRow->addWidget(create);
            layout->addWidget(header);
            auto* grid = new QWidget;
            auto* cells = new QGridLayout(grid);
            cells->setContentsMargins(0, 0, 0, 0);
            cells->setSpacing(14);
            constexpr int columns = 3;
            int index = 0;
            for (const auto& rule : rules) {
                // Fills the grid row by row. With 5 rules, index 4 lands in row 1, column 1.
                cells->addWidget(transformCard(rule, edit(rule), toggle(rule), remove(rule)), index / columns, index % columns);
                ++index;
            }
            // index now equals the number of rules, so the create card takes the next free cell:
            // row 1, column 2 after 5 rules, or the first cell when there are none.
            cells->addWidget(createCard(composeNew), index / columns, index % columns);
            // Equal stretch gives the columns equal shares even where one holds no card, so a lone
            // card does not spread over the full width.
            for (int c = 0; c < columns; ++c)
                cells->setColumnStretch(c, 1);
            layout->addWidget(grid);
            auto* info = new QWidget;
            auto* infoRow = row(info, 6, {0, 4, 0, 0});
            infoRow->addWidget(symbol("info.circle", 13, secondary()), 0, Qt::AlignTop);
            infoRow->addWidget(kit::label(std::string(RulesPage::transformsInfo), OrvaneTheme::callout, secondary(),
                                          KitText::Mode::wrapped),
                               1);
            layout->addWidget(info);
        }
        // Takes up spare height, so the content stays at the top.
        layout->addStretch();
        std::optional<SectionHero::Content> hero;
        // The hero is an invitation to begin, so it goes away once a rule of this kind exists.
        if (rules.empty())
            hero = heroContent(RulesPage::hero(kind), composeNew, true);
        SectionPage::Header header{qs(RulesPage::title(kind)), std::nullopt, std::nullopt, {}};
        // Transforms have Create New in their own header row above the grid, so the page header
        // carries a button for snippets alone.
        if (kind == TextRule::Kind::snippet) {
            header.actionTitle = QStringLiteral("Add new");
            header.action = composeNew;
        }
        return new SectionPage(std::move(header), std::move(hero), content);
    });
    return page;
}

// ---- Style -----------------------------------------------------------------------------------------------

namespace {

// The items follow the order of StylePage::legend(), which is also how the chosen index is turned
// back into a style.
QComboBox* stylePicker(StyleRules::Style current, const QString& name, std::function<void(StyleRules::Style)> pick)
{
    auto* picker = new QComboBox;
    picker->setAccessibleName(name);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& entry : StylePage::legend())
        picker->addItem(qs(entry.title));
    // Uses the enum value as an index, so legend() must list the styles in the order of the enum,
    // starting at zero.
    picker->setCurrentIndex(static_cast<int>(current));
    // activated reports a choice made by the user and not setCurrentIndex, so filling the picker
    // sends nothing.
    QObject::connect(picker, &QComboBox::activated, picker, [pick = std::move(pick)](int index) {
        // Sent after the picker has closed: the page is rebuilt from the new rules. The store outlives the
        // page, so only the application bounds the call.
        const auto style = StylePage::legend()[static_cast<std::size_t>(index)].style;
        kit::later(qApp, [pick, style] { pick(style); });
    });
    return picker;
}

} // namespace

// Reads the store once, so the widgets show the styles as they were at this call; a changed rule
// appears when the page is made again.
QWidget* makeStylePage(const StyleStore& store)
{
    const auto& styleRules = store.state();
    const auto lent = store.reads();
    auto* content = new QWidget;
    auto* layout = column(content, 20);
    // The records are copied through an iterator pair into the container styleTarget takes.
    const auto target =
        StylePage::styleTarget(lent.target, {lent.history.records.begin(), lent.history.records.end()});
    // Without a current app the line is left out and the page begins with the overrides.
    if (auto app = StylePage::currentApp(target, styleRules)) {
        auto* line = new QWidget;
        auto* cells = row(line, 10);
        cells->addWidget(kit::label(app->label, OrvaneTheme::callout));
        // The lambda copies the bundle ID, because app ends with this block while the picker lives
        // on.
        cells->addWidget(stylePicker(app->style, qs(app->label),
                                     [store, id = app->bundleID](StyleRules::Style style) {
                                         store.send(StyleFeature::SetStyle{id, style});
                                     }));
        cells->addStretch();
        layout->addWidget(line);
    }
    const auto rows = StylePage::overrideRows(styleRules);
    if (rows.empty()) {
        layout->addWidget(kit::label("Every app is on automatic.", OrvaneTheme::callout, secondary()));
    } else {
        auto* list = new RowList;
        for (const auto& entry : rows) {
            auto* line = new QWidget;
            auto* cells = row(line, 8, {16, 11, 16, 11});
            // Looks up a theme icon named like the bundle ID; a theme without one shows a tinted
            // dot, which keeps the text aligned.
            cells->addWidget(icon(entry.bundleID, 18));
            cells->addWidget(kit::label(entry.bundleID, {13}));
            cells->addStretch();
            cells->addWidget(stylePicker(entry.style, qs("Style for " + entry.bundleID),
                                         [store, id = entry.bundleID](StyleRules::Style style) {
                                             store.send(StyleFeature::SetStyle{id, style});
                                         }));
            list->addRow(line);
            // The row data says where a line belongs, unlike the rules page, which works it out
            // from the index.
            if (entry.divider) {
                auto* inset = new QWidget;
                row(inset, 0, {16, 0, 0, 0})->addWidget(new Divider);
                list->addRow(inset);
            }
        }
        layout->addWidget(list);
    }
    auto* legend = new QWidget;
    auto* legendLines = column(legend, 6);
    for (const auto& entry : StylePage::legend()) {
        auto* line = new QWidget;
        auto* cells = row(line, 8);
        auto* title = kit::label(entry.title, {13, FontWeight::medium});
        // A shared width starts the descriptions at the same x, whatever the length of the title.
        title->setFixedWidth(120);
        cells->addWidget(title);
        cells->addWidget(kit::label(entry.description, OrvaneTheme::callout, secondary(), KitText::Mode::wrapped), 1);
        legendLines->addWidget(line);
    }
    layout->addWidget(new InsetPanel(legend, 20));
    layout->addStretch();

    std::optional<SectionHero::Content> hero;
    // Shown until a first override exists.
    if (styleRules.overrides.empty()) {
        SectionHero::Content c;
        c.headline = QStringLiteral("It writes differently depending on where you");
        c.italicTail = QStringLiteral("are.");
        c.subtitle = QStringLiteral("Literal in a terminal, full sentences in email. Orvane decides from the app you "
                                    "are dictating into — override any app that guesses wrong.");
        c.examples = {{QStringLiteral("Terminal"), QStringLiteral("no punctuation, exactly as spoken")},
                      {QStringLiteral("Thunderbird"), QStringLiteral("sentences, capitals, punctuation")}};
        hero = std::move(c);
    }
    return new SectionPage({QStringLiteral("Style"), std::nullopt, std::nullopt, {}}, std::move(hero), content);
}

} // namespace orvane
