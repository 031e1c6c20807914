/*
 * Turns application state into what the desktop shell shows: a floating recording panel and a tray
 * menu. The recording side shows or hides its panel from the phase and notice. The tray side works
 * in a loop: state becomes menu inputs, inputs become items, a chosen item becomes a response, and
 * the response is carried out through the shell's callbacks, which send actions back to the root.
 * Without a system tray the menu is still filled, so the main window can carry it.
 */
#include "RecordingHUDPresenter.hpp"
#include "TrayPresenter.hpp"

#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/FloatingPanel.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace orvane {

RecordingHUDPresenter::RecordingHUDPresenter(bool translucent) { panel_.setTranslucent(translucent); }

void RecordingHUDPresenter::update(const DictationFeature::Phase& phase, const std::optional<std::string>& notice,
                                   bool dark)
{
    auto content = RecordingOverlay::content(phase, notice);
    // No content means there is nothing to show: the panel is hidden before its content is
    // cleared, so it is not seen empty.
    if (!content) {
        panel_.hide();
        panel_.setContent(std::nullopt);
        return;
    }
    panel_.setDark(dark);
    panel_.setContent(std::move(content));
    // The screen the user works on: the one under the pointer, else the primary one.
    QScreen* primary = QGuiApplication::primaryScreen();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = primary;
    // With no screen at all, placement gets an empty rectangle and a bottom edge of 900. Otherwise
    // the bottom is top plus height: a primary screen at y 0 and 1080 high gives 1080.
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    const double primaryBottom = primary ? primary->geometry().y() + primary->geometry().height() : 900;
    panel_.place(visible, primaryBottom);
    panel_.show();
    panel_.raise();
}

namespace {

MenuBarMenu::Status menuStatusOf(AppFeature::MenuStatus status)
{
    switch (status) {
    case AppFeature::MenuStatus::idle: return MenuBarMenu::Status::idle;
    case AppFeature::MenuStatus::listening: return MenuBarMenu::Status::listening;
    case AppFeature::MenuStatus::degraded: return MenuBarMenu::Status::degraded;
    }
    // Reached only by a value outside the enumeration, which is shown as degraded rather than
    // idle.
    return MenuBarMenu::Status::degraded;
}

} // namespace

TrayPresenter::TrayPresenter(Shell shell) : shell_(std::move(shell))
{
    menu_.onChosen([this](const MenuBarMenu::Item& item) { perform(respond(item)); });
    QObject::connect(&menu_, &QMenu::aboutToShow, this, [this] { shell_.send(AppFeature::MenuOpened{}); });
    // The menu is wired before this test, so its choices work without a tray too. The tray icon
    // does not take ownership of the menu it is given.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setContextMenu(&menu_);
        // A left click opens the same menu, as the panel's pull-down would.
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
        });
    }
}

MenuBarMenu::Inputs TrayPresenter::inputs(const AppFeature::State& state, bool canCheckForUpdates)
{
    MenuBarMenu::Inputs inputs;
    inputs.status = menuStatusOf(state.menuStatus());
    inputs.dictationActive = state.dictation.phase.isActive();
    inputs.binding = state.settings.settings.hotkeyBinding;
    inputs.permissionRows =
        MenuBarMenu::permissionRows(state.permissions.capture, state.permissions.accessibilityTrusted);
    inputs.captureGranted = state.permissions.capture.allGranted();
    inputs.accessibilityTrusted = state.permissions.accessibilityTrusted;
    for (const auto& record : state.history.records) {
        // Takes records from the front of the history and stops at the limit, leaving the rest
        // uncopied.
        if (inputs.records.size() == MenuBarMenu::recentLimit) break;
        inputs.records.push_back({record.id, record.text});
    }
    inputs.canCheckForUpdates = canCheckForUpdates;
    return inputs;
}

TrayResponse TrayPresenter::respond(const MenuBarMenu::Item& item)
{
    using C = MenuBarMenu::Command;
    switch (item.command) {
    case C::none: return {};
    case C::startListening: return {.action = AppFeature::StartListeningTapped{}};
    case C::stopListening: return {.action = AppFeature::StopListeningTapped{}};
    case C::requestCapture: return {.action = AppFeature::RequestCaptureTapped{}};
    case C::openSettingsPane:
        // An item that lacks its pane has nothing to open and gives an empty response.
        if (!item.pane) return {};
        return {.action = AppFeature::OpenSettingsPaneTapped{*item.pane}};
    case C::copyRecord:
        if (!item.record) return {};
        return {.action = AppFeature::History{HistoryFeature::CopyTapped{*item.record}}};
    case C::openMainWindow: return {.opensMainWindow = true};
    case C::replayOnboarding: return {.opensMainWindow = true, .action = AppFeature::ReplayOnboardingTapped{}};
    case C::setUpPermissions: return {.action = AppFeature::SetUpPermissionsTapped{}};
    case C::checkForUpdates: return {.checksForUpdates = true};
    case C::sendFeedback:
        return {.opensMainWindow = true, .action = AppFeature::Feedback{FeedbackFeature::SetShowing{true}}};
    case C::quit: return {.quits = true};
    }
    return {};
}

// Opening the window first means that onboarding or feedback starts with the window already
// requested; quitting comes last, after the other steps have been asked for.
void TrayPresenter::perform(const TrayResponse& response) const
{
    if (response.opensMainWindow) shell_.openMainWindow();
    if (response.action) shell_.send(*response.action);
    if (response.checksForUpdates) shell_.checkForUpdates();
    if (response.quits) shell_.quit();
}

std::vector<Rect> TrayPresenter::iconFrames() const
{
    if (!tray_ || !tray_->isVisible()) return {};
    const QRect geometry = tray_->geometry();
    if (!geometry.isValid() || geometry.isEmpty()) return {};
    return {floating::toProduct(geometry)};
}

void TrayPresenter::update(const MenuBarMenu::Inputs& inputs)
{
    // Copied so that the flag can be set here: without a tray the items are made for the main
    // window.
    auto shown = inputs;
    shown.inMainWindow = !tray_;
    menu_.setItems(MenuBarMenu::items(shown));
    if (!tray_) return;
    // The icon reads on the panel whatever the app's own appearance, so only the status redraws it.
    if (status_ != inputs.status) {
        // The stored status starts empty, so the first update sets the icon before it is first
        // shown below.
        tray_->setIcon(trayIcon(inputs.status));
        tray_->setToolTip(QString::fromStdString(MenuBarMenu::accessibilityLabel(inputs.status)));
        status_ = inputs.status;
    }
    if (!tray_->isVisible()) tray_->show();
}

} // namespace orvane
