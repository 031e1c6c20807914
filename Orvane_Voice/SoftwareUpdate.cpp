/*
 * Marks the coming quit as the update's before the installation is queued, so the mark is in place
 * when it runs.
 */
#include "SoftwareUpdate.hpp"

#include "DockPresence.hpp"

namespace orvane {

void UpdaterRelaunchObserver::willRelaunchApplication() { presence_.noteUpdateRelaunch(); }

bool UpdaterRelaunchObserver::willInstallUpdateOnQuit(std::function<void()> installNow, MainQueue& mainQueue)
{
    presence_.noteUpdateRelaunch();
    mainQueue.post(std::move(installNow));
    return true;
}

} // namespace orvane
