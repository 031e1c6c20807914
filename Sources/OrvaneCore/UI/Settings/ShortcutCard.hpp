#pragma once

#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"
#include "OrvaneCore/UI/Settings/HotkeyRecorderView.hpp"
#include "OrvaneCore/UI/Settings/SettingsStores.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace orvane {

// Chooses the dictation key: presets or a recorded key, hold or toggle, and the double-tap lock.
class ShortcutCard : public QWidget {
public:
    explicit ShortcutCard(SettingsChildStore store, QWidget* parent = nullptr);
    HotkeyRecorderView* recorder() const { return recorder_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    SettingsChildStore store_;
    bool customChosen_ = false;
    QVBoxLayout* layout_;
    HotkeyRecorderView* recorder_ = nullptr;
    Subscription subscription_;
};

} // namespace orvane
