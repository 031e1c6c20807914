/*
 * Shows the setup as a step strip, a left column with text and footer, and a stage on the right,
 * and turns clicks into Feature actions for send_. New state comes in through show(), which
 * rebuilds both columns when the page key differs and otherwise only updates the level meter, the
 * key chip and the proof text in place. The pointers to those three belong to the current page:
 * rebuild() nulls them, clears the columns and lets the page builders set them again. The builders
 * read records_ directly, so it has to be stored before a rebuild.
 */
#include "OrvaneCore/UI/Onboarding/OnboardingRoute.hpp"

#include "OrvaneCore/Presentation/OnboardingPresenter.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/KeyChip.hpp"
#include "OrvaneCore/UI/Kit/SegmentedPicker.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Onboarding/GateIllustration.hpp"
#include "OrvaneCore/UI/Onboarding/CheckCard.hpp"
#include "OrvaneCore/UI/Onboarding/LevelMeter.hpp"
#include "OrvaneCore/UI/Onboarding/MockMessage.hpp"
#include "OrvaneCore/UI/Onboarding/PointingCue.hpp"
#include "OrvaneCore/UI/Onboarding/ProofField.hpp"
#include "OrvaneCore/UI/Onboarding/QuietButton.hpp"
#include "OrvaneCore/UI/Onboarding/SamplePreview.hpp"
#include "OrvaneCore/UI/Onboarding/SetupComponents.hpp"
#include "OrvaneCore/UI/Onboarding/ShadowCard.hpp"
#include "OrvaneCore/UI/Onboarding/Surface.hpp"
#include "OrvaneCore/UI/Settings/HotkeyRecorderView.hpp"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

namespace P = OnboardingPresenter;
using Gate = OnboardingGate;
using Feature = OnboardingFeature;
using namespace setup;

namespace {

ColorScheme scheme() { return Appearance::current(); }
QColor accent(double alpha = 1) { return kit::color(OrvaneBrand::accent.withAlpha(alpha)); }
using kit::qs;

// Null children are skipped, so optional parts can be passed unchecked. The result has no parent
// until the caller adds it to a layout.
QWidget* vstack(std::initializer_list<QWidget*> children, int spacing, Qt::Alignment align = {})
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (auto* child : children)
        if (child) layout->addWidget(child, 0, align);
    return w;
}

QWidget* hstack(std::initializer_list<QWidget*> children, int spacing, bool stretchLast = false)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (auto* child : children)
        if (child) layout->addWidget(child, 0, Qt::AlignVCenter);
    // The trailing stretch packs the children at the left. With stretchLast set there is none, and
    // the row has no empty part at its end.
    if (!stretchLast) layout->addStretch(1);
    return w;
}

