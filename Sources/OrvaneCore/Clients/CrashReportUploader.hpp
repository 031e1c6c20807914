#pragma once

// Sends a crash report to the maker when the user asks for it.

#include "OrvaneCore/Clients/CrashReportSummary.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct CrashReportUploader {
    // Answers true on a 2xx answer, false on any failure. Blocks until answered.
    std::function<bool(const CrashReportSummary&, const std::optional<std::string>& stage,
                       const std::optional<std::string>& note)>
        send = unimplemented<bool>("CrashReportUploader.send", false);

    static CrashReportUploader unavailable()
    {
        return {.send = [](const CrashReportSummary&, const std::optional<std::string>&,
                           const std::optional<std::string>&) { return false; }};
    }
};

template <>
struct DependencyKey<CrashReportUploader> {
    static CrashReportUploader liveValue() { return CrashReportUploader::unavailable(); }
    static CrashReportUploader previewValue()
    {
        return {.send = [](const CrashReportSummary&, const std::optional<std::string>&,
                           const std::optional<std::string>&) { return true; }};
    }
    static CrashReportUploader testValue() { return CrashReportUploader{}; }
};

} // namespace orvane
