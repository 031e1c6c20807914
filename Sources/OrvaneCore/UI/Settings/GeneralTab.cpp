/*
 * Builds the general tab from top to bottom: startup, sound, insertion, privacy, permissions and
 * the identity block. Toggles are bound to settings fields and registered in values, so they can
 * follow later changes in place. Privacy and permission rows are fixed when built and need a
 * rebuild to change. Buttons send actions and leave the outcome to the store.
 */
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Settings/SettingsTabKit.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvane {

using namespace settingsTabs;

namespace {

// Adds rows to a section the caller has made and places in the layout itself; insertionRows works
// the same way.
void soundRows(Section* section, const SettingsStore& store, Values& values)
{
    section->addRow(toggle(store, values, "Play sound cues", [](OrvaneSettings& r) -> bool& { return r.playSoundCues; }));
    section->addRow(caption("A quiet sound when dictation starts and stops."));
}

void insertionRows(Section* section, const SettingsStore& store, Values& values)
{
    section->addRow(toggle(store, values, "Append a trailing space",
                           [](OrvaneSettings& r) -> bool& { return r.appendTrailingSpace; }));
    section->addRow(caption("Adds a space after each dictation, so they run together."));
}

// Adds one to three sections: steps that need action if there are any, then the permission list in
// every case, then a note if the presentation asks for it. It takes no values, so a changed grant
// shows only once the tab is rebuilt.
void permissions(QVBoxLayout* layout, const SettingsStore& store)
{
    const auto presentation = PermissionsPresentation::make(store.reads().permissions);
    if (!presentation.actionNeeded.empty()) {
        auto* section = new Section("Action needed");
        for (const auto& entry : presentation.actionNeeded) {
            // Copied out because the button's handler runs long after the presentation and its
            // entries are gone.
            const auto step = entry.step;
            const bool request = entry.requestsCapture;
            // A blocked step shows no button (stack leaves out the missing one).
            section->addRow(stack({symbolText("exclamationmark.triangle.fill", qs(step.title), fixed(orange),
                                              OrvaneTheme::callout),
                                   caption(qs(step.detail)),
                                   entry.hasButton ? button(qs(step.actionTitle), [store, step, request] {
                                       // A step either asks for capture directly or opens the
                                       // settings pane it names; requestsCapture decides which.
                                       if (request)
                                           store.send(SF::RequestCaptureTapped{});
                                       else
                                           store.send(SF::OpenSettingsPaneTapped{step.pane});
                                   })
                                                   : nullptr}));
        }
        // Comes after the loop, so the section offers one support link however many steps it
        // lists.
        section->addRow(link(QString("Still stuck? Email ") + OrvaneBrand::supportAddress,
                             QUrl(qs(OrvaneBrand::supportMailURL())), "envelope"));
        layout->addWidget(section);
    }
    auto* section = new Section("Permissions");
    for (const auto& row : presentation.rows) {
        // The explicit ColorRole gives both branches of the choice one common type; the bare theme
        // function would not match what fixed() returns.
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
        // A granted row has no button. An ungranted one sends the capture request or, for any
        // other kind of grant, the accessibility request, so a new kind added to Row::Grant would
        // land in the accessibility branch unless handled here.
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
    // Stands in an untitled section of its own, after the list it explains.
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
    // A local copy lets the builder and the button handlers hold the store itself instead of this
    // view.
    auto store = store_;
    // Sections appear in the order they are added, so moving a block here moves it on the page.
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
        // Headline and detail both follow from whether text is sent for cleanup, so they are
        // chosen together and cannot contradict each other.
        const auto privacy = PrivacyTexts::make(store.state().sendsTextForCleanup());
        auto* privacySection = new Section("Privacy");
        auto* privacyRow = new QWidget;
        auto* h = new QHBoxLayout(privacyRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        // Held at the top to stay level with the headline when the detail below it wraps.
        h->addWidget(lockIcon(), 0, Qt::AlignTop);
        h->addWidget(stack({kit::label(qs(privacy.headline), OrvaneTheme::body, OrvaneTheme::primary, wrapped),
                            caption(qs(privacy.detail))}),
                     1);
        privacySection->addRow(privacyRow);
        layout->addWidget(privacySection);
        // permissions() adds its own sections to the layout, so this call's place fixes theirs:
        // after privacy and before the identity block.
        permissions(layout, store);
        identity(layout);
    });
}

} // namespace orvane
