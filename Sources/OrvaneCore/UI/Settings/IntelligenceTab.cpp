/*
 * Builds the settings tab that shows the engine in use, the downloadable voice model and the
 * dictation languages. intelligenceTab() computes one page value from the store's state, and the
 * section builders turn it into rows. Controls that can change where they stand add an updater to
 * a shared list; a single entry in the tab's values computes a fresh page and runs that list over
 * it. Clicks and choices go to the store as actions or edits, and their effect comes back through
 * an update or a rebuild. The updaters hold plain widget pointers, so they have to go whenever the
 * widgets do.
 */
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Settings/SettingsTabKit.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvane {

using namespace settingsTabs;

namespace {

using C = ProPagePresentation::Controls;
// The controls that show a value of the page take it from one page made afresh per update.
using Shows = std::vector<std::function<void(const ProPagePresentation&)>>;

// Registers no updater, so a change of engine shows only when the tab is built again.
QWidget* engineSection(const ProPagePresentation& page)
{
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
    return engine;
}

QWidget* factsGrid(const ProPagePresentation& page)
{
    auto* facts = new QWidget;
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Counts grid rows by hand, because the symbol and the text of one fact must land on the same
    // row in columns 0 and 1.
    int r = 0;
    for (const auto& [symbol, fact] : page.facts) {
        grid->addWidget(symbolOf(symbol, OrvaneTheme::callout, OrvaneTheme::secondary), r, 0, Qt::AlignCenter);
        grid->addWidget(kit::label(qs(fact), OrvaneTheme::callout, OrvaneTheme::primary, oneLine), r, 1, Qt::AlignLeft);
        ++r;
    }
    // The symbol column is at least 18 wide, so the texts start at one edge even beside narrow
    // symbols; the stretch on column 1 gives the spare width to the texts.
    grid->setColumnMinimumWidth(0, 18);
    grid->setColumnStretch(1, 1);
    return facts;
}

// The rows under the model's description: what the user can do with the model in its present state.
void proControls(Section* pro, const ProPagePresentation& page, const SettingsStore& store, Values& values,
                 Shows& shows)
{
    // The case is picked once per build. The updater in the downloading case changes values inside
    // its rows but cannot swap them for another case's rows, so a change of state needs a rebuild.
    switch (page.controls) {
    case C::download: {
        // The store handle is captured by value: the click comes long after this function and its
        // reference parameter are gone.
        auto* download = button("Download Pro model", [store] { store.send(SF::DownloadProModelTapped{}); }, true);
        // The note below is added on its own condition, not on this one, so a disabled button can
        // stand with or without an explanation.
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
        // Only the bar and the two texts change during a download, so only they are captured. The
        // updater must read from now and not from page, which belongs to the build and no longer
        // exists when the updater runs.
        shows.push_back([bar, line, detail](const ProPagePresentation& now) {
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
        // The accessor returns a reference, so toggle() can use the one function both to read the
        // setting and to write it.
        pro->addRow(toggle(store, values, "Use Pro Dazav",
                           [](OrvaneSettings& s) -> bool& { return s.voice.proVoiceModel; }));
        pro->addRow(caption("Off falls back to the built-in engine. The models stay on disk, so turning it back on "
                            "is instant."));
        if (page.update) {
            // An update on offer and a mere remark share this row; the flag picks the symbol here
            // and decides below whether a button joins the text.
            auto* text = symbolText(page.update->offersUpdate ? "arrow.down.circle" : "info.circle",
                                    qs(page.update->label), OrvaneTheme::secondary);
            // Update sends the same action as the first download and as Try again, so one path in
            // the store serves all three.
            auto* update = !page.update->offersUpdate
                ? text
                : labelled(text, button("Update", [store] { store.send(SF::DownloadProModelTapped{}); }));
            // Set on whichever widget was chosen above, the bare text or the row with the button,
            // so the name covers the whole line.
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
}

// Parts with nothing to say add no row at all, as an empty widget would still take the section's
// row spacing. Which parts are present is settled here at build time.
QWidget* proSection(const ProPagePresentation& page, const SettingsStore& store, Values& values, Shows& shows)
{
    auto* pro = new Section("Pro voice model");
    pro->addRow(kit::label(qs(page.headline), OrvaneTheme::callout, OrvaneTheme::primary, wrapped));
    if (page.versionLabel)
        pro->addRow(caption(qs(*page.versionLabel)));
    if (!page.facts.empty())
        pro->addRow(factsGrid(page));
    if (!page.privacyLine.empty())
        pro->addRow(caption(qs(page.privacyLine)));
    if (page.compatibilityText)
        pro->addRow(page.compatibilityIsWarning
                        ? symbolText("xmark.octagon.fill", qs(*page.compatibilityText), fixed(orange))
                        : symbolText("info.circle", qs(*page.compatibilityText), OrvaneTheme::secondary));
    proControls(pro, page, store, values, shows);
    return pro;
}

// What a language's row shows at its end: its install button, progress, failure or state.
QWidget* languageTrailing(const ProPagePresentation::LanguageRow& entry, const SettingsStore& store, Shows& shows)
{
    using K = ProPagePresentation::LanguageRow::Kind;
    // Copied out because entry refers into the page of this build, while the buttons and the
    // updater below run after that page is gone.
    const auto languageValue = entry.language;
    switch (entry.kind) {
    case K::failed: {
        auto* failed = new QWidget;
        auto* fh = new QHBoxLayout(failed);
        fh->setContentsMargins(0, 0, 0, 0);
        fh->setSpacing(6);
        // The elided text takes the stretch, so a long failure message is shortened and leaves
        // Retry its room.
        fh->addWidget(new KitText(qs(entry.text), OrvaneTheme::caption, fixed(orange), KitText::Mode::elided), 1);
        fh->addWidget(button("Retry", [store, languageValue] { store.send(SF::InstallLanguage{languageValue}); }));
        return failed;
    }
    case K::progress: {
        auto* bar = progress(entry.fraction, 110);
        // Finds its row by language, not by position, so a changed order in the new page cannot
        // put another language's progress on this bar. If the language is missing from the new
        // page, the bar keeps its last value.
        shows.push_back([bar, languageValue](const ProPagePresentation& now) {
            for (const auto& row : now.languages)
                if (row.language == languageValue)
                    showFraction(bar, row.fraction);
        });
        return bar;
    }
    case K::installed: return symbolText("checkmark.circle.fill", "Installed", fixed(green));
    case K::unavailable: return new KitText(qs(entry.text), OrvaneTheme::caption, OrvaneTheme::secondary);
    case K::install:
        return button(qs(entry.text), [store, languageValue] { store.send(SF::InstallLanguage{languageValue}); }, true);
    }
    // labelled() accepts a null trailing widget and then lays out the name alone.
    return nullptr;
}

QWidget* languageSection(const ProPagePresentation& page, const SettingsStore& store, Shows& shows)
{
    auto* language = new Section("Language");
    auto* combo = picker();
    for (const auto choice : page.pickerChoices)
        combo->addItem(qs(std::string(displayName(choice))));
    // Shows a selection by its place in the choices, which is also its item index because the
    // items were added in that order: the second choice gives 1. A selection that is not among the
    // choices gives -1, which leaves the combo with nothing chosen. Signals are blocked because
    // this only mirrors the store.
    const auto select = [combo, choices = page.pickerChoices](DictationLanguage selection) {
        const auto found = std::find(choices.begin(), choices.end(), selection);
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(found == choices.end() ? -1 : static_cast<int>(found - choices.begin()));
    };
    select(page.pickerSelection);
    shows.push_back([select](const ProPagePresentation& now) { select(now.pickerSelection); });
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so showing
    // a stored value never writes it back. The index is looked up in a copy of the same choices
    // that filled the combo.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [store, choices = page.pickerChoices](int i) {
        const auto locale = std::string(localeIdentifier(choices[static_cast<std::size_t>(i)]));
        edit(store, [locale](OrvaneSettings& s) { s.sttLocaleIdentifier = locale; });
    });
    language->addRow(labelled(kit::label("Dictate in", OrvaneTheme::body, OrvaneTheme::primary, wrapped), combo));
    language->addRow(caption(qs(page.languageNote)));
    for (const auto& entry : page.languages)
        language->addRow(labelled(kit::label(qs(entry.name), OrvaneTheme::body, OrvaneTheme::primary, oneLine),
                                  languageTrailing(entry, store, shows)));
    return language;
}

} // namespace

// Hands live() a function that it keeps and calls again for each rebuild. The store is copied to a
// local first, so that function captures the store handle and not this view.
QWidget* SettingsView::intelligenceTab() const
{
    auto store = store_;
    return live(store, SettingsTabRefresh::Tab::intelligence, [store](QVBoxLayout* layout, Values& values) {
        // The size lookup is fetched once per build and captured by the updater, so the first page
        // and the later ones of this build are computed with the same one.
        const auto bytes = packBytes();
        const auto page = ProPagePresentation::make(store.state(), bytes);
        // Shared because the updater is registered while the list is still empty and the sections
        // fill it afterwards; a copy would stay empty. The registered entry keeps the list alive
        // after this function returns.
        auto shows = std::make_shared<Shows>();
        values.push_back([store, bytes, shows] {
            // One page serves all the updaters of a pass, so the controls agree with each other
            // and the page is not computed once per control.
            const auto now = ProPagePresentation::make(store.state(), bytes);
            for (const auto& show : *shows)
                show(now);
        });
        layout->addWidget(engineSection(page));
        layout->addWidget(proSection(page, store, values, *shows));
        layout->addWidget(languageSection(page, store, *shows));
    });
}

} // namespace orvane
