/*
 * Records a new hotkey from the keyboard. startRecording() puts an event filter on the
 * application; eventFilter() takes the key events of this window, keyEvent() translates them, and
 * recorder_ judges each one. An accepted binding goes out through write_, while a refusal shows
 * its reason and keeps the filter in place. Hiding the view stops the recording, and refresh()
 * redraws button, hint and reason from the recorder and binding_().
 */
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Settings/HotkeyRecorderView.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "Platform/Keyboard/X11KeyTranslator.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

HotkeyRecorderView::HotkeyRecorderView(std::function<HotkeyBinding()> binding, std::function<void(HotkeyBinding)> write,
                                       bool startsRecording, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), write_(std::move(write)), startsRecording_(startsRecording)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    button_ = new QPushButton;
    button_->setMinimumWidth(120);
    button_->setFont(kit::font({13, FontWeight::medium, FontDesign::rounded}));
    // The recorder takes the keys itself; the button must not turn Space into a click.
    button_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button_, &QPushButton::clicked, this, [this] { toggleRecording(); });
    hint_ = new KitText("Esc to cancel", OrvaneTheme::caption, OrvaneTheme::secondary);
    row->addWidget(button_);
    row->addWidget(hint_);
    row->addStretch(1);
    column->addLayout(row);
    // The reason a key was refused, behind the kit's warning triangle; it wraps rather than truncates.
    rejectionRow_ = new QWidget;
    auto* rejectionLayout = new QHBoxLayout(rejectionRow_);
    rejectionLayout->setContentsMargins(0, 0, 0, 0);
    rejectionLayout->setSpacing(5);
    const auto orange = settingsForm::fixed(settingsForm::orange);
    rejectionLayout->addWidget(new kit::SymbolView("exclamationmark.triangle", 11, orange, kit::SymbolWeight::light, 14),
                               0, Qt::AlignTop);
    rejection_ = settingsForm::caption("", orange);
    rejectionLayout->addWidget(rejection_, 1);
    column->addWidget(rejectionRow_);
    // Must come last, because refresh() touches the button, the hint and the rejection row made
    // above.
    refresh();
}

HotkeyRecorderView::~HotkeyRecorderView() { stopRecording(); }

// Keeps nothing of its own: the binding is asked for at each call, so the label follows changes
// made elsewhere once this runs.
void HotkeyRecorderView::refresh()
{
    const bool recording = recorder_.isRecording();
    button_->setText(QString::fromStdString(HotkeyRecorder::label(recording, binding_())));
    kit::markProminent(button_, recording);
    hint_->setVisible(recording);
    const auto& rejection = recorder_.rejection();
    rejection_->setText(rejection ? QString::fromStdString(*rejection) : QString());
    rejectionRow_->setVisible(rejection.has_value());
}

void HotkeyRecorderView::startRecording()
{
    if (recorder_.isRecording())
        return;
    recorder_.start();
    // Only this window's key events, and only while recording.
    monitored_ = window();
    // An application-wide filter sees events for every widget, so monitored_ has to be set first
    // for eventFilter() to tell this window's keys from others. Key events arrive only in an
    // active window, hence the activation that follows.
    qApp->installEventFilter(this);
    if (auto* top = window())
        top->activateWindow();
    refresh();
}

void HotkeyRecorderView::stopRecording()
{
    recorder_.stop();
    // A non-null monitored_ means the filter is installed. After an accepted or cancelled key it
    // is already null, and nothing is removed twice.
    if (monitored_) {
        qApp->removeEventFilter(this);
        monitored_ = nullptr;
    }
    if (button_)
        refresh();
}

void HotkeyRecorderView::toggleRecording()
{
    if (recorder_.isRecording())
        stopRecording();
    else
        startRecording();
}

// With startsRecording_ set, recording begins again each time the view is shown, since hideEvent()
// ended the last one.
void HotkeyRecorderView::showEvent(QShowEvent*)
{
    if (startsRecording_ && !recorder_.isRecording())
        startRecording();
}

void HotkeyRecorderView::hideEvent(QHideEvent*) { stopRecording(); }

// Works from the scan code, which stands for the physical key, not the character the layout gives
// it. Returns nothing for keys without a known code and for releases of ordinary keys.
std::optional<HotkeyRecorder::KeyEvent> HotkeyRecorderView::keyEvent(const QKeyEvent& event)
{
    const auto code = virtualKeyCode(event.nativeScanCode());
    if (!code)
        return std::nullopt;
    HotkeyModifiers modifiers;
    const auto held = event.modifiers();
    // Qt's Alt becomes option and its Meta becomes command; Ctrl and Shift held together give
    // control | shift.
    if (held & Qt::ControlModifier)
        modifiers |= HotkeyModifiers::control;
    if (held & Qt::AltModifier)
        modifiers |= HotkeyModifiers::option;
    if (held & Qt::ShiftModifier)
        modifiers |= HotkeyModifiers::shift;
    if (held & Qt::MetaModifier)
        modifiers |= HotkeyModifiers::command;
    using Kind = HotkeyRecorder::KeyEvent::Kind;
    const bool press = event.type() == QEvent::KeyPress;
    // Modifiers are reported on press and on release, other keys on press alone. Code 57 is
    // treated as a modifier even if modifier() does not list it.
    if (HotkeyKeyCode::modifier(*code) || *code == 57)
        return HotkeyRecorder::KeyEvent{press ? Kind::modifierDown : Kind::modifierUp, *code, modifiers};
    if (!press)
        return std::nullopt;
    return HotkeyRecorder::KeyEvent{Kind::keyDown, *code, modifiers};
}

bool HotkeyRecorderView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // Key events reach the window's widgets (and its toolkit window first); take them once, and
    // only those of the recorder's own window.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!recorder_.isRecording() || !widget || widget->window() != monitored_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Every key reaching the window while recording is the recorder's, shortcuts included.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override tells Qt to deliver the key as an ordinary press instead of
        // running a shortcut, and that press then comes back through this filter.
        event->accept();
        return true;
    }
    // Repeats are swallowed without reaching the recorder, so a held key counts as one press.
    if (key->isAutoRepeat())
        return true;
    if (auto translated = keyEvent(*key)) {
        // The recorder works on a local copy, so a refused or cancelled attempt leaves the stored
        // binding as it was.
        auto binding = binding_();
        const auto outcome = recorder_.handle(*translated, binding);
        // These two outcomes end the listening, and the filter goes before write_ runs, so
        // whatever write_ sets off no longer passes through it. After any other outcome the next
        // key is still heard.
        if (outcome == HotkeyRecorder::Outcome::accepted || outcome == HotkeyRecorder::Outcome::cancelled) {
            if (monitored_) {
                qApp->removeEventFilter(this);
                monitored_ = nullptr;
            }
        }
        if (outcome == HotkeyRecorder::Outcome::accepted)
            write_(binding);
        // Follows write_, so the label is drawn from the binding as it stands after the change.
        refresh();
    }
    // Taken even when the key had no translation, so an unknown key does nothing else in the
    // window while recording.
    return true;
}

} // namespace orvane
