#pragma once

// The software-update hooks. The distribution updates the app, so the updater here is inert: it
// can never check and never runs a session. The hooks stay, so an updater that relaunches or
// installs on quit would still be let through the quit policy.

#include "Store/MainQueue.hpp"

#include <functional>
#include <memory>

namespace orvane {

struct Updater {
    std::function<bool()> canCheckForUpdates = [] { return false; };
    std::function<bool()> sessionInProgress = [] { return false; };
    std::function<void()> checkForUpdates = [] {};

    static Updater inert() { return {}; }
};

// Mirrors whether a check may start; the tray's "Check for Updates…" is enabled only then.
struct UpdaterViewModel {
    bool canCheckForUpdates = false;

    explicit UpdaterViewModel(const Updater& updater) : canCheckForUpdates(updater.canCheckForUpdates()) {}
};

class DockPresence;

// The updater's delegate: its callbacks mark the quit as the update's.
class UpdaterRelaunchObserver {
public:
    explicit UpdaterRelaunchObserver(DockPresence& presence) : presence_(presence) {}

    void willRelaunchApplication();
    // Takes the installation on at once: the block runs on the next turn of the main queue.
    bool willInstallUpdateOnQuit(std::function<void()> installNow, MainQueue& mainQueue);

private:
    DockPresence& presence_;
};

} // namespace orvane
