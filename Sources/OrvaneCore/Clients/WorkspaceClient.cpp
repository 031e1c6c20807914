/*
 * Starts xdg-open directly with the link as its single argument, waits for it to exit and answers
 * true only for exit status 0.
 */
#include "OrvaneCore/Clients/WorkspaceClient.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace orvane {

WorkspaceClient WorkspaceClient::live()
{
    return {.openURL = [](const std::string& url) {
        // A link that could pass for an option must not reach xdg-open's argument parser.
        if (url.empty() || url.front() == '-')
            return false;
        std::string program = "xdg-open";
        char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            return false;
        int status = 0;
        // A signal can interrupt the wait with EINTR; retrying keeps the child from being left
        // unreaped.
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }};
}

} // namespace orvane
