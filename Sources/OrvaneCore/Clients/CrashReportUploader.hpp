#pragma once

// Sends a crash report to the maker when the user asks for it: one HTTPS POST of JSON to
// "/api/crash" on the web host of the private upload configuration.

#include "Base/Json.hpp"
#include "OrvaneCore/Clients/CrashReportSummary.hpp"
#include "OrvaneCore/Clients/SupportUploadConfiguration.hpp"
#include "Platform/Network/HttpClient.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct CrashReportUploader {
    static constexpr const char* path = "/api/crash";
    static constexpr std::chrono::milliseconds timeout{12'000};
    static constexpr std::size_t frameLimit = 40;

    // Answers true on a 2xx answer, false on any failure. Blocks until answered.
    std::function<bool(const CrashReportSummary&, const std::optional<std::string>& stage,
                       const std::optional<std::string>& note)>
        send = unimplemented<bool>("CrashReportUploader.send", false);

    // "version", "exception", the first 40 "frames", and "stage" and "note" only when given.
    static Json body(const CrashReportSummary& report, const std::optional<std::string>& stage,
                     const std::optional<std::string>& note);

    static CrashReportUploader live(SupportUploadConfiguration configuration, HttpClient http);
    // The product folder's configuration over libcurl.
    static CrashReportUploader live();
    // Answers false at once and sends nothing.
    static CrashReportUploader inert();
};

template <>
struct DependencyKey<CrashReportUploader> {
    static CrashReportUploader liveValue() { return CrashReportUploader::live(); }
    static CrashReportUploader previewValue() { return CrashReportUploader::live(); }
    static CrashReportUploader testValue() { return CrashReportUploader::inert(); }
};

} // namespace orvane
