#pragma once

// The unified log: journald with subsystem and category fields, stderr when journald is absent.
// Callers must never log dictated or recognised text, clipboard contents or secrets.

#include "Base/AppIdentifier.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class LogLevel { debug, info, notice, error, fault };

std::string_view logLevelName(LogLevel level);

class Logger {
public:
    static constexpr std::string_view subsystem = appIdentifier;

    explicit Logger(std::string category);

    const std::string& category() const { return category_; }

    void log(LogLevel level, std::string_view message) const;
    void debug(std::string_view message) const { log(LogLevel::debug, message); }
    void info(std::string_view message) const { log(LogLevel::info, message); }
    void notice(std::string_view message) const { log(LogLevel::notice, message); }
    void error(std::string_view message) const { log(LogLevel::error, message); }
    void fault(std::string_view message) const { log(LogLevel::fault, message); }

private:
    std::string category_;
};

struct LogEntry {
    LogLevel level = LogLevel::info;
    std::string category = {};
    std::string message = {};

    bool operator==(const LogEntry&) const = default;
};

// While one exists, every log line of the process goes to it instead of journald or stderr
// (the newest capture wins when they nest). Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    bool contains(std::string_view messagePart) const;
    void clear();

    // Used by Logger.
    void record(LogEntry entry);

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

} // namespace orvane
