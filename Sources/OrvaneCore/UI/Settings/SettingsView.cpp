/*
 * Builds the settings tabs as Qt widgets and keeps them in step with the stores. A tab copies its
 * store into a build closure, and LiveContent runs that closure to lay the sections out from the
 * store's current state. Controls that can change in place leave a closure in `values`; text and
 * rows that leave none change only when the tab is built again. User input goes back as a message
 * to the store, either an action or a whole edited settings record, and the state observer then
 * decides whether to do nothing, refresh values or rebuild. History rebuilds on each state it is
 * told of, and About follows no store.
 */
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/HalvickMark.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvane {

namespace {

using namespace settingsForm;
using SF = SettingsFeature;

using kit::qs;
constexpr auto wrapped = KitText::Mode::wrapped;
constexpr auto oneLine = KitText::Mode::oneLine;

// A content laid out from the stores' states. The controls that can show a new value where they stand
// (switches, the pickers' choices, progress) register how in `values`; the rest is built again.
class LiveContent : public QWidget {
public:
    using Values = std::vector<std::function<void()>>;
    using Build = std::function<void(QVBoxLayout*, Values&)>;

    // Runs the first build at once, so whatever the build closure captures must be ready before
    // the widget is made. A tab subscribes after this, when there is already content to refresh.
    explicit LiveContent(Build build) : build_(std::move(build))
    {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(18);
        rebuild();
    }
    // Keeps the subscription for as long as the widget lives. The observers passed in hold this
    // widget as a raw pointer, so the subscription has to be owned here and not somewhere that
    // outlives it.
    void follow(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }
    // Lays the content out again from nothing. Scroll or focus state held by the old controls is
    // not carried over, which is why a change that fits the existing controls goes through
    // showValues instead.
    void rebuild()
    {
        // The closures hold raw pointers to the controls of the previous build, so they are
        // dropped before the layout is cleared. Left in place, the next showValues would call into
        // controls that are gone.
        values_.clear();
        clear(layout_);
        build_(layout_, values_);
        // Takes the spare height below the last section, so a short tab stays at the top instead
        // of spreading its sections out.
        layout_->addStretch(1);
    }
    // Runs the registered closures in the order the build added them. A closure must not cause a
    // rebuild, directly or by sending to the store, because rebuild empties `values_` while this
    // loop is still walking it. That is why the closures block their control's signals when they
    // set a value.
    void showValues()
    {
        for (const auto& show : values_)
            show();
    }

private:
    Build build_;
    QVBoxLayout* layout_;
    Values values_;
    // Declared last, so it is destroyed first, while the closures and the layout pointer that an
    // observer's callback would use still exist.
    std::vector<Subscription> subscriptions_;
};

using Values = LiveContent::Values;

// Looks the client up once and hands back a function that holds it. A client that has no size
// lookup gives nullopt, which the caller must treat as an unknown size and not as zero bytes.
ProPagePresentation::PackBytes packBytes()
{
    const auto files = dependency<ProModelFilesClient>();
    return [files](DictationLanguage language) -> std::optional<std::int64_t> {
        if (!files.languageDownloadBytes)
            return std::nullopt;
        return files.languageDownloadBytes(language);
    };
}

// A tab over the settings store: a download's progress and a switch flipped elsewhere are shown in place,
// so the control the user is on keeps its focus; only a change of rows builds the tab again.
LiveContent* live(const SettingsStore& store, SettingsTabRefresh::Tab tab, LiveContent::Build build)
{
    // The content is built from the store before the observer is added, and `shown` then starts
    // from the store's state at that moment. The first change is therefore compared with what the
    // tab displays.
    auto* content = new LiveContent(std::move(build));
    content->follow(store.observeState([content, tab, shown = store.state()](const SF::State& next) mutable {
        // Pack sizes matter to the intelligence tab alone; the other tabs pass an empty function,
        // so decide must not call it for them.
        const auto bytes = tab == SettingsTabRefresh::Tab::intelligence ? packBytes() : nullptr;
        // Both showValues and rebuild read the store again instead of using `next`, so the store
        // must already hold the new state when it calls its observers.
        switch (SettingsTabRefresh::decide(tab, shown, next, bytes)) {
        case SettingsTabRefresh::Kind::none: break;
        case SettingsTabRefresh::Kind::update: content->showValues(); break;
        case SettingsTabRefresh::Kind::rebuild: content->rebuild(); break;
        }
        // Moves on even when nothing was redrawn, so the next decision compares two neighbouring
        // states and not a state from several changes ago.
        shown = next;
    }));
    return content;
}

// Writes one member of the record through the settings binding.
template <class Edit>
void edit(const SettingsStore& store, Edit change)
{
    // Copies the whole record, changes the copy and sends it all back. Members the edit does not
    // touch go out with the values read here, so the copy must be taken at the moment of the
    // change and not kept from when the control was built.
    OrvaneSettings settings = store.state().settings;
    change(settings);
    store.send(SF::setSettings(std::move(settings)));
}

// A switch over one member of the record.
using Member = bool& (*)(OrvaneSettings&);
// `member` returns a reference into the record it is given, so one function pointer serves for
// both reading and writing. It must refer to a member of that record and not to a temporary.
QCheckBox* toggle(const SettingsStore& store, Values& values, const QString& title, Member member)
{
    // The accessor needs a record it may modify, so reading goes through a local copy. The bool is
    // returned by value, before that copy goes away.
    const auto read = [store, member] {
        OrvaneSettings settings = store.state().settings;
        return member(settings);
    };
    auto* box = new QCheckBox(title);
    // Set before the signal is connected, so showing the starting value does not send it back to
    // the store as an edit.
    box->setChecked(read());
    QObject::connect(box, &QCheckBox::toggled, box,
                     [store, member](bool on) { edit(store, [&](OrvaneSettings& r) { member(r) = on; }); });
    values.push_back([box, read] {
        // `toggled` also fires when code changes the box. Without the blocker, a refresh from the
        // store would send the same setting straight back to it.
        const QSignalBlocker quiet(box);
        box->setChecked(read());
    });
    return box;
}

// The button is the context object of its own connection, so the callback is disconnected when the
// button is destroyed. `clicked` must hold a callable, since it is called without a check.
QPushButton* button(const QString& title, std::function<void()> clicked, bool prominent = false)
{
    auto* b = new QPushButton(title);
    if (prominent)
        kit::markProminent(b);
    QObject::connect(b, &QPushButton::clicked, b, [clicked = std::move(clicked)] { clicked(); });
    // Keeps the button at its natural size; with a growing policy a layout could stretch it across
    // the row.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// A picker that takes the room its row leaves and no more, so a long device name never squeezes the
// label beside it.
QComboBox* picker()
{
    auto* combo = new QComboBox;
    // The size hint comes from the minimum length of 22 characters and not from the longest item,
    // so adding a long name does not widen the row. The expanding policy then lets the box grow
    // into free space, up to 340 pixels.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(22);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->setMaximumWidth(340);
    return combo;
}

// A symbol the kit draws, level with the first line of the text beside it.
kit::SymbolView* symbolOf(std::string_view name, FontSpec font, KitText::ColorRole color)
{
    const int line = QFontMetrics(kit::font(font)).height();
    // The last argument is the text's line height, but at least the point size plus 4. A size of
    // 15 gives at least 19, so a font with a low line height still leaves the symbol some room.
    return new kit::SymbolView(std::string(name), font.size, std::move(color), kit::SymbolWeight::light,
                               std::max(line, static_cast<int>(font.size) + 4));
}

QWidget* symbolText(std::string_view symbol, const QString& value, KitText::ColorRole color,
                    FontSpec font = OrvaneTheme::caption)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The colour is copied here and moved only on the next line. Swapping the two statements would
    // hand the symbol a moved-from colour. Top alignment keeps the symbol at the first line when
    // the text wraps.
    layout->addWidget(symbolOf(symbol, font, color), 0, Qt::AlignTop);
    layout->addWidget(new KitText(value, font, std::move(color), wrapped), 1);
    return row;
}

// A link: accent text that opens an address, with a symbol before it when given one.
QWidget* link(const QString& title, const QUrl& target, std::string_view symbol = {})
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    if (!symbol.empty())
        layout->addWidget(symbolOf(symbol, OrvaneTheme::callout, pages::accent()), 0, Qt::AlignVCenter);
    auto* text = new TextButton(TextButton::Style::link, title);
    text->setPadding(0, 3);
    // The address is captured by value, because the click comes long after the caller's QUrl may
    // be gone.
    QObject::connect(text, &QAbstractButton::clicked, text, [target] { QDesktopServices::openUrl(target); });
    layout->addWidget(text, 0, Qt::AlignVCenter);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

// A learned term on a capsule; a term longer than its column is shortened in the middle.
class Chip : public QWidget {
public:
    explicit Chip(QString term) : term_(std::move(term))
    {
        // The minimum keeps a column readable when the grid is narrow. The widget may grow with
        // its column, but the capsule painted inside it follows the term's width.
        setMinimumWidth(84);
        setFixedHeight(22);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read on each paint and not stored, so a repaint after a change of appearance picks up
        // the new colours.
        const auto scheme = Appearance::current();
        const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QFont small = font;
        small.setPointSizeF(10);
        painter.setFont(small);
        const QFontMetricsF metrics(small);
        // The 14 is the 7 pixels of padding on both sides. In a widget 84 wide, a term measuring
        // 60 gets a capsule of 74, while a term measuring 120 is held to 84.
        const double width = std::min<double>(this->width(), metrics.horizontalAdvance(term_) + 14);
        const QRectF box(0, 0, width, height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::color(OrvaneTheme::secondary(scheme).withAlpha(0.18)));
        painter.drawPath(kit::capsule(box));
        painter.setPen(kit::color(OrvaneTheme::primary(scheme)));
        // The room for text is the capsule without its padding. The 60-pixel term has 74 - 14 = 60
        // and is drawn whole; the 120-pixel term has 84 - 14 = 70 and loses its middle, so its
        // start and end stay legible.
        painter.drawText(box.adjusted(7, 0, -7, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(term_, Qt::ElideMiddle, box.width() - 14));
    }

private:
    QString term_;
};

// The icon is aligned to the top, so it stays beside the first line when the caption wraps over
// several.
QWidget* lockedText(const QString& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(lockIcon(), 0, Qt::AlignTop);
    layout->addWidget(caption(value), 1);
    return row;
}

// Maps 0 to 1 onto the bar's 0 to 1000 and cuts off the rest: 0.25 gives 250 and 0.9996 gives 999.
// QProgressBar ignores a value outside its range, so a fraction of 1.2 would leave the bar where
// it was.
void showFraction(QProgressBar* bar, double fraction) { bar->setValue(static_cast<int>(fraction * 1000)); }

QProgressBar* progress(double fraction, int width = 0)
{
    auto* bar = new QProgressBar;
    // The range must be set before the value. Under Qt's default range of 0 to 100, a first value
    // of 250 would be ignored and the bar would start out empty.
    bar->setRange(0, 1000);
    showFraction(bar, fraction);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // A width of 0 leaves the bar's width to its layout; a positive one fixes it, as the language
    // rows do to line their bars up.
    if (width > 0)
        bar->setFixedWidth(width);
    return bar;
}

void soundRows(Section* section, const SettingsStore& store, Values& values)
{
    // The written return type is needed. Without it the lambda would return a plain bool and would
    // not convert to the Member function pointer, and there would be no reference to write
    // through.
    section->addRow(toggle(store, values, "Play sound cues", [](OrvaneSettings& r) -> bool& { return r.playSoundCues; }));
    section->addRow(caption("A quiet sound when dictation starts and stops."));
}

// Takes the tab's `values` so that its switch is refreshed along with the others; the caller adds
// the section to the layout.
void insertionRows(Section* section, const SettingsStore& store, Values& values)
{
    section->addRow(toggle(store, values, "Append a trailing space",
                           [](OrvaneSettings& r) -> bool& { return r.appendTrailingSpace; }));
    section->addRow(caption("Adds a space after each dictation, so they run together."));
}

// Takes no store and registers nothing, because what it shows does not depend on any state. That
// lets both the General and the About tab use it.
void identity(QVBoxLayout* layout)
{
    auto* section = new Section("");
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    // QIcon may return a pixmap smaller than the one asked for, or an empty one when there is no
    // icon. The fixed size keeps the text beside it in the same place either way.
    icon->setFixedSize(48, 48);
    h->addWidget(icon);
    auto* maker = new QWidget;
    auto* m = new QHBoxLayout(maker);
    m->setContentsMargins(0, 1, 0, 0);
    m->setSpacing(5);
    auto* mark = new HalvickMark;
    mark->setFixedSize(13, 13);
    m->addWidget(mark);
    m->addWidget(new KitText(QString("from ") + OrvaneBrand::companyName, OrvaneTheme::caption, OrvaneTheme::secondary));
    m->addStretch(1);
    h->addWidget(stack({kit::label(OrvaneBrand::appName, OrvaneTheme::cardHeading, OrvaneTheme::primary, oneLine),
                        caption(qs(OrvaneBrand::versionText())), maker},
                       2),
                 1);
    section->addRow(row);
    const QUrl site(OrvaneBrand::websiteURL);
    // The link is titled with the host alone but opens the full address. An address without a host
    // would leave the link with no text to click, so a fixed title stands in.
    const QString host = site.host().isEmpty() ? QString("zudavezovav.ai") : site.host();
    section->addRow(labelled(kit::label("Website", OrvaneTheme::body, OrvaneTheme::primary, wrapped), link(host, site)));
    section->addRow(labelled(kit::label("Support", OrvaneTheme::body, OrvaneTheme::primary, wrapped),
                             link(OrvaneBrand::supportAddress, QUrl(qs(OrvaneBrand::supportMailURL())))));
    layout->addWidget(section);
}

// Adds up to three sections: the steps that need action, if there are any, then a row for each
// permission, then the Accessibility note if it applies. It takes no `values`, so a permission
// that changes is shown only once the tab is built again.
void permissions(QVBoxLayout* layout, const SettingsStore& store)
{
    const auto presentation = PermissionsPresentation::make(store.state().permissions);
    if (!presentation.actionNeeded.empty()) {
        auto* section = new Section("Action needed");
        for (const auto& entry : presentation.actionNeeded) {
            // The step and the flag are copied out of the entry, because the click handler runs
            // after the local presentation has been destroyed.
            const auto step = entry.step;
            const bool request = entry.requestsCapture;
            // A blocked step shows no button (stack leaves out the missing one).
            section->addRow(stack({symbolText("exclamationmark.triangle.fill", qs(step.title), fixed(orange),
                                              OrvaneTheme::callout),
                                   caption(qs(step.detail)),
                                   entry.hasButton ? button(qs(step.actionTitle), [store, step, request] {
                                       // The same button either asks for capture access or opens
                                       // the settings pane for the step; the presentation decides
                                       // which, and also whether there is a button at all.
                                       if (request)
                                           store.send(SF::RequestCaptureTapped{});
                                       else
                                           store.send(SF::OpenSettingsPaneTapped{step.pane});
                                   })
                                                   : nullptr}));
        }
        section->addRow(link(QString("Still stuck? Email ") + OrvaneBrand::supportAddress,
                             QUrl(qs(OrvaneBrand::supportMailURL())), "envelope"));
        layout->addWidget(section);
    }
    auto* section = new Section("Permissions");
    for (const auto& row : presentation.rows) {
        // The cast gives both branches of the condition one type, since the theme's secondary
        // colour is a function of the scheme and not yet a colour role.
        auto* icon = symbolOf(row.granted ? "checkmark.circle.fill" : "circle.dashed", OrvaneTheme::body,
                              row.granted ? fixed(green) : KitText::ColorRole(OrvaneTheme::secondary));
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        h->addWidget(icon);
        h->addWidget(stack({kit::label(qs(row.title), OrvaneTheme::body, OrvaneTheme::primary, oneLine),
                            caption(qs(row.subtitle))},
                           2),
                     1);
        // A granted permission keeps its row and gets no button, so the list has the same rows
        // before and after granting.
        if (!row.granted) {
            const bool capture = row.grant == PermissionsPresentation::Row::Grant::capture;
            h->addWidget(button("Grant\u2026", [store, capture] {
                if (capture)
                    store.send(SF::RequestCaptureTapped{});
                else
                    store.send(SF::RequestAccessibilityTapped{});
            }));
        }
        section->addRow(line);
    }
    layout->addWidget(section);
    if (presentation.showsAccessibilityNote) {
        auto* note = new Section("");
        note->addRow(caption("Without Accessibility, Orvane still captures and cleans your speech \u2014 but it can only "
                             "copy the result for you to paste with Ctrl+V, and dictation starts from the tray menu "
                             "instead of a hotkey."));
        layout->addWidget(note);
    }
    // No "Refresh": the sheet reads the permissions again while it shows (RootSheets).
}

} // namespace

QWidget* SettingsView::generalTab() const
{
    // The closure holds its own copy of the store and not `this`, so later rebuilds do not depend
    // on the SettingsView object.
    auto store = store_;
    return live(store, SettingsTabRefresh::Tab::general, [store](QVBoxLayout* layout, Values& values) {
        auto* start = new Section("");
        start->addRow(toggle(store, values, "Launch Orvane at login",
                             [](OrvaneSettings& r) -> bool& { return r.launchAtLogin; }));
        start->addRow(toggle(store, values, "Show the floating dictate button",
                             [](OrvaneSettings& r) -> bool& { return r.showDictateButton; }));
        start->addRow(caption("A small button you can click to dictate, so the key is never the only way in. Drag it "
                              "anywhere; it stays out of the way of whatever is in front."));
        start->addRow(button("Run setup again", [store] { store.send(SF::ReplayOnboardingTapped{}); }));
        start->addRow(caption("Step through the first-run setup from the beginning, including the parts already done."));
        layout->addWidget(start);
        auto* sound = new Section("Sound");
        soundRows(sound, store, values);
        layout->addWidget(sound);
        auto* insertion = new Section("Insertion");
        insertionRows(insertion, store, values);
        layout->addWidget(insertion);
        // Worked out once per build and not registered in `values`, so a change in whether text is
        // sent for cleanup needs a rebuild to alter this wording.
        const auto privacy = PrivacyTexts::make(store.state().sendsTextForCleanup());
        auto* privacySection = new Section("Privacy");
        auto* privacyRow = new QWidget;
        auto* h = new QHBoxLayout(privacyRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        h->addWidget(lockIcon(), 0, Qt::AlignTop);
        h->addWidget(stack({kit::label(qs(privacy.headline), OrvaneTheme::body, OrvaneTheme::primary, wrapped),
                            caption(qs(privacy.detail))}),
                     1);
        privacySection->addRow(privacyRow);
        layout->addWidget(privacySection);
        permissions(layout, store);
        identity(layout);
    });
}

QWidget* SettingsView::dictationTab() const
{
    auto store = store_;
    return live(store, SettingsTabRefresh::Tab::dictation, [store](QVBoxLayout* layout, Values& values) {
        const auto& state = store.state();
        auto* press = new Section("Press to talk");
        press->addRow(labelled(kit::label("Hotkey", OrvaneTheme::body, OrvaneTheme::primary, wrapped),
                               kit::label(qs(state.settings.hotkeyBinding.displayName()), {12, FontWeight::medium},
                                          OrvaneTheme::primary, oneLine)));
        press->addRow(caption("Change it on the Dictation page."));
        layout->addWidget(press);

        auto* mic = new Section("Microphone");
        const auto picker = MicrophonePicker::make(state.settings.micDeviceUID, state.inputDevices);
        // Qualified because the local `picker` on the line above hides the function of the same
        // name.
        auto* combo = orvane::picker();
        for (const auto& row : picker.rows)
            combo->addItem(qs(row.label));
        // Finds the row whose uid equals the selection. With three rows and a match on the third,
        // the index is 2; with no match it stays 0, so the first row is chosen. The rows are
        // copied into the closure, since the presentation ends with the build.
        const auto select = [combo, rows = picker.rows](const std::optional<std::string>& selection) {
            int selected = 0;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].uid == selection)
                    selected = static_cast<int>(i);
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(selected);
        };
        select(picker.selection);
        // Takes only the selection from the fresh presentation and looks it up in the rows of this
        // build. Devices that came or went since are not added to the list here; that takes a
        // rebuild.
        values.push_back([store, select] {
            const auto& now = store.state();
            select(MicrophonePicker::make(now.settings.micDeviceUID, now.inputDevices).selection);
        });
        // `activated` fires for the user's choice and not for setCurrentIndex, so a refresh cannot
        // write a setting. The index fits the captured rows because the items were added from them
        // in the same order.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [store, rows = picker.rows](int index) {
            const auto uid = rows[static_cast<std::size_t>(index)].uid;
            edit(store, [uid](OrvaneSettings& r) { r.micDeviceUID = uid; });
        });
        mic->addRow(labelled(kit::label("Input", OrvaneTheme::body, OrvaneTheme::primary, wrapped), combo));
        if (picker.showsMissingWarning)
            mic->addRow(caption("That mic isn't connected \u2014 using the default for now.", fixed(orange)));
        mic->addRow(caption("If your laptop is closed or docked, pick the mic you actually use."));
        layout->addWidget(mic);
    });
}

