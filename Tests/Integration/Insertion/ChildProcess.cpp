/*
 * Starts a program on two pipes and lets a test talk to it line by line. A reader thread splits
 * the output into lines and appends them to a list under a mutex, and the waiting methods sleep on
 * a condition variable until a matching line is there. A test takes a mark, sends a command and
 * waits from that mark, so that older output cannot satisfy the wait.
 */
#include "ChildProcess.hpp"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::testing {

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv, bool withErrors)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return nullptr;
    // Wrapped at once, so each early return closes the ends opened so far.
    FileDescriptor inRead(in[0]), inWrite(in[1]);
    if (pipe2(out, O_CLOEXEC) != 0)
        return nullptr;
    FileDescriptor outRead(out[0]), outWrite(out[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag while the originals keep it, so the
    // child is left with just its standard streams.
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int status = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0)
        return nullptr;
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->pid_ = pid;
    child->input_ = std::move(inWrite);
    child->output_ = std::move(outRead);
    // The thread uses the raw pointer, which stays valid because the destructor joins it before
    // the members go.
    child->reader_ = std::thread([raw = child.get()] { raw->readOutput(); });
    return child;
}

ChildProcess::~ChildProcess()
{
    // A reaped process id may be reused by the system, so it must not be signalled again.
    if (!reaped_) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    input_.close();
    reader_.join();
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (reaped_)
        return std::nullopt;
    int status = 0;
    if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout))
        return std::nullopt;
    reaped_ = true;
    return status;
}

void ChildProcess::send(const std::string& line)
{
    std::string data = line + "\n";
    [[maybe_unused]] auto written = write(input_.get(), data.data(), data.size());
}

void ChildProcess::readOutput()
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t length = read(output_.get(), buffer, sizeof buffer);
        // Zero means that every write end is closed, which is how the thread ends.
        if (length <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(length));
        std::size_t end;
        // One read may hold several lines or part of one: "a\nb" stores "a" and keeps "b" until
        // its newline arrives.
        while ((end = pending.find('\n')) != std::string::npos) {
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(pending.substr(0, end));
            }
            changed_.notify_all();
            pending.erase(0, end + 1);
        }
    }
}

std::size_t ChildProcess::mark() const
{
    std::lock_guard lock(mutex_);
    return lines_.size();
}

bool ChildProcess::waitForLine(const std::function<bool(const std::string&)>& matches, std::size_t from,
                               std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Rescans from the mark on each wake-up, so a line that came before the call counts too.
    return changed_.wait_for(lock, timeout, [&] {
        for (std::size_t i = from; i < lines_.size(); ++i)
            if (matches(lines_[i]))
                return true;
        return false;
    });
}

bool ChildProcess::waitForLine(const std::string& exact, std::size_t from)
{
    return waitForLine([&](const std::string& line) { return line == exact; }, from);
}

std::vector<std::string> ChildProcess::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace orvane::testing
