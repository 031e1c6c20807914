#pragma once

#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace orvane {

// The presenter on the desktop: the primary screen, the tray icon's geometry the app reports, real windows
// and Qt timers. Call update() after each change of the hint flag.
std::shared_ptr<MenuBarHintPresenter> makeDesktopMenuBarHint(MenuBarHintRoot root,
                                                             std::function<std::vector<Rect>()> trayIconFrames);

} // namespace orvane
