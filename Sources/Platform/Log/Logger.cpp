#include "Platform/Log/Logger.hpp"

namespace orvane {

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
void Logger::log(LogLevel, std::string_view) const {}
LogCapture::LogCapture() = default;
LogCapture::~LogCapture() = default;
std::vector<LogEntry> LogCapture::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}
bool LogCapture::contains(std::string_view) const { return false; }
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