class Glyph : public QWidget {
public:
    Glyph(double side, double amplitude) : amplitude_(amplitude) { setFixedSize(int(side), int(side)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlyph(p, QRectF(rect()), amplitude_, accent());
    }

private:
    double amplitude_;
};

// Sends its action on a click anywhere inside it, children included.
class ClickTarget : public QWidget {
public:
    // The function must not be empty, since the release handler calls it unchecked.
    explicit ClickTarget(std::function<void()> clicked) : clicked_(std::move(clicked)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The widget that took the press also gets the release when the pointer has moved away, so
        // letting go outside sends nothing, as with a button.
        if (rect().contains(event->position().toPoint())) clicked_();
    }

private:
    std::function<void()> clicked_;
};

// The strip of the seven steps with the progress line along its bottom.
class StepStrip : public QWidget {
public:
    StepStrip() { setFixedHeight(17 + 16 + 17); }
    void setGate(std::optional<Gate> gate, std::size_t span)
    {
        // An empty gate stands for the finished page; span is how many steps one press of Continue
        // covers.
        gate_ = gate;
        span_ = span;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto sc = scheme();
        p.fillRect(rect(), kit::color(P::panel(sc)));
        const auto steps = P::stepStrip(gate_, span_);
        QFont font = kit::font({12, FontWeight::medium});
        // Set before the metrics are made, so the measured widths include the spacing and the row
        // comes out centred.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        QFontMetricsF metrics(font);
        double total = 0;
        // The first pass adds up the widths to find where the centred row starts; the second draws
        // with the same advances. A chevron takes 38 points, with its symbol in their middle at
        // 19.
        for (const auto& step : steps) total += metrics.horizontalAdvance(qs(step.label)) + (step.chevronBefore ? 32 + 6 : 0);
        double x = (width() - total) / 2;
        const double mid = height() / 2.0;
        p.setFont(font);
        for (const auto& step : steps) {
            if (step.chevronBefore) {
                kit::paintSymbol(p, "chevron.right", QPointF(x + 16 + 3, mid), 10, kit::color(P::quaternary(sc)));
                x += 32 + 6;
            }
            const double w = metrics.horizontalAdvance(qs(step.label));
            p.setPen(kit::color(P::color(step.tone, sc)));
            // The 2 points of slack widen only the text's rectangle; x moves on by w alone and so
            // stays in step with the total measured above.
            p.drawText(QRectF(x, 0, w + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, qs(step.label));
            x += w;
        }
        p.fillRect(QRectF(0, height() - 2, width() * P::progress(gate_, span_), 2), accent());
    }

private:
    std::optional<Gate> gate_;
    std::size_t span_ = 1;
};

// The setup's call to action: the kit's solid button a size up.
SolidButton* primaryButton(const QString& title)
{
    auto* button = new SolidButton(title, ButtonSize::large);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The hold-or-tap picker: two segments on a faint track, the card's width at most.
SegmentedPicker* activationPicker(HotkeyActivation selected, std::function<void(HotkeyActivation)> chosen)
{
    auto* picker = new SegmentedPicker(
        {P::holdSegment, P::toggleSegment},
        [chosen = std::move(chosen)](int index) {
            // Segment 0 is hold and 1 is toggle. The setSelected() call below relies on the same
            // order, so both change if the segments move.
            chosen(index == 0 ? HotkeyActivation::hold : HotkeyActivation::toggle);
        },
        nullptr, SegmentedPicker::Style::soft);
    // The card is always wider than the picker, so a fixed size is the 320 it would be given.
    picker->setFixedSize(320, 28);
    picker->setSelected(selected == HotkeyActivation::hold ? 0 : 1);
    return picker;
}

// A first-use choice: its symbol, title and subtitle, highlighted when selected.
class FirstUseRowView : public QAbstractButton {
public:
    explicit FirstUseRowView(P::FirstUseRow row) : row_(std::move(row))
    {
        setCursor(Qt::PointingHandCursor);
        // 56 points: padding 11, title 18, gap 1, subtitle 15, padding 11. paintEvent() repeats
        // these offsets.
        setFixedHeight(11 + 18 + 1 + 15 + 11);
        setMaximumWidth(380);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto sc = scheme();
        const QRectF r(rect());
        p.fillPath(kit::continuousRect(r, 10), row_.selected ? accent(0.1) : kit::color(P::well(sc)));
        if (row_.selected) {
            p.setPen(QPen(accent(0.55), 1.5));
            // The inset of half the 1.5-point pen keeps the stroke inside the widget, and the
            // radius shrinks by the same 0.75, from 10 to 9.25, to run parallel to the fill's
            // edge.
            p.drawPath(kit::continuousRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 9.25));
        }
        const QColor symbolColor = row_.selected ? accent() : kit::color(OrvaneTheme::secondary(sc));
        kit::paintSymbol(p, Feature::icon(row_.use), QPointF(14 + 9, r.center().y()), 13, symbolColor);
        // The text starts at 43: a margin of 14, 18 for the symbol, which is centred at 23, and a
        // gap of 11. The 40 points taken off the width leave room for the checkmark.
        const double x = 14 + 18 + 11;
        p.setFont(kit::font({14, FontWeight::medium}));
        p.setPen(kit::color(OrvaneTheme::primary(sc)));
        p.drawText(QRectF(x, 11, width() - x - 40, 18), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(row_.title));
        p.setFont(kit::font(OrvaneTheme::footnote));
        p.setPen(kit::color(OrvaneTheme::secondary(sc)));
        p.drawText(QRectF(x, 11 + 18 + 1, width() - x - 40, 15), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(row_.subtitle));
        if (row_.selected) kit::paintSymbol(p, "checkmark", QPointF(width() - 14 - 6, r.center().y()), 11, accent());
    }

private:
    // A copy, its selected flag included. A new choice shows only because firstUse is in the page
    // key and a rebuild makes new rows.
    P::FirstUseRow row_;
};

} // namespace

// ---- frame ---------------------------------------------------------------------------------------

OnboardingRoute::OnboardingRoute(Send send, bool animated, QWidget* parent)
    : QWidget(parent), send_(std::move(send)), animated_(animated)
{
    setObjectName("onboardingRoute");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    strip_ = new StepStrip;
    root->addWidget(strip_);
    root->addWidget(new Divider(Qt::Horizontal, [](ColorScheme sc) {
        const Rgba s = OrvaneTheme::secondary(sc);
        return s.withAlpha(s.alpha * 0.35);
    }));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    left_ = new Surface(P::panel);
    left_->setFixedWidth(int(P::leftColumnWidth));
    auto* leftLayout = new QVBoxLayout(left_);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the column's width and there is no horizontal bar, so long text wraps and
    // the page grows downwards only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    pageLayout_ = new QVBoxLayout(page);
    pageLayout_->setContentsMargins(44, 44, 44, 0);
    pageLayout_->setSpacing(22);
    scroll->setWidget(page);
    // The page lies on the column's panel colour, not on the scroll area's own.
    page->setAutoFillBackground(false);
    kit::seeThrough(scroll);
    leftLayout->addWidget(scroll, 1);

    auto* footer = new QWidget;
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(44, 22, 44, 22);
    skip_ = new TextButton(TextButton::Style::link, "Do this later");
    skip_->setPadding(1, 2);
    continue_ = primaryButton("Continue");
    footerLayout->addWidget(skip_);
    footerLayout->addStretch(1);
    footerLayout->addWidget(continue_);
    leftLayout->addWidget(footer);
    QObject::connect(skip_, &QAbstractButton::clicked, this, [this] { send_(Feature::SkipTapped{}); });
    QObject::connect(continue_, &QAbstractButton::clicked, this, [this] {
        // One click finishes all the steps already passed, at least one. The count is copied first
        // because an action that leads back into rebuild() would change continueSteps_ in the
        // middle of the loop.
        for (std::size_t i = 0, n = continueSteps_; i < n; ++i) send_(Feature::FinishTapped{});
    });

    right_ = new Surface(P::stage);
    rightLayout_ = new QVBoxLayout(right_);
    rightLayout_->setContentsMargins(40, 40, 40, 40);
    columns->addWidget(left_);
    columns->addWidget(right_, 1);
    root->addLayout(columns, 1);
}

void OnboardingRoute::showEvent(QShowEvent*)
{
    // A show event comes each time the widget is shown again, but the task belongs to the first
    // one only. The flag is set before sending, so a nested show event cannot send it twice.
    if (taskSent_) return;
    taskSent_ = true;
    send_(Feature::Task{});
}

OnboardingRoute::PageKey OnboardingRoute::pageKey(const Feature::State& s, const Feature::Records& r)
{
    // Holds what the pages are built from; a builder that starts to read another field needs it
    // here, or its page goes stale. The microphone level, the held shortcut and the proof's
    // wording are left out, since show() updates those in place and a rebuild would replace the
    // widgets each time. The proof counts only as present or absent: the first one rebuilds the
    // page, later wording does not.
    return {s.gate(r.permissions), s.mode,         r.permissions,   s.location,
            s.inputDevices,     s.micDeviceUID, r.hotkeyBinding,    s.shortcutFailed,
            s.recordingShortcut, s.proved.has_value(), s.firstUse};
}

void OnboardingRoute::setHasTray(bool hasTray)
{
    if (hasTray == hasTray_) return;
    hasTray_ = hasTray;
    // The tray is not in the page key, so its change rebuilds here. Before the first show() there
    // is no state, and the value simply waits for it.
    if (state_) rebuild(*state_);
}

void OnboardingRoute::show(const Feature::State& state, const Feature::Records& records)
{
    state_ = state;
    records_ = records;
    const auto key = pageKey(state, records);
    if (key != key_) {
        // Set before the rebuild, because micCheck() can send an action while the page is being
        // built; with the old key still in place, a show() called in return would rebuild again
        // from inside.
        key_ = key;
        rebuild(state);
    }
    // Each pointer is either null or a widget of the page now on screen, so only the parts that
    // this page has are updated.
    if (meter_) meter_->setLevel(state.micLevel);
    if (chip_) chip_->setLit(state.shortcutHeld);
    if (proof_) proof_->setText(QString::fromStdString(state.proved.value_or("")));
}

void OnboardingRoute::rebuild(const Feature::State& state)
{
    // These widgets live in the columns cleared next; with the pointers nulled, show() cannot
    // reach one that is gone.
    meter_ = nullptr;
    chip_ = nullptr;
    proof_ = nullptr;
    settingsForm::clear(pageLayout_);
    settingsForm::clear(rightLayout_);

    const auto gate = state.gate(records_.permissions);
    // Leaving the microphone check rearms the flag, so a return to it sends MicCheckTask again. A
    // rebuild within that page, such as after another device is picked, does not.
    if (gate != Gate::micCheck) metering_ = false;
    const auto passed = P::passedChecks(state, records_);
    // With three passed checks, Continue sends FinishTapped three times and the strip spans three
    // steps; with none it is a single step.
    continueSteps_ = std::max<std::size_t>(passed.size(), 1);
    // The cast holds because the constructor puts a StepStrip here.
    static_cast<StepStrip*>(strip_)->setGate(gate, continueSteps_);
    const auto footer = P::footer(state, records_);
    skip_->setText(qs(footer.skipLabel));
    skip_->updateGeometry();
    continue_->setText(qs(footer.continueLabel));
    continue_->setEnabled(footer.continueEnabled);
    continue_->updateGeometry();

    // Passed checks take over the page: their own title and detail on the left and passedCard() on
    // the right, in place of the gate's content.
    if (!passed.empty()) {
        pageLayout_->addWidget(kit::label(P::passedTitle, {34, FontWeight::regular, FontDesign::serif},
                                          OrvaneTheme::primary, KitText::Mode::wrapped));
        pageLayout_->addWidget(
            kit::label(P::passedDetail, OrvaneTheme::body, OrvaneTheme::secondary, KitText::Mode::wrapped));
    } else {
        if (gate) {
            pageLayout_->addWidget(kit::label(OnboardingGates::title(*gate),
                                              {34, FontWeight::regular, FontDesign::serif}, OrvaneTheme::primary,
                                              KitText::Mode::wrapped));
            pageLayout_->addWidget(kit::label(OnboardingGates::detail(*gate), OrvaneTheme::body,
                                              OrvaneTheme::secondary, KitText::Mode::wrapped));
        }
        if (auto* content = leftContent(state)) pageLayout_->addWidget(content);
    }
    pageLayout_->addStretch(1);

    // Equal stretches above and below centre the part vertically. Without a part, as for a
    // permission already granted, the stage stays empty.
    rightLayout_->addStretch(1);
    if (auto* part = passed.empty() ? rightContent(state) : passedCard(state))
        rightLayout_->addWidget(part, 0, Qt::AlignHCenter);
    rightLayout_->addStretch(1);
    // setHasTray() rebuilds without the updates in show(), so a new meter needs its level here.
    // The chip and the proof field get their values when they are built.
    if (meter_) meter_->setLevel(state.micLevel);
}

QWidget* OnboardingRoute::leftContent(const Feature::State& state)
{
    const auto gate = state.gate(records_.permissions);
    if (!gate) return finishedLeft(state);
    if (P::isPermissionGate(*gate)) return permissionLeft(state, *gate);
    if (*gate == Gate::proveIt) return proveLeft();
    // The remaining gates keep their controls on the stage, so the left column has only the title
    // and detail that rebuild() added.
    return nullptr;
}

QWidget* OnboardingRoute::rightContent(const Feature::State& state)
{
    const auto gate = state.gate(records_.permissions);
    if (!gate) {
        // On the finished page a chosen first use brings its sample; until then the mock window
        // stays.
        if (state.firstUse) return new SamplePreview(*state.firstUse);
        return mockWindow(state);
    }
    switch (*gate) {
    case Gate::location:
    case Gate::microphone:
    case Gate::speech:
    case Gate::accessibility: return permissionRight(state, *gate);
    case Gate::micCheck: return micCheck(state);
    case Gate::shortcutCheck: return keyCheck(state);
    case Gate::proveIt: return mockWindow(state);
    }
    return nullptr;
}

// ---- permission pages ------------------------------------------------------------------------------

namespace {

Feature::Action actionOf(P::PageAction action, std::optional<PermissionAdvisory::SettingsPane> pane)
{
    switch (action) {
    case P::PageAction::revealApplications: return Feature::RevealApplicationsTapped{};
    case P::PageAction::requestCapture: return Feature::RequestCaptureTapped{};
    case P::PageAction::openSettingsPane:
        // The pane counts for this action only; a page that names none opens the microphone's.
        return Feature::OpenSettingsPaneTapped{pane.value_or(PermissionAdvisory::SettingsPane::microphone)};
    case P::PageAction::requestAccessibility: return Feature::RequestAccessibilityTapped{};
    }
    return Feature::RequestCaptureTapped{};
}

} // namespace

QWidget* OnboardingRoute::permissionLeft(const Feature::State& state, Gate gate)
{
    const auto page = P::permissionPage(state, records_, gate);
    // A done title means there is nothing left to ask for, so the page has no button.
    // permissionRight() tests the same field and returns no picture, which keeps the two columns
    // in agreement.
    if (page.doneTitle) {
        auto* done = hstack({new kit::SymbolView("checkmark.circle.fill", 16, [](ColorScheme) { return OrvaneBrand::accent; },
                                                  kit::SymbolWeight::regular, 20),
                             kit::label(*page.doneTitle, OrvaneTheme::cardHeading,
                                        [](ColorScheme) { return OrvaneBrand::accent; }, KitText::Mode::oneLine)},
                            8);
        return vstack(
            {done, kit::label(P::nothingToDo, OrvaneTheme::callout, OrvaneTheme::secondary, KitText::Mode::wrapped)},
            12);
    }
    QWidget* button = nullptr;
    if (page.buttonTitle) {
        auto* b = primaryButton(QString::fromStdString(*page.buttonTitle));
        // The action is fixed when the button is made. A change of permissions changes the page
        // key, and the rebuild makes a button with the action that fits then.
        QObject::connect(b, &QAbstractButton::clicked, this,
                         [this, action = actionOf(page.buttonAction, page.pane)] { send_(action); });
        button = b;
    }
    // Starts empty because vstack() gives all its children one alignment: here the button keeps
    // its own width at the left, while the note fills the column and wraps.
    auto* column = vstack({}, 12);
    if (button) column->layout()->addWidget(button);
    if (button) static_cast<QVBoxLayout*>(column->layout())->setAlignment(button, Qt::AlignLeft);
    if (page.note)
        column->layout()->addWidget(
            kit::label(*page.note, OrvaneTheme::callout, OrvaneTheme::secondary, KitText::Mode::wrapped));
    return column;
}

QWidget* OnboardingRoute::permissionRight(const Feature::State& state, Gate gate)
{
    const auto page = P::permissionPage(state, records_, gate);
    if (page.doneTitle) return nullptr;
    // Caption and picture act as one button. Its action is the page's pictureAction, which is
    // separate from the buttonAction on the left.
    auto* target = new ClickTarget([this, action = actionOf(page.pictureAction, page.pane)] { send_(action); });
    auto* layout = new QVBoxLayout(target);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(13);
    QFont caption = kit::font({11, FontWeight::semibold});
    auto* label = kit::label(page.caption, {11, FontWeight::semibold}, P::tertiary, KitText::Mode::oneLine);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    auto* picture = new GateIllustration(gate, animated_, state.location);
    // GateIllustration has no minimum size of its own, so a low window could squeeze it; its card
    // keeps the hint's height and would lose its top and bottom.
    picture->setMinimumSize(picture->sizeHint().boundedTo(QSize(420, 1000)));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    return target;
}

// ---- the checks ------------------------------------------------------------------------------------

QWidget* OnboardingRoute::micCheck(const Feature::State& state)
{
    const auto check = P::micCheck(state);
    QWidget* picker = nullptr;
    if (!check.options.empty()) {
        auto* combo = new QComboBox;
        combo->setMaximumWidth(220);
        for (const auto& option : check.options) combo->addItem(QString::fromStdString(option.title));
        // -1 leaves the box without a current item when no listed device is selected.
        combo->setCurrentIndex(check.selected ? int(*check.selected) : -1);
        // The activated signal comes from the user's choice, not from setCurrentIndex(), so
        // building the page sends nothing. The lambda keeps its own copy of the check, which
        // matches an index to the very list that filled this box.
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, check](int index) {
            if (index < 0 || index >= int(check.options.size())) return;
            send_(Feature::MicDeviceSelected{check.options[std::size_t(index)].uid});
        });
        picker = combo;
    }
    meter_ = new LevelMeter;
    auto* yes = primaryButton("Yes");
    QObject::connect(yes, &QAbstractButton::clicked, this, [this] { send_(Feature::MicConfirmed{}); });
    auto* card = new CheckCard(qs(check.question), std::nullopt, picker, meter_, yes);
    // The shadow's margin is added on both sides so that the visible card itself gets the 420
    // points.
    card->setMinimumWidth(420 + 2 * ShadowCard::shadowMargin);
    // The meter comes on screen with this page; leaving the page stops it (the reducer's rule).
    if (!metering_) {
        // Set before sending, so a rebuild that the action sets off finds the flag and does not
        // send it again.
        metering_ = true;
        send_(Feature::MicCheckTask{});
    }
    return card;
}

