#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace orvane {

// An X server of the test's own, so that it can be taken away.
class OwnServer {
public:
    OwnServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr};
        if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        ::close(fds[1]);
        char buffer[16] = {};
        // Xvfb writes the display number once it accepts connections.
        auto got = ::read(fds[0], buffer, sizeof buffer - 1);
        ::close(fds[0]);
        if (pid_ && got > 0)
            name_ = ":" + std::to_string(std::atoi(buffer));
    }
    ~OwnServer() { end(); }

    const std::optional<std::string>& name() const { return name_; }
    void end()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
    std::optional<std::string> name_;
};

} // namespace orvane
