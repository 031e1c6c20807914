#pragma once

namespace orvane {

// The program: one copy per user, the root store on the Qt event loop, the tray, the overlay and
// the main window, until a quit the policy accepts.
struct OrvaneApp {
    OrvaneApp() = delete;

    static int run(int argc, char** argv);
};

} // namespace orvane
