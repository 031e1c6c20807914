#pragma once

// The store's main queue on the Qt event loop: jobs posted from any thread run on the GUI thread,
// in order.

#include "Store/MainQueue.hpp"

namespace orvane {

class QtMainQueue final : public MainQueue {
public:
    // Made on the GUI thread, after the application object.
    QtMainQueue();

    void post(std::function<void()> job) override;
    bool isMainThread() const override;
};

} // namespace orvane
