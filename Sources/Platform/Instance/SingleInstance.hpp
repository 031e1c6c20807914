#pragma once

// One running app per user: a lock file and a local socket in a private folder. The first start
// holds the lock and listens; a later start finds the lock held, asks the first over the socket to
// show itself, and ends. The lock dies with its process, so nothing a dead process left behind, and
// nothing another user left in a shared folder, ever blocks a start.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace orvane {

// Held by the running app: the lock and the listening socket.
class InstanceServer {
public:
    InstanceServer(int lockFd, int listenFd, std::filesystem::path socketPath);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // The listening socket, for the event loop to watch; -1 when there is none.
    int socketDescriptor() const { return listenFd_; }
    // Takes one waiting connection and answers it; true when a process of the same user asked to be
    // shown. Connections from other users are closed unanswered. Never blocks for long.
    bool acceptRequest();

private:
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::filesystem::path socketPath_;
};

struct InstanceClaim {
    enum class Outcome {
        primary,    // this process is the app; `server` is set
        handedOver, // the running app was asked to show itself; this process should end
    };
    Outcome outcome = Outcome::primary;
    std::unique_ptr<InstanceServer> server;
};

struct SingleInstance {
    SingleInstance() = delete;

    // $XDG_RUNTIME_DIR/ai.zudavezovav.orvane, else a folder of this user's in the temporary folder.
    static std::filesystem::path defaultFolder();

    // Claims the app for this user in `folder` (made 0700 when missing). A lock held by a process
    // that does not answer within `handover` is treated as not ours: this process still starts.
    static InstanceClaim claim(const std::filesystem::path& folder,
                               std::chrono::milliseconds handover = std::chrono::milliseconds(2000));
};

} // namespace orvane
