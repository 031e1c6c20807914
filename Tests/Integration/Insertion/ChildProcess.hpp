#pragma once

// A program started for a test, with its standard input and output on pipes. Output lines are
// collected by a thread so a test can wait for one. Killed and reaped when destroyed.

#include "Base/FileDescriptor.hpp"
#include "Support/Eventually.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace orvane::testing {

class ChildProcess {
public:
    // Nothing when the program cannot be started. With `withErrors`, what it writes to standard error
    // joins its output lines.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv, bool withErrors = false);
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // Waits for the program to end by itself and reaps it: its wait status, nothing if it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    void send(const std::string& line);
    // The number of lines so far; waits can start from such a mark.
    std::size_t mark() const;
    // Waits for a line from `from` on that satisfies the predicate.
    bool waitForLine(const std::function<bool(const std::string&)>& matches, std::size_t from = 0,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15));
    bool waitForLine(const std::string& exact, std::size_t from = 0);
    std::vector<std::string> lines() const;

private:
    ChildProcess() = default;
    void readOutput();

    pid_t pid_ = -1;
    bool reaped_ = false;
    FileDescriptor input_;
    FileDescriptor output_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

} // namespace orvane::testing
