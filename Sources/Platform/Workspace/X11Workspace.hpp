#pragma once

#include "Platform/Workspace/Workspace.hpp"

#include <memory>
#include <map>
#include <mutex>
#include <vector>

namespace orvane {

namespace x11 {
class Connection;
}

// The workspace of an EWMH window manager: _NET_ACTIVE_WINDOW and _NET_WM_PID, with the app's
// identity from _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE or WM_CLASS matched to a desktop
// entry. Thread-safe; it keeps its own X connection, opened on first use.
class X11Workspace final : public Workspace {
public:
    X11Workspace();
    ~X11Workspace() override;

    std::optional<WorkspaceApp> frontmostApp() override;
    std::optional<std::int32_t> frontmostProcessID() override;
    bool hasWindow(std::int32_t processID) override;
    bool activate(std::int32_t processID) override;

private:
    x11::Connection* connection();

    std::mutex mutex_;
    std::unique_ptr<x11::Connection> connection_;
};

// XTest key events on a connection of its own. Thread-safe.
class X11SyntheticInput final : public SyntheticInput {
public:
    X11SyntheticInput();
    ~X11SyntheticInput() override;

    bool isAvailable() override;
    bool post(KeyChord chord) override;
    bool typeCharacter(char32_t character) override;

private:
    x11::Connection* connection();
    unsigned char borrowKeycode(unsigned long symbol);

    std::mutex mutex_;
    std::unique_ptr<x11::Connection> connection_;
    bool checked_ = false;
    bool hasXTest_ = false;
    bool sparesKnown_ = false;
    std::vector<unsigned char> spares_;
    std::size_t nextSpare_ = 0;
    std::map<unsigned long, unsigned char> borrowed_;
};

} // namespace orvane
