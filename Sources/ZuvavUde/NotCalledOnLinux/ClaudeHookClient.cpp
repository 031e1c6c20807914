/*
 * Runs the installer's shell text through /bin/sh and turns the result into an Outcome. The live
 * client's install function gets its script from ClaudeHookInstaller::installScript, builds an
 * environment with the chosen home folder and hands both to runShell, which feeds the script in
 * through one pipe and collects the output from another. Exit status and printed lines then decide
 * together whether the hook counts as installed. The caller blocks until the output pipe has
 * closed and the shell has been reaped.
 */
#include "ZuvavUde/NotCalledOnLinux/ClaudeHookClient.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace orvane {

namespace {

struct ShellRun {
    int status = -1;
    std::string output;
};

void closeQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Runs /bin/sh -s with the script on standard input and answers its exit status and its output
// (standard output and error together). The script never appears in an argument vector, so no
// other user reads it from the process list.
std::optional<ShellRun> runShell(const std::string& script, const std::vector<std::string>& environment)
{
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // Close-on-exec leaves the shell only the copies made by dup2 below. If it also inherited the
    // write end of its own input, it would never see the end of the script.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return std::nullopt;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        closeQuietly(input[0]);
        closeQuietly(input[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);

    // The pointers borrow from the strings in environment, which must stay unchanged until the
    // spawn has returned.
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char shell[] = "/bin/sh";
    char readStdin[] = "-s";
    char* argv[] = {shell, readStdin, nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, shell, &actions, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends at once; while it still held output[1], the read loop
    // below could not reach end of file.
    closeQuietly(input[0]);
    closeQuietly(output[1]);
    if (spawned != 0) {
        closeQuietly(input[1]);
        closeQuietly(output[0]);
        return std::nullopt;
    }

    // A shell that ends early must not kill us with SIGPIPE while its script is still being written.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // The script is far smaller than a pipe's buffer on Linux, but write it whole anyway.
    std::string_view rest = script;
    while (!rest.empty()) {
        const ssize_t n = ::write(input[1], rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A failed write, such as EPIPE from a shell that stopped early, only ends the writing;
        // its output and status are still collected.
        if (n <= 0)
            break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    closeQuietly(input[1]);
    // Takes any SIGPIPE our own write left pending, without waiting; otherwise it would be
    // delivered as soon as the old mask is restored.
    timespec none{0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    ShellRun run;
    char buffer[4096];
    // Reads to end of file before waiting for the child, because a shell blocked on a full output
    // pipe would never exit.
    for (;;) {
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    closeQuietly(output[0]);
    while (::waitpid(pid, &run.status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    return run;
}

std::vector<std::string> environmentWithHome(const std::optional<std::string>& home)
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        // Drops the inherited HOME so that the one added below is the only entry. The "=" is part
        // of the comparison, so a variable such as HOMEPAGE is kept.
        if (home && std::strncmp(*entry, "HOME=", 5) == 0)
            continue;
        environment.emplace_back(*entry);
    }
    if (home)
        environment.push_back("HOME=" + *home);
    return environment;
}

// Compares whole lines, so the marker inside a longer line does not count. A last line without a
// newline is compared too.
bool printedLine(const std::string& output, std::string_view line)
{
    std::size_t start = 0;
    while (start <= output.size()) {
        const auto end = output.find('\n', start);
        const std::string_view candidate(output.data() + start,
                                         (end == std::string::npos ? output.size() : end) - start);
        if (candidate == line)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

ClaudeHookClient ClaudeHookClient::live(std::optional<std::string> home)
{
    return {.install = [home = std::move(home)](const std::optional<ClaudeHookInstaller::PushConfig>& push) {
        const auto script = ClaudeHookInstaller::installScript(push);
        if (!script)
            return Outcome{false, "The push address must be an https address."};
        const auto run = runShell(*script, environmentWithHome(home));
        if (!run)
            return Outcome{false, "Could not start /bin/sh."};
        // The marker is the script's last output, so it must be there as well as a normal exit
        // with status 0.
        const bool ok = WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0 &&
                        printedLine(run->output, ClaudeHookInstaller::installedLine);
        return Outcome{ok, run->output};
    }};
}

} // namespace orvane