QWidget* SettingsView::dictionaryTab() const
{
    auto store = store_;
    return live(store, SettingsTabRefresh::Tab::dictionary, [store](QVBoxLayout* layout, Values& values) {
        const auto& state = store.state();
        auto* screen = new Section("Words on your screen");
        screen->addRow(toggle(store, values, "Use what's on screen to hear unfamiliar words correctly",
                              [](OrvaneSettings& r) -> bool& { return r.readScreenContext; }));
        screen->addRow(caption("Dictation struggles with words it hasn't seen before \u2014 names, projects, products, "
                               "branches, files \u2014 and no dictionary can hold them all. When this is on, Orvane uses "
                               "the words visible in the app you're dictating into, so it recognises what you're "
                               "actually working on."));
        screen->addRow(lockedText("It never leaves this computer. The words are used for that one dictation and "
                                  "discarded \u2014 never saved, never sent, never used to train anything. Password "
                                  "fields are always skipped."));
        layout->addWidget(screen);

        const auto words = LearnedWordsPresentation::make(state.learnedTermsSample, state.learnedTermsCount);
        auto* learned = new Section("Learned words");
        learned->addRow(caption("Orvane quietly learns the technical terms you dictate, so it hears them right next time."));
        // The chips come first; the line for an empty list is considered only when there are none.
        // The line about further terms belongs to the chips and is left out without them.
        if (!words.chips.empty()) {
            auto* cloud = new QWidget;
            auto* grid = new QGridLayout(cloud);
            grid->setContentsMargins(0, 2, 0, 2);
            grid->setSpacing(6);
            const int columns = 4;
            for (std::size_t i = 0; i < words.chips.size(); ++i) {
                auto* capsule = new Chip(qs(words.chips[i]));
                // Fills the grid row by row, four to a row: chip 5, counted from 0, lands in row 5
                // / 4 = 1 and column 5 % 4 = 1.
                grid->addWidget(capsule, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
            }
            learned->addRow(cloud);
            if (words.moreLine)
                learned->addRow(caption(qs(*words.moreLine)));
        } else if (words.emptyLine) {
            learned->addRow(caption(qs(*words.emptyLine)));
        }
        learned->addRow(button("Learn from my setup", [store] { store.send(SF::LearnFromSetupTapped{}); }));
        learned->addRow(caption(qs(PrivacyTexts::make(state.sendsTextForCleanup()).learnFromSetup)));
        if (words.showsClear) {
            auto* clearButton = button("Clear learned terms", [store] { store.send(SF::ClearLearnedTermsTapped{}); });
            kit::markDestructive(clearButton);
            learned->addRow(clearButton);
        }
        layout->addWidget(learned);
    });
}

QWidget* SettingsView::historyTab() const
{
    auto history = history_;
    auto* content = new LiveContent([history](QVBoxLayout* layout, Values&) {
        const auto& records = history.state().records;
        auto* section = new Section("Recent dictations");
        if (records.empty()) {
            section->addRow(caption(qs(HistoryPresentation::emptyText())));
        } else {
            std::size_t shown = 0;
            for (const auto& record : records) {
                // The counter is compared before it grows, so exactly `shownLimit` records are
                // laid out. With a limit of 3, the counter reads 0, 1 and 2 for the rows shown and
                // stops the loop at the fourth record.
                if (shown++ == HistoryPresentation::shownLimit)
                    break;
                auto* row = new QWidget;
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 2, 0, 2);
                auto* body = kit::label(qs(record.text), OrvaneTheme::callout, OrvaneTheme::primary, wrapped);
                // Caps a long dictation at three lines plus 2 pixels: a line spacing of 16 gives
                // 50. Text beyond that is cut off in the row.
                body->setMaximumHeight(QFontMetrics(kit::font(OrvaneTheme::callout)).lineSpacing() * 3 + 2);
                h->addWidget(stack({body, caption(qs(HistoryPresentation::metaLine(record)))}, 2), 1);
                auto* copy = pages::symbolButton("doc.on.doc", QStringLiteral("Copy this dictation"), 14);
                QObject::connect(copy, &QAbstractButton::clicked, copy,
                                 [history, id = record.id] { history.send(HistoryFeature::CopyTapped{id}); });
                h->addWidget(copy, 0, Qt::AlignTop);
                section->addRow(row);
            }
            auto* clearButton = button("Clear history", [history] { history.send(HistoryFeature::ClearTapped{}); });
            kit::markDestructive(clearButton);
            section->addRow(clearButton);
        }
        layout->addWidget(section);
    });
    // There is no comparison of states here as in `live`; rebuilding is the only way this tab is
    // updated, and its build leaves `values` unused.
    content->follow(history.observeState([content](const HistoryFeature::State&) { content->rebuild(); }));
    return content;
}

