/*
 * Hands each log line to one destination: the newest live LogCapture if there is one, otherwise
 * the journal, otherwise standard error. Captures register themselves in a process-wide stack on
 * construction and leave it on destruction, both under the mutex that Logger::log holds while
 * recording. Each capture guards its own entries with a second mutex, taken after the first when a
 * line is recorded.
 */
#include "Platform/Log/Logger.hpp"

#include <systemd/sd-journal.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace orvane {

namespace {

// The captures alive in the process, newest last, and the lock held while a line is handed to
// one, so a capture cannot go away under a logging thread. Never destroyed, so that logging from
// static destructors stays safe.
std::mutex& captureMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Read and changed only with captureMutex() held.
std::vector<LogCapture*>& captures()
{
    static auto* stack = new std::vector<LogCapture*>;
    return *stack;
}

// Checked once on first use and kept for the life of the process, so a journal socket that appears
// later is not noticed.
bool journalAvailable()
{
    static const bool available = ::access("/run/systemd/journal/socket", W_OK) == 0;
    return available;
}

int priority(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return LOG_DEBUG;
    case LogLevel::info: return LOG_INFO;
    case LogLevel::notice: return LOG_NOTICE;
    case LogLevel::error: return LOG_ERR;
    case LogLevel::fault: return LOG_CRIT;
    }
    return LOG_INFO;
}

void writeToStandardError(LogLevel level, const std::string& category, std::string_view message)
{
    // Debug lines would drown a terminal; journald keeps them, stderr does not.
    if (level == LogLevel::debug)
        return;
    std::string line;
    line.reserve(message.size() + category.size() + 32);
    line += program_invocation_short_name;
    line += '[';
    line += category;
    line += "] ";
    line += logLevelName(level);
    line += ": ";
    line += message;
    line += '\n';
    // One write per line, so lines of concurrent threads do not interleave.
    std::string_view rest = line;
    // A write may take only part of the line, so the loop goes on with the remainder. An error
    // other than an interruption drops the rest, as standard error is the last destination.
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

std::string_view logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
    }
    return "info";
}

Logger::Logger(std::string category) : category_(std::move(category)) {}

void Logger::log(LogLevel level, std::string_view message) const
{
    {
        std::lock_guard lock(captureMutex());
        if (!captures().empty()) {
            captures().back()->record(LogEntry{level, category_, std::string(message)});
            return;
        }
    }
    if (journalAvailable()) {
        // The view need not end in a zero byte, which %s relies on.
        const std::string text(message);
        const int sent = sd_journal_send("MESSAGE=%s", text.c_str(),
                                         "PRIORITY=%i", priority(level),
                                         "SYSLOG_IDENTIFIER=%s", program_invocation_short_name,
                                         "ORVANE_SUBSYSTEM=%s", std::string(subsystem).c_str(),
                                         "ORVANE_CATEGORY=%s", category_.c_str(),
                                         nullptr);
        // A negative result is an error code, and the line then goes to standard error instead of
        // being lost.
        if (sent >= 0)
            return;
    }
    writeToStandardError(level, category_, message);
}

LogCapture::LogCapture()
{
    std::lock_guard lock(captureMutex());
    captures().push_back(this);
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(captureMutex());
    auto& stack = captures();
    // Removes by value, since captures may end in another order than they began.
    std::erase(stack, this);
}

std::vector<LogEntry> LogCapture::entries() const
{
    // The copy lets the caller read on while other threads record.
    std::lock_guard lock(mutex_);
    return entries_;
}

bool LogCapture::contains(std::string_view messagePart) const
{
    std::lock_guard lock(mutex_);
    // An empty part matches as soon as one entry exists.
    for (const auto& entry : entries_) {
        if (entry.message.find(messagePart) != std::string::npos)
            return true;
    }
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void LogCapture::record(LogEntry entry)
{
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

} // namespace orvane
