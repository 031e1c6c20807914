#pragma once

// Reading crash reports: a header line of JSON, a line feed, then a JSON body with the exception,
// the threads and the images their frames belong to.

#include "Base/JsonFwd.hpp"
#include "OrvaneCore/Clients/CrashReportSummary.hpp"

#include <filesystem>
#include <optional>

namespace orvane::crashReports {

inline constexpr std::size_t frameLimit = 16;

// Nothing when the file cannot be read as UTF-8 text or has no line feed; missing or malformed
// parts give the summary's defaults.
std::optional<CrashReportSummary> read(const std::filesystem::path& file);
// The summary of the report text, dated `date`.
std::optional<CrashReportSummary> summarize(std::string_view text, Date date, const std::filesystem::path& file);
// "<image name>  <symbol>", with "?" for what the frame does not name.
std::string frameLine(const Json& frame, const Json& images);
// The newest "Orvane…ips" report of the folder, by modification date; nothing when the newest
// cannot be read (older ones are not tried).
std::optional<CrashReportSummary> latest(const std::filesystem::path& folder);

} // namespace orvane::crashReports
