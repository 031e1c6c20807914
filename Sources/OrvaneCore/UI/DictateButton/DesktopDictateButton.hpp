#pragma once

#include "OrvaneCore/Presentation/DictateButtonPresenter.hpp"
#include "OrvaneCore/UI/DictateButton/DictateButtonWindow.hpp"

#include <QAbstractButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvane {

// The presenter with the desktop's screens and real windows; keep one for the life of the app and call
// update() after each settings change, refresh() after each change of the dictation phase.
class DesktopDictateButton {
public:
    explicit DesktopDictateButton(DictateButtonRoot root);
    // The view holds on to this object's root, so it stays where it was made.
    DesktopDictateButton(const DesktopDictateButton&) = delete;
    DesktopDictateButton& operator=(const DesktopDictateButton&) = delete;
    void update() { presenter_->update(); }
    void refresh();
    DictateButtonPresenter& presenter() { return *presenter_; }
    DictateButtonWindow* window() const;

private:
    DictateButtonRoot root_;
    std::unique_ptr<DictateButtonPresenter> presenter_;
};

} // namespace orvane
