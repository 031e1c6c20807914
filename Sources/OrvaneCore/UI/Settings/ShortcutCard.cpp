/*
 * Draws the shortcut card and turns each choice on it into a settings write. The controls hold no
 * settings of their own: a handler sends a changed copy to the store, the subscription sees the
 * new settings, and `rebuild()` clears the layout and builds the controls again from the store's
 * state. The one choice kept outside the store is `customChosen_`, set while the custom entry is
 * picked but no key has been recorded yet.
 */
#include "OrvaneCore/UI/Settings/ShortcutCard.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

using namespace settingsForm;

namespace {

// Sends the whole settings value with only the binding replaced. The copy is taken from the store
// at the time of the call, so other settings changed since the card was built are kept.
void writeBinding(const SettingsChildStore& store, HotkeyBinding binding)
{
    OrvaneSettings settings = store.state().settings;
    settings.hotkeyBinding = binding;
    store.send(SettingsFeature::setSettings(std::move(settings)));
}

} // namespace

ShortcutCard::ShortcutCard(SettingsChildStore store, QWidget* parent) : QWidget(parent), store_(std::move(store))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(18, 18, 18, 18);
    layout_->setSpacing(12);
    // The layout must exist before this point, because `rebuild()` clears it first.
    subscription_ = store_.observe(&SettingsFeature::State::settings, [this](const OrvaneSettings&) { rebuild(); });
    rebuild();
}

void ShortcutCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillContinuousRect(painter, rect(), 12, kit::color(surface(Appearance::current())));
}

void ShortcutCard::rebuild()
{
    // Read before the layout is cleared, while `recorder_` still points to the recorder on show.
    const bool wasRecording = recorder_ && recorder_->isRecording();
    clear(layout_);
    // The preset branch below makes no recorder, so without this reset `recorder()` would go on
    // returning the previous one.
    recorder_ = nullptr;
    const auto settings = store_.state().settings;
    const auto card = ShortcutCardPresentation::make(settings.hotkeyBinding, customChosen_);
    layout_->addWidget(kit::label("The key", OrvaneTheme::sectionTitle, OrvaneTheme::primary, KitText::Mode::oneLine));

    auto* picker = new QComboBox;
    picker->setAccessibleName("Hotkey");
    picker->setMaximumWidth(320);
    // Stays -1 when no preset matches the card's preset ID, and the picker then falls back to the
    // custom entry.
    int selected = -1;
    const auto& presets = HotkeyPresets::all();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        picker->addItem(QString::fromStdString(presets[i].name));
        if (card.presetID == presets[i].id())
            selected = static_cast<int>(i);
    }
    // The separator takes up an index too: with three presets at 0 to 2 it sits at 3 and the
    // custom entry at 4, so the custom index is read from the count after both are added.
    picker->insertSeparator(picker->count());
    picker->addItem("Custom\u2026");
    const int customIndex = picker->count() - 1;
    picker->setCurrentIndex(selected >= 0 ? selected : customIndex);
    // `activated` fires on a user's choice only, so the `setCurrentIndex` call above writes
    // nothing.
    QObject::connect(picker, qOverload<int>(&QComboBox::activated), this, [this, customIndex](int index) {
        if (index == customIndex) {
            // The recorder is how a custom key is chosen: show it, listening.
            customChosen_ = true;
            // Nothing is written to the store here, so no settings change would redraw the card;
            // the direct call brings up the recorder that is then started.
            rebuild();
            if (recorder_)
                recorder_->startRecording();
            return;
        }
        // Reset before the write, so that a rebuild caused by the new settings no longer sees a
        // pending custom choice. The preset's whole binding is stored, its activation included.
        customChosen_ = false;
        const auto& all = HotkeyPresets::all();
        if (index >= 0 && static_cast<std::size_t>(index) < all.size())
            writeBinding(store_, all[static_cast<std::size_t>(index)].binding);
        else
            rebuild();
    });
    layout_->addWidget(picker, 0, Qt::AlignLeft);

    if (card.presetDetail) {
        layout_->addWidget(caption(QString::fromStdString(*card.presetDetail)));
    } else {
        recorder_ = new HotkeyRecorderView([store = store_] { return store.state().settings.hotkeyBinding; },
                                           [this](HotkeyBinding binding) {
                                               // The recorded key is about to be stored, so from
                                               // here the stored binding alone decides what the
                                               // card shows.
                                               customChosen_ = false;
                                               writeBinding(store_, binding);
                                           },
                                           false);
        layout_->addWidget(recorder_);
        layout_->addWidget(caption(ShortcutCardPresentation::recorderHelp()));
    }

    layout_->addWidget(padded(new Divider(Qt::Horizontal, [](ColorScheme s) { return OrvaneTheme::cardStroke(s).withAlpha(0.15); }), 0,
                              2, 0, 2));

    layout_->addWidget(
        kit::label("How it starts", OrvaneTheme::callout, OrvaneTheme::secondary, KitText::Mode::oneLine));
    auto* hold = new QRadioButton("Hold to talk");
    auto* toggle = new QRadioButton("Press to start and stop");
    auto* group = new QButtonGroup(this);
    group->addButton(hold);
    group->addButton(toggle);
    (settings.hotkeyBinding.isHold() ? hold : toggle)->setChecked(true);
    // `clicked` ignores the `setChecked` call above and fires for the pressed button only, where
    // `toggled` would also fire for the one being switched off.
    QObject::connect(hold, &QRadioButton::clicked, this, [this] {
        // Starts from the stored binding, so the key stays and only the activation changes.
        auto binding = store_.state().settings.hotkeyBinding;
        binding.activation = HotkeyActivation::hold;
        writeBinding(store_, binding);
    });
    QObject::connect(toggle, &QRadioButton::clicked, this, [this] {
        auto binding = store_.state().settings.hotkeyBinding;
        binding.activation = HotkeyActivation::toggle;
        writeBinding(store_, binding);
    });
    layout_->addWidget(hold);
    layout_->addWidget(toggle);

    if (card.showsDoubleTap) {
        auto* lock = new QCheckBox("Double-tap to lock dictation on");
        lock->setChecked(settings.doubleTapLock);
        // Connected after `setChecked`, which emits `toggled` when the state changes; in the other
        // order, building the card with the lock on would itself send a settings write.
        QObject::connect(lock, &QCheckBox::toggled, this, [this](bool on) {
            OrvaneSettings s = store_.state().settings;
            s.doubleTapLock = on;
            store_.send(SettingsFeature::setSettings(std::move(s)));
        });
        layout_->addWidget(lock);
        layout_->addWidget(caption("Tap-tap the key to keep listening hands-free; tap once more to stop."));
    } else {
        layout_->addWidget(caption("Nothing to hold: press once to start. It stops when you press again, or shortly "
                                   "after you stop speaking."));
    }
    layout_->addStretch(1);
    // Any settings change replaces the recorder, even in mid-recording, so the new one takes over
    // listening. If the card now shows a preset there is no recorder, and the recording ends.
    if (wasRecording && recorder_)
        recorder_->startRecording();
}

} // namespace orvane
