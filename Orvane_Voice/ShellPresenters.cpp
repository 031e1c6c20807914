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
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    const double primaryBottom = primary ? primary->geometry().y() + primary->geometry().height() : 900;
    panel_.place(visible, primaryBottom);
    panel_.show();
    panel_.raise();
}

TrayPresenter::TrayPresenter(std::function<void(const MenuBarMenu::Item&)> chosen, std::function<void()> opened)
{
    menu_.onChosen(std::move(chosen));
    QObject::connect(&menu_, &QMenu::aboutToShow, this, [opened = std::move(opened)] { opened(); });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setContextMenu(&menu_);
        // A left click opens the same menu, as the panel's pull-down would.
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
        });
    }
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
    auto shown = inputs;
    shown.inMainWindow = !tray_;
    menu_.setItems(MenuBarMenu::items(shown));
    if (!tray_) return;
    // The icon reads on the panel whatever the app's own appearance, so only the status redraws it.
    if (status_ != inputs.status) {
        tray_->setIcon(trayIcon(inputs.status));
        tray_->setToolTip(QString::fromStdString(MenuBarMenu::accessibilityLabel(inputs.status)));
        status_ = inputs.status;
    }
    if (!tray_->isVisible()) tray_->show();
}

} // namespace orvane
