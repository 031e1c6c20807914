#pragma once

#include "OrvaneCore/Models/ScreenGeometry.hpp"

namespace orvane {

// The window that holds the button, as the presenter drives it; the desktop implements it, tests fake it.
class DictateButtonPanel {
public:
    virtual ~DictateButtonPanel() = default;
    virtual Point origin() const = 0;
    virtual void setOrigin(Point origin) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
};

} // namespace orvane