QWidget* OnboardingRoute::keyCheck(const Feature::State& state)
{
    const auto check = P::keyCheck(state, records_);
    auto* edit = new QuietButton("Edit shortcut", "pencil");
    QObject::connect(edit, &QAbstractButton::clicked, this, [this] { send_(Feature::EditShortcutTapped{}); });

    auto* subject = new QWidget;
    auto* column = new QVBoxLayout(subject);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // A choice here only sends an action. The binding is part of the page key, so the picker, chip
    // and recorder are built afresh once the records carry the new one.
    column->addWidget(activationPicker(records_.hotkeyBinding.activation,
                                       [this](HotkeyActivation a) { send_(Feature::ActivationChanged{a}); }),
                      0, Qt::AlignHCenter);
    auto* instruction =
        kit::label(check.instruction, OrvaneTheme::caption, OrvaneTheme::secondary, KitText::Mode::wrapped);
    column->addWidget(instruction);
    // Built with its current state, then kept up to date by show() through setLit(), without a
    // rebuild.
    chip_ = new KeyChip(QString::fromStdString(check.chipLabel), 30, check.lit);
    column->addWidget(chip_, 0, Qt::AlignHCenter);
    // Whether the shortcut is being recorded is part of the page key, so the recorder comes and
    // goes with a rebuild. It reads the binding as it was when the page was built.
    if (check.showsRecorder)
        // The recorder writes nothing itself: an accepted key goes to the setup as its new binding.
        column->addWidget(new HotkeyRecorderView([binding = records_.hotkeyBinding] { return binding; },
                                                 [this](HotkeyBinding b) { send_(Feature::ShortcutRecorded{b}); },
                                                 /*startsRecording*/ true));

    auto* no = new QuietButton("No");
    QObject::connect(no, &QAbstractButton::clicked, this, [this] { send_(Feature::ShortcutDenied{}); });
    auto* yes = primaryButton("Yes");
    QObject::connect(yes, &QAbstractButton::clicked, this, [this] { send_(Feature::ShortcutConfirmed{}); });
    auto* buttons = hstack({no, yes}, 10, true);
    std::optional<QString> note;
    if (check.note) note = QString::fromStdString(*check.note);
    auto* card = new CheckCard(qs(check.question), note, edit, subject, buttons);
    card->setMinimumWidth(420 + 2 * ShadowCard::shadowMargin);
    return card;
}