QWidget* SettingsView::aboutTab() const
{
    // Without a call to follow, the content is built once in the constructor and then stays as it
    // is.
    return new LiveContent([](QVBoxLayout* layout, Values&) { identity(layout); });
}

QWidget* SettingsView::intelligenceTab() const
{
    auto store = store_;
    return live(store, SettingsTabRefresh::Tab::intelligence, [store](QVBoxLayout* layout, Values& values) {
        const auto& state = store.state();
        const auto bytes = packBytes();
        const auto page = ProPagePresentation::make(state, bytes);
        // The controls that show a value of the page take it from one page made afresh per update.
        auto shows = std::make_shared<std::vector<std::function<void(const ProPagePresentation&)>>>();
        values.push_back([store, bytes, shows] {
            const auto now = ProPagePresentation::make(store.state(), bytes);
            for (const auto& show : *shows)
                show(now);
        });
        using C = ProPagePresentation::Controls;

        auto* engine = new Section("");
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(10);
        h->addWidget(symbolOf(page.engine.pro ? "sparkles" : "gearshape", {15}, fixed(OrvaneBrand::accent)), 0, Qt::AlignTop);
        h->addWidget(stack({kit::label(qs(page.engine.title), {13, FontWeight::medium}, OrvaneTheme::primary, oneLine),
                            caption(qs(page.engine.detail))},
                           2),
                     1);
        engine->addRow(row);
        layout->addWidget(engine);

        auto* pro = new Section("Pro voice model");
        pro->addRow(kit::label(qs(page.headline), OrvaneTheme::callout, OrvaneTheme::primary, wrapped));
        if (page.versionLabel)
            pro->addRow(caption(qs(*page.versionLabel)));
        if (!page.facts.empty()) {
            auto* facts = new QWidget;
            auto* grid = new QGridLayout(facts);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setHorizontalSpacing(10);
            grid->setVerticalSpacing(6);
            int r = 0;
            for (const auto& [symbol, fact] : page.facts) {
                grid->addWidget(symbolOf(symbol, OrvaneTheme::callout, OrvaneTheme::secondary), r, 0,
                                Qt::AlignCenter);
                grid->addWidget(kit::label(qs(fact), OrvaneTheme::callout, OrvaneTheme::primary, oneLine), r, 1,
                                Qt::AlignLeft);
                ++r;
            }
            grid->setColumnMinimumWidth(0, 18);
            grid->setColumnStretch(1, 1);
            pro->addRow(facts);
        }
        if (!page.privacyLine.empty())
            pro->addRow(caption(qs(page.privacyLine)));
        if (page.compatibilityText)
            pro->addRow(page.compatibilityIsWarning
                            ? symbolText("xmark.octagon.fill", qs(*page.compatibilityText), fixed(orange))
                            : symbolText("info.circle", qs(*page.compatibilityText), OrvaneTheme::secondary));
        // Which controls exist is fixed at build time. The closures registered below change values
        // inside the current case and cannot move the section to another, so going from
        // downloading to verifying takes a rebuild.
        switch (page.controls) {
        case C::download: {
            auto* download = button("Download Pro model", [store] { store.send(SF::DownloadProModelTapped{}); }, true);
            download->setEnabled(page.downloadEnabled);
            pro->addRow(download);
            if (page.downloadNote)
                pro->addRow(caption(qs(*page.downloadNote)));
            break;
        }
        case C::downloading: {
            auto* cancel = button("Cancel", [store] { store.send(SF::CancelProModelTapped{}); });
            auto* bar = progress(page.fraction);
            auto* line = caption(qs(page.progressLine), OrvaneTheme::primary);
            auto* detail = caption(qs(page.progressDetail));
            // Download progress arrives often, so the bar and both lines are updated in place. A
            // rebuild at each step would replace the Cancel button while the user is reaching for
            // it.
            shows->push_back([bar, line, detail](const ProPagePresentation& now) {
                showFraction(bar, now.fraction);
                line->setText(qs(now.progressLine));
                detail->setText(qs(now.progressDetail));
            });
            pro->addRow(stack({bar, labelled(stack({line, detail}, 1), cancel),
                               caption("You can keep using Orvane while this downloads \u2014 the built-in model handles "
                                       "dictation until the Pro model is ready.")},
                              6));
            break;
        }
        case C::verifying: pro->addRow(caption("Verifying\u2026")); break;
        case C::preparing:
            pro->addRow(stack({caption("Getting the model ready\u2026", OrvaneTheme::primary),
                               caption("Loading it for its first use. This takes up to a minute, and only happens once.")},
                              6));
            break;
        case C::installed:
            // This switch goes into `values` and not `shows`, as it reads its setting from the
            // store itself. The accessor reaches into a nested record, which works because the
            // reference still points inside the copy that `edit` sends.
            pro->addRow(toggle(store, values, "Use Pro Dazav",
                               [](OrvaneSettings& s) -> bool& { return s.voice.proVoiceModel; }));
            pro->addRow(caption("Off falls back to the built-in engine. The models stay on disk, so turning it back on "
                                "is instant."));
            if (page.update) {
                auto* text = symbolText(page.update->offersUpdate ? "arrow.down.circle" : "info.circle",
                                        qs(page.update->label), OrvaneTheme::secondary);
                // Without an offer there is just the text. With one, the text is paired with a
                // button that sends the same action as the first download.
                auto* update = !page.update->offersUpdate
                    ? text
                    : labelled(text, button("Update", [store] { store.send(SF::DownloadProModelTapped{}); }));
                // Set on the outermost widget, whichever of the two was made, so the spoken
                // description covers the row as a whole.
                update->setAccessibleName(qs(page.update->accessibilityLabel));
                pro->addRow(update);
            }
            break;
        case C::failed:
            pro->addRow(symbolText("exclamationmark.triangle.fill", qs(page.failure), fixed(orange)));
            pro->addRow(button("Try again", [store] { store.send(SF::DownloadProModelTapped{}); }));
            break;
        case C::none: break;
        }
        layout->addWidget(pro);

        auto* language = new Section("Language");
        auto* combo = picker();
        for (const auto choice : page.pickerChoices)
            combo->addItem(qs(std::string(displayName(choice))));
        const auto select = [combo, choices = page.pickerChoices](DictationLanguage selection) {
            const auto found = std::find(choices.begin(), choices.end(), selection);
            const QSignalBlocker quiet(combo);
            // A language that is not among the choices gives -1, which leaves the box without a
            // current item. The microphone picker falls back to its first row instead; here that
            // would name a language that is not in use.
            combo->setCurrentIndex(found == choices.end() ? -1 : static_cast<int>(found - choices.begin()));
        };
        select(page.pickerSelection);
        shows->push_back([select](const ProPagePresentation& now) { select(now.pickerSelection); });
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [store, choices = page.pickerChoices](int i) {
            // The setting stores the locale identifier and not the position, so it does not depend
            // on the order of the choices. The index is valid because the items were added from
            // this same list.
            const auto locale = std::string(localeIdentifier(choices[static_cast<std::size_t>(i)]));
            edit(store, [locale](OrvaneSettings& s) { s.sttLocaleIdentifier = locale; });
        });
        language->addRow(labelled(kit::label("Dictate in", OrvaneTheme::body, OrvaneTheme::primary, wrapped), combo));
        language->addRow(caption(qs(page.languageNote)));
        using K = ProPagePresentation::LanguageRow::Kind;
        for (const auto& entry : page.languages) {
            // Filled in by the case for the row's kind. A new kind needs its own case, or
            // `labelled` is handed a null widget.
            QWidget* trailing = nullptr;
            const auto languageValue = entry.language;
            switch (entry.kind) {
            case K::failed: {
                auto* failed = new QWidget;
                auto* fh = new QHBoxLayout(failed);
                fh->setContentsMargins(0, 0, 0, 0);
                fh->setSpacing(6);
                // The message takes the stretch and is shortened when space runs out, so a long
                // failure text does not push the Retry button out of the row.
                fh->addWidget(new KitText(qs(entry.text), OrvaneTheme::caption, fixed(orange), KitText::Mode::elided),
                              1);
                fh->addWidget(button("Retry", [store, languageValue] { store.send(SF::InstallLanguage{languageValue}); }));
                trailing = failed;
                break;
            }
            case K::progress: {
                auto* bar = progress(entry.fraction, 110);
                // Finds its row by language and not by position, so the bar keeps following the
                // right download if the list changes order. If the language is no longer listed,
                // the bar keeps its last value.
                shows->push_back([bar, languageValue](const ProPagePresentation& now) {
                    for (const auto& row : now.languages)
                        if (row.language == languageValue)
                            showFraction(bar, row.fraction);
                });
                trailing = bar;
                break;
            }
            case K::installed: trailing = symbolText("checkmark.circle.fill", "Installed", fixed(green)); break;
            case K::unavailable:
                trailing = new KitText(qs(entry.text), OrvaneTheme::caption, OrvaneTheme::secondary);
                break;
            case K::install:
                // The button takes its title from the presentation and sends the same action as
                // Retry, so a first install and a repeated one take the same path through the
                // store.
                trailing = button(
                    qs(entry.text), [store, languageValue] { store.send(SF::InstallLanguage{languageValue}); }, true);
                break;
            }
            language->addRow(
                labelled(kit::label(qs(entry.name), OrvaneTheme::body, OrvaneTheme::primary, oneLine), trailing));
        }
        layout->addWidget(language);
    });
}

} // namespace orvane
