#pragma once

#include "OrvaneCore/Features/DictationFeature.hpp"
#include "OrvaneCore/UI/Overlay/RecordingOverlayPanel.hpp"

#include <optional>
#include <string>

namespace orvane {

// Shows the overlay while a dictation runs or a notice is up, measured and centred again on every
// change; hidden otherwise. The panel is made once and only shown and hidden.
class RecordingHUDPresenter {
public:
    explicit RecordingHUDPresenter(bool translucent);

    void update(const DictationFeature::Phase& phase, const std::optional<std::string>& notice, bool dark);
    RecordingOverlayPanel& panel() { return panel_; }

private:
    RecordingOverlayPanel panel_;
};

} // namespace orvane