// ---- first dictation and the finished page ---------------------------------------------------------

QWidget* OnboardingRoute::proveLeft()
{
    // Not stored in chip_, so show() never lights it: here the chip only names the key to use.
    auto* chip = new KeyChip(QString::fromStdString(records_.hotkeyBinding.displayName()), 20, false);
    return hstack(
        {chip, kit::label(P::proveInstruction, OrvaneTheme::body, OrvaneTheme::primary, KitText::Mode::oneLine)}, 11);
}

namespace {

// The mock window's frame, drawn as this desktop draws its own: the title in the middle of the bar and a
// round close button at its right.
class TitleBar : public QWidget {
public:
    TitleBar() { setFixedHeight(11 + 14 + 11); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto sc = scheme();
        paintCardTop(p, QRectF(rect()), kit::color(P::well(sc)));
        QFont font = kit::font({11, FontWeight::medium});
        QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(P::mockWindowTitle);
        // Glyph, gap and title are centred as one group: in a bar of 380 with a title of 61 the
        // group is 80 wide and starts at 150.
        const double x = (width() - (13 + 6 + textWidth)) / 2;
        paintGlyph(p, QRectF(x, height() / 2.0 - 6.5, 13, 13), 0.8, accent());
        p.setFont(font);
        p.setPen(kit::color(OrvaneTheme::primary(sc)));
        p.drawText(QRectF(x + 13 + 6, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   P::mockWindowTitle);
        // The button is 18 points across and ends 14 points from the right edge. It is only
        // painted, as the bar handles no mouse events.
        const QPointF centre(width() - 14 - 9, height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::color(OrvaneTheme::secondary(sc).withAlpha(0.16)));
        p.drawEllipse(centre, 9, 9);
        p.setPen(QPen(kit::color(OrvaneTheme::secondary(sc)), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre + QPointF(-3, -3), centre + QPointF(3, 3));
        p.drawLine(centre + QPointF(-3, 3), centre + QPointF(3, -3));
    }
};

} // namespace

QWidget* OnboardingRoute::mockWindow(const Feature::State& state)
{
    // Serves two pages: the first dictation and, until a first use is chosen, the finished one.
    auto* card = new ShadowCard(OrvaneTheme::cardRadius, 0.1, 22, 8);
    card->setMinimumWidth(380 + 2 * ShadowCard::shadowMargin);
    auto* layout = card->contentLayout();
    layout->addWidget(new TitleBar);

    // The first two entries are read by index without a check, so the conversation must have at
    // least two.
    const auto conversation = P::mockConversation();
    auto* chat = new QWidget;
    auto* chatLayout = new QVBoxLayout(chat);
    chatLayout->setContentsMargins(16, 16, 16, 10);
    chatLayout->setSpacing(10);
    chatLayout->addWidget(new MockMessage(QString::fromStdString(conversation[0].name),
                                          QString::fromStdString(conversation[0].text), QColor(175, 82, 222)));
    chatLayout->addWidget(new MockMessage(QString::fromStdString(conversation[1].name),
                                          QString::fromStdString(conversation[1].text), QColor(255, 149, 0)));
    layout->addWidget(chat);

    const auto area = P::proofArea(state.proved);
    auto* proofBox = new QWidget;
    auto* proofLayout = new QVBoxLayout(proofBox);
    proofLayout->setContentsMargins(16, 16, 16, 16);
    proofLayout->setSpacing(9);
    proof_ = new ProofField;
    // Filled here so that a rebuild keeps the proof already given; later wording reaches the field
    // through show().
    proof_->setText(QString::fromStdString(area.text));
    proofLayout->addWidget(proof_);
    // Cue and success line are settled once per build. That is enough because the first proof
    // changes the page key and brings a new build.
    if (area.showsCue) {
        auto* cue = new PointingCue(P::proofCue, animated_);
        proofLayout->addWidget(cue, 0, Qt::AlignLeft);
    }
    layout->addWidget(proofBox);
    if (area.showsSuccess) {
        auto* success = hstack({new kit::SymbolView("checkmark.circle.fill", 13, [](ColorScheme) { return successGreen; },
                                                     kit::SymbolWeight::regular, 17),
                                kit::label(P::proofSuccess, OrvaneTheme::callout,
                                           [](ColorScheme) { return successGreen; },
                                           KitText::Mode::oneLine)},
                               6);
        auto* wrap = new QWidget;
        auto* wrapLayout = new QVBoxLayout(wrap);
        // No margin at the top, since the proof box above already ends with 16 points of its own.
        wrapLayout->setContentsMargins(16, 0, 16, 16);
        wrapLayout->addWidget(success);
        layout->addWidget(wrap);
    }
    return card;
}

QWidget* OnboardingRoute::finishedLeft(const Feature::State& state)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    // rebuild() adds a title only when there is a gate, so the finished page brings its own.
    layout->addWidget(kit::label(P::finishedTitle, {34, FontWeight::regular, FontDesign::serif}, OrvaneTheme::primary,
                                 KitText::Mode::wrapped));
    auto* note = new QWidget;
    auto* noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(0, 2, 0, 2);
    noteLayout->setSpacing(9);
    noteLayout->addWidget(new Glyph(15, 0.82), 0, Qt::AlignTop);
    noteLayout->addWidget(
        kit::label(P::finishedNote(hasTray_), OrvaneTheme::callout, OrvaneTheme::secondary, KitText::Mode::wrapped),
        1);
    layout->addWidget(note);
    layout->addWidget(
        kit::label(P::finishedQuestion, OrvaneTheme::body, OrvaneTheme::secondary, KitText::Mode::wrapped));
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 4, 0, 0);
    rowsLayout->setSpacing(8);
    for (const auto& row : P::firstUseRows(state.firstUse)) {
        auto* view = new FirstUseRowView(row);
        // The use is copied into the lambda because row refers to a list that is gone after the
        // loop. The click marks nothing itself: the highlight follows when the new state comes
        // back through show().
        QObject::connect(view, &QAbstractButton::clicked, this,
                         [this, use = row.use] { send_(Feature::FirstUseSelected{use}); });
        rowsLayout->addWidget(view);
    }
    layout->addWidget(rows);
    return column;
}

