#pragma once

// The newest crash report of the app, reduced to what the crash notice shows and sends.

#include "Base/Date.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace orvane {

struct CrashReportSummary {
    std::string name; // the report's file name, which identifies it
    Date date;
    std::string version = "unknown";
    std::string exception = "unknown";
    std::vector<std::string> frames;
    std::filesystem::path path;

    static constexpr std::size_t mailFrameLimit = 12;

    // The plain-text report a user mails by hand.
    std::string emailBody() const;

    bool operator==(const CrashReportSummary&) const = default;
};

} // namespace orvane
