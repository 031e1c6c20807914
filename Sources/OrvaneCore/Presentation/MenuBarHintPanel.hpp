#pragma once

namespace orvane {

// The shown bubble, as the presenter drives it.
class MenuBarHintPanel {
public:
    virtual ~MenuBarHintPanel() = default;
    virtual void orderOut() = 0;
};

} // namespace orvane