QWidget* OnboardingRoute::passedCard(const Feature::State& state)
{
    auto* card = new ShadowCard(OrvaneTheme::cardRadius, 0.1, 22, 8);
    card->setMinimumWidth(380 + 2 * ShadowCard::shadowMargin);
    // Both width limits include the shadow's margin twice, so they bound the visible card; longer
    // text wraps inside it.
    card->setMaximumWidth(int(P::maxCardWidth) + 2 * ShadowCard::shadowMargin);
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    // The same list that rebuild() counted for continueSteps_, so the card has one line for each
    // step that Continue will finish.
    for (const auto& check : P::passedChecks(state, records_)) {
        auto* line = new QWidget;
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(10);
        cells->addWidget(new kit::SymbolView("checkmark.circle.fill", 15, [](ColorScheme) { return OrvaneBrand::accent; },
                                             kit::SymbolWeight::regular, 19),
                         0, Qt::AlignTop);
        auto* text = vstack({kit::label(check.title, {13, FontWeight::semibold}, OrvaneTheme::primary,
                                        KitText::Mode::wrapped),
                             kit::label(check.detail, OrvaneTheme::caption, OrvaneTheme::secondary,
                                        KitText::Mode::wrapped)},
                            2);
        cells->addWidget(text, 1);
        // The line is a bare container without text of its own, so it is given the check's title
        // as its name for screen readers.
        line->setAccessibleName(QString::fromStdString(check.title));
        layout->addWidget(line);
    }
    card->contentLayout()->addWidget(rows);
    return card;
}

} // namespace orvane
