/*
 * Builds the dictation tab: the current hotkey as plain text, and a microphone picker that writes
 * the chosen device to the settings. Rows are made from the state at build time; later the
 * function put in values selects the matching row again from newer state, while edit() carries the
 * user's choice back.
 */
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include "OrvaneCore/UI/Settings/SettingsTabKit.hpp"

#include <QComboBox>
#include <QVBoxLayout>

namespace orvane {

using namespace settingsTabs;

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
        auto* combo = settingsTabs::picker();
        for (const auto& row : picker.rows)
            combo->addItem(qs(row.label));
        // An empty selection matches a row without a uid, and a uid found in no row falls back to
        // row 0. The blocker keeps setCurrentIndex from announcing a change the user did not make.
        const auto select = [combo, rows = picker.rows](const std::optional<std::string>& selection) {
            int selected = 0;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].uid == selection)
                    selected = static_cast<int>(i);
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(selected);
        };
        select(picker.selection);
        // Only the selection is worked out anew. The rows stay those captured at build time,
        // because the combo's indexes refer to them.
        values.push_back([store, select] {
            const auto& now = store.state();
            select(MicrophonePicker::make(now.settings.micDeviceUID, now.inputDevices).selection);
        });
        // activated fires on a user's choice and not on setCurrentIndex, so a refresh never writes
        // back. Items were added in row order, so index 2 means rows[2].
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

} // namespace orvane
