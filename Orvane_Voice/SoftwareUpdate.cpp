#include "SoftwareUpdate.hpp"

#include "DockPresence.hpp"

namespace orvane {

void UpdaterRelaunchObserver::willRelaunchApplication() { DockPresence::updateRelaunchPending = true; }

bool UpdaterRelaunchObserver::willInstallUpdateOnQuit(std::function<void()> installNow, MainQueue& mainQueue)
{
    DockPresence::updateRelaunchPending = true;
    mainQueue.post(std::move(installNow));
    return true;
}

} // namespace orvane
