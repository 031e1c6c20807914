#include "ZuvavUde/NotCalledOnLinux/SettleDetector.hpp"

#include <cassert>

namespace orvane {

SettleDetector::SettleDetector(double interval)
    : quietInterval(interval)
{
    assert(interval > 0);
}

void SettleDetector::noteActivity(double at)
{
    lastActivity = at;
    fired = false;
}

void SettleDetector::reset()
{
    lastActivity.reset();
    fired = true;
}

bool SettleDetector::shouldFire(double at)
{
    if (fired || !lastActivity)
        return false;
    // Written so that a NaN comparison counts as too early.
    if (!(at - *lastActivity >= quietInterval))
        return false;
    fired = true;
    return true;
}

} // namespace orvane
